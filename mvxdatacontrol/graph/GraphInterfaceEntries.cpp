/*
 * Copies graph inputs and outputs along with the nodes that stand for them, and orders node URLs
 * by the interface of their graphs. Both creators take the same path: find the entry the bridge
 * names by uid, clone it through XML, give the clone a uid and identifier free in the target,
 * append it, then hand the target node a cloned bridge carrying the new uid. Lists and the node's
 * implementation change through the caller's modification context; fields of objects not yet in
 * the graph are set without history. The sort reads positions from graph controllers and changes
 * no data.
 */
#include "mvxdatacontrol/graph/GraphInterfaceEntries.h"

#include <map>

#include <QUrl>

#include "core/ComponentsTable.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputIdentifier.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompInputBridge;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutputBridge;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXData::Content::RootOutput;

void createGraphInputFromNode(Graph& target, const CompInputBridge& source, CompNode& targetNode,
                              Ptv::Data::ModificationContext& context)
{
    // The bridge holds just the uid of its input; the input itself is in the list of the graph
    // above the bridge. A bridge under no graph leaves `sourceInput` null.
    const Graph* sourceGraph = Ptv::Data::findParent<Graph>(&source);
    const ParamInput* sourceInput = nullptr;
    if (sourceGraph) {
        for (const Ptv::Data::BaseObject* child : sourceGraph->paramInputs) {
            if (static_cast<const ParamInput*>(child)->uid.value() == source.entry.value()) {
                sourceInput = static_cast<const ParamInput*>(child);
                break;
            }
        }
    }
    // Tested before anything is allocated or changed, so a failed search leaves the target graph
    // and node as they were.
    if (!sourceInput)
        return;
    auto* input = new ParamInput;
    // The clone brings the source's uid and identifier along, and both may be taken in the target.
    // They are replaced below, before the input joins the list.
    DataTools::cloneThroughXml(DataTools::ObjectBox(const_cast<ParamInput*>(sourceInput)), *input);
    // The predicate answers true for a uid that an input of the target holds. The clone is not in
    // the list yet, so its copied uid does not count as taken.
    const std::uint32_t uid = DataController::generateUid([&target](std::uint32_t candidate) {
        for (const Ptv::Data::BaseObject* child : target.paramInputs) {
            if (static_cast<const ParamInput*>(child)->uid.value() == candidate)
                return true;
        }
        return false;
    });
    const QString identifier = getUniqueInputIdentifier(
        QString::fromStdString(sourceInput->identifier.value()), QStringLiteral("input"),
        Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>>(&target.paramInputs));
    // No history is needed for these two: the input is still outside the graph, and undoing the
    // insertion below takes it out whole.
    input->uid.setValueNoHistory(uid);
    input->identifier.setValueNoHistory(identifier.toStdString());
    target.paramInputs.pushBack(context, input);
    auto* bridge = new CompInputBridge;
    // Cloned whole so that the bridge keeps its other data; just the uid it names changes. With a
    // source entry 7 and a new uid 12, the copy first names 7, then 12, the input added above.
    DataTools::cloneThroughXml(DataTools::ObjectBox(const_cast<CompInputBridge*>(&source)), *bridge);
    bridge->entry.setValueNoHistory(uid);
    // Recorded, so that undo gives the node its previous implementation.
    targetNode.compImplementation.set(context, bridge);
}

