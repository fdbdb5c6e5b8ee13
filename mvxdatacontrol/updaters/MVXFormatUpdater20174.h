#pragma once

#include <QSharedPointer>
#include <QVariantMap>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.20174: the 3D view settings of a mesh resource (its
/// "scene" option, a Base64 Qt data stream of a settings map) name the
/// material program files of the installation that wrote them. Every such
/// file URL whose folder ends with "/resources/view3d/shaders" is pointed at
/// the same file in the current installation's resources, when it exists.
class MVXFormatUpdater20174 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater20174(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when an option was rewritten.
    static bool fixMaterialProgramUrls(UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& report);
    /// Rewrites the material program entries ("*/program/url") of one map;
    /// true when one changed.
    static bool fixSceneMap(QVariantMap& map, const QSharedPointer<Ptv::Core::Msg>& report);
};

} // namespace Ptv::MVXDataControl
