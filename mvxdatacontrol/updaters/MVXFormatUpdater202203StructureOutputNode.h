#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.202203: after the root node of each model graph
/// comes an output node fed by the root's first output, declared as the
/// graph's output.
class MVXFormatUpdater202203StructureOutputNode : public MVXFormatUpdater
{
public:
    MVXFormatUpdater202203StructureOutputNode(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a model graph got an output node.
    static bool addOutputNodes(UpdaterDocument& document);
};

} // namespace Ptv::MVXDataControl
