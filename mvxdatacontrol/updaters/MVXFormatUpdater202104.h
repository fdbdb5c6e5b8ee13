#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202104: the implementation of structure nodes is
/// named "mdl_node_implementation_mdl_instance".
class MVXFormatUpdater202104 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202104(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when an element got the new name.
    static bool renameStructureInstanceTags(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
