#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.201901: inside the settings trees of the mesh
/// converters ("imagemeshconverter", "vectorialmeshconverter") the baking
/// property ids get their grouped names ("Common.OutputSize", ...), three
/// ids are renamed by the kind of baker, the UDIM number becomes a UV tile
/// and the "AbstractMapBaker.UVMax" property is removed.
class MVXFormatUpdater201901 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201901(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; answers the number of changes, removed properties
    /// included.
    static int renameBakingProperties(UpdaterDocument& document);
    /// The new id of "InvertGreen", "NormalMap" or "MaximizeRange" for that
    /// baker; empty when it keeps its id.
    static QString bakerDependentId(const QString& id, const QString& bakerName);
    /// The UV tile text ("1x1") of a UDIM number ("1012"); "-1x-1" below
    /// 1001 or for a text that is no 16-bit number.
    static QString uvTileText(const QString& udim);
};

} // namespace Ptv::MVXDataControl
