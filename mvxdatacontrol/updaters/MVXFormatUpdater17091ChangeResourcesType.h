#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.17091: resource types are stored as names ("svg",
/// "bitmap", "scene") instead of numbers. Silent.
class MVXFormatUpdater17091ChangeResourcesType : public MVXFormatUpdater
{
public:
    MVXFormatUpdater17091ChangeResourcesType(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step over "/package/content/*/resource/type"; reports the
    /// number of changes. True when a type changed.
    static bool changeResourceTypes(UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& report);
};

} // namespace Ptv::MVXDataControl
