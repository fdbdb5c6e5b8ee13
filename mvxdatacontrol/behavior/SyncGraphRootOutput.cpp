#include "mvxdatacontrol/behavior/SyncGraphRootOutput.h"

#include <unordered_set>

#include <QString>

#include "core/Log.h"
#include "data/DataMessage.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::Root;
using Ptv::MVXData::Content::RootOutput;

bool SyncGraphRootOutput::appliesTo(Ptv::Data::BaseObject* object)
{
    return ClassTest<Graph>::test(object);
}

SyncGraphRootOutput::SyncGraphRootOutput()
{
    connect(this, &SyncGraphRootOutput::onRootDisabledChanged);
}

void SyncGraphRootOutput::attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext*)
{
    auto* graph = dynamic_cast<Graph*>(object);
    if (!graph)
        return;
    graph->root.disabled.addListener(*this);
    synchronize(graph->root, nullptr);
}

void SyncGraphRootOutput::onRootDisabledChanged(const Ptv::Data::DataMessage& message)
{
    Ptv::Data::BaseObject* attribute = message.object.get();
    if (auto* root = attribute ? dynamic_cast<Root*>(attribute->parent()) : nullptr)
        synchronize(*root, message.context);
}

void SyncGraphRootOutput::synchronize(Root& root, Ptv::Data::ModificationContext* context)
{
    auto* graph = dynamic_cast<Graph*>(root.parent());
    if (!graph || root.disabled.value())
        return;
    std::unordered_set<std::uint32_t> covered;
    for (const RootOutput* rootOutput : root.rootOutputs.items())
        covered.insert(rootOutput->output.value());
    QString graphUrl;
    for (const GraphOutput* output : graph->graphOutputs.items()) {
        if (covered.count(output->uid.value()) != 0)
            continue;
        if (context) {
            DataController::createRootOutput(*context, root.rootOutputs, *output);
            continue;
        }
        if (graphUrl.isNull())
            graphUrl = UrlTools::getObjectUrl(graph);
        Ptv::Core::Log::warning(QStringLiteral("MVXDataControl/SyncGraphRootOutput"),
                                QStringLiteral("Root Output Missing for %1 graph ouput in graph %2")
                                    .arg(output->uid.value())
                                    .arg(graphUrl));
    }
}

} // namespace Ptv::MVXDataControl::Behavior
