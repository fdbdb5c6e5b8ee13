/*
 * Completes the root of a graph so that every graph output has a root output carrying its uid in
 * `output`. The check runs on attach and when `root.disabled` changes, and it only adds or warns:
 * surplus root outputs stay.
 */
#include "mvxdatacontrol/behavior/SyncGraphRootOutput.h"

#include <unordered_set>

#include <QString>

#include "core/Log.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::Root;
using Ptv::MVXData::Content::RootOutput;

void SyncGraphRootOutput::listenTo(Graph& graph)
{
    graph.root.disabled.addListener(*this);
}

void SyncGraphRootOutput::check(Graph& graph, Ptv::Data::ModificationContext* context)
{
    synchronize(graph.root, context);
}

void SyncGraphRootOutput::synchronize(Root& root, Ptv::Data::ModificationContext* context)
{
    auto* graph = dynamic_cast<Graph*>(root.parent());
    // A disabled root may lack root outputs; enabling it triggers the check that fills them in.
    if (!graph || root.disabled.value())
        return;
    // With graph outputs 5, 6 and 7 and root outputs for 5 and 7, only 6 is handled below.
    std::unordered_set<std::uint32_t> covered;
    for (const RootOutput* rootOutput : root.rootOutputs.items())
        covered.insert(rootOutput->output.value());
    QString graphUrl;
    for (const GraphOutput* output : graph->graphOutputs.items()) {
        if (covered.count(output->uid.value()) != 0)
            continue;
        // `ofCommand` gives null without a context as well as during an undo, so `context` itself
        // is tested afterwards to tell them apart.
        if (Ptv::Data::ModificationContext* command = Ptv::Data::ModificationContext::ofCommand(context)) {
            DataController::createRootOutput(*command, root.rootOutputs, *output);
            continue;
        }
        // An undo, a redo or a rollback brings back what was recorded, in
        // step or not.
        if (context)
            return;
        // The URL is built at the first missing output and reused for later warnings.
        if (graphUrl.isNull())
            graphUrl = UrlTools::getObjectUrl(graph);
        Ptv::Core::Log::warning(QStringLiteral("MVXDataControl/SyncGraphRootOutput"),
                                QStringLiteral("Root Output Missing for %1 graph ouput in graph %2")
                                    .arg(output->uid.value())
                                    .arg(graphUrl));
    }
}

} // namespace Ptv::MVXDataControl::Behavior
