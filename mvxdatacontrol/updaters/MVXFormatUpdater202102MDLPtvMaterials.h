#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202102: references to seven materials of the
/// maker's MDL library move to the consolidated modules below
/// "::ptv::materials::fablon".
class MVXFormatUpdater202102MDLPtvMaterials : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202102MDLPtvMaterials(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a value was replaced.
    static bool migrateMaterialPaths(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