void createGraphOutputFromNode(Graph& target, const CompOutputBridge& source, CompNode& targetNode,
                               Ptv::Data::ModificationContext& context)
{
    // Same search as for inputs, but the uid is matched against the graph's outputs.
    const Graph* sourceGraph = Ptv::Data::findParent<Graph>(&source);
    const GraphOutput* sourceOutput = nullptr;
    if (sourceGraph) {
        for (const Ptv::Data::BaseObject* child : sourceGraph->graphOutputs) {
            if (static_cast<const GraphOutput*>(child)->uid.value() == source.output.value()) {
                sourceOutput = static_cast<const GraphOutput*>(child);
                break;
            }
        }
    }
    if (!sourceOutput)
        return;
    auto* output = new GraphOutput;
    DataTools::cloneThroughXml(DataTools::ObjectBox(const_cast<GraphOutput*>(sourceOutput)), *output);
    const std::uint32_t uid = DataController::generateUid([&target](std::uint32_t candidate) {
        for (const Ptv::Data::BaseObject* child : target.graphOutputs) {
            if (static_cast<const GraphOutput*>(child)->uid.value() == candidate)
                return true;
        }
        return false;
    });
    const QString identifier =
        getUniqueOutputIdentifier(QString::fromStdString(sourceOutput->identifier.value()), QStringLiteral("output"),
                                  Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(&target.graphOutputs));
    output->uid.setValueNoHistory(uid);
    output->identifier.setValueNoHistory(identifier.toStdString());
    target.graphOutputs.pushBack(context, output);
    // A target whose root is disabled gets the graph output alone, without a root output.
    if (!target.root.disabled.value()) {
        // `sourceGraph` cannot be null here, since `sourceOutput` was found in its list.
        if (sourceGraph->root.disabled.value()) {
            DataController::createRootOutput(context, target.root.rootOutputs, *output);
        } else {
            // The source's root output is matched by the uid of the source output, not by the new
            // one. When none matches, the root output keeps its default values apart from the uid
            // set below.
            auto* root = new RootOutput;
            for (const Ptv::Data::BaseObject* child : sourceGraph->root.rootOutputs) {
                if (static_cast<const RootOutput*>(child)->output.value() == sourceOutput->uid.value()) {
                    DataTools::cloneThroughXml(DataTools::ObjectBox(const_cast<Ptv::Data::BaseObject*>(child)), *root);
                    break;
                }
            }
            // The clone still names the source's output. Without this line it would refer to a uid
            // that means nothing, or another output, in the target.
            root->output.setValueNoHistory(uid);
            target.root.rootOutputs.pushBack(context, root);
        }
    }
    auto* bridge = new CompOutputBridge;
    DataTools::cloneThroughXml(DataTools::ObjectBox(const_cast<CompOutputBridge*>(&source)), *bridge);
    // Must be the same uid as the output pushed above, since the uid is the only tie between node
    // and output.
    bridge->output.setValueNoHistory(uid);
    targetNode.compImplementation.set(context, bridge);
}

QStringList sortUrlsByInterfaceOrder(const QStringList& urls)
{
    // By position in the interface; a later URL at a taken position
    // replaces the earlier one.
    std::map<int, QString> inputs;
    std::map<int, QString> outputs;
    QStringList others;
    for (const QString& url : urls) {
        // Both casts give null on failure, so a URL that leads to no object, or to something other
        // than a node, ends among the others.
        auto* node = dynamic_cast<CompNode*>(DataController::getObjectFromQUrl(QUrl(url)).get());
        auto* graph = node ? Ptv::Data::findParent<Graph>(node) : nullptr;
        CompGraphController* controller = graph ? CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph))
                                                : nullptr;
        // Two separate results: `slots` tells which kind of interface node this is, `position`
        // whether its entry was found. Both are needed below, because `slots` is set even when no
        // entry matches.
        int position = -1;
        std::map<int, QString>* slots = nullptr;
        if (controller) {
            if (auto* input = node->compImplementation.childAs<CompInputBridge>()) {
                InputsController* entries = controller->getInputsController();
                // A missing inputs controller ends the loop at once and leaves the position at -1.
                for (int i = 0; entries && i < entries->getEntryInputCount(); ++i) {
                    if (entries->getEntryInput(i)->getUid() == input->entry.value())
                        position = i;
                }
                slots = &inputs;
            } else if (auto* output = node->compImplementation.childAs<CompOutputBridge>()) {
                const auto& controllers = controller->getOutputControllers();
                for (std::size_t i = 0; i < controllers.size(); ++i) {
                    if (controllers[i]->getUid() == output->output.value())
                        position = int(i);
                }
                slots = &outputs;
            }
        }
        if (slots && position >= 0)
            (*slots)[position] = url;
        else
            others.append(url);
    }
    QStringList sorted = others;
    // A map is walked by ascending key, which gives the interface order. For URLs of output 0, a
    // plain node, input 1 and input 0, the result is plain node, input 0, input 1, output 0.
    for (const auto& [position, url] : inputs)
        sorted.append(url);
    for (const auto& [position, url] : outputs)
        sorted.append(url);
    return sorted;
}

} // namespace Ptv::MVXDataControl
