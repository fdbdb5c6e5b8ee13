/*
 * Ties a module graph node to the compositing graph that its implementation's path names.
 * Questions run through one chain: findReferencedGraph resolves the path against the loaded
 * packages, liveCompGraphController drops a graph outside the live data tree, and identifier and
 * description fall back to the base class when nothing is left. No graph pointer is kept between
 * calls, so a rename or removal shows at the next question. The output connectors are different:
 * the constructor binds them once, to the outputs the graph has at that moment.
 */
#include "moduledatacontrol/ModuleNodeControllerMVXInstance.h"

#include <string>
#include <unordered_map>

#include <QString>

#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/OutputController.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance;

namespace {

/// The graph's controller while the graph is in the live data tree.
Ptv::MVXDataControl::CompGraphController*
liveCompGraphController(const ModuleNodeControllerMVXInstance::GraphBox& graph)
{
    // findReferencedGraph may hand over a detached graph, so an empty box and a detached graph
    // both become null here and callers need a single test.
    if (!graph || !graph->isAttachedToRoot())
        return nullptr;
    return Ptv::MVXDataControl::CompGraphController::fromGraphBox(graph);
}

} // namespace

ModuleNodeControllerMVXInstance::ModuleNodeControllerMVXInstance(const MDLNodeBox& node,
                                                                 ModuleGraphController* graphController)
    : ModuleNodeController(node, graphController)
{
    // The base constructor has already run, so the connectors seen below are the ones it left;
    // without a live graph they stay unchanged.
    Ptv::MVXDataControl::CompGraphController* graph = liveCompGraphController(findReferencedGraph(node));
    if (!graph)
        return;
    // Links from the node's outputs name the graph's outputs: the first
    // output of each identifier, read once.
    std::unordered_map<std::string, const Ptv::MVXDataControl::OutputController*> outputsByIdentifier;
    for (const Ptv::MVXDataControl::OutputController* output : graph->getOutputControllers()) {
        const auto* data = output->getGraphOutput().get();
        // emplace ignores a key it already holds: of two outputs named "out" with uids 5 and 9,
        // uid 5 stays bound to the name.
        if (data)
            outputsByIdentifier.emplace(data->identifier.value(), output);
    }
    // Each connector placed and dropped is announced: a slot may end this
    // node.
    const Ptv::Core::LifeGuard alive(this);
    // Size and entry are read again on each pass because the body changes the list. Inserting at i
    // and then removing the old connector keeps the count, so the next i is the next original
    // connector.
    for (int i = 0; i < int(getOutputConnectorControllers().size()); ++i) {
        Ptv::MVXDataControl::OutputConnectorController* old = getOutputConnectorControllers()[i];
        const std::string identifier = old->getIdentifier();
        const auto found = outputsByIdentifier.find(identifier);
        if (found == outputsByIdentifier.end())
            continue;
        const Ptv::MVXDataControl::OutputController* output = found->second;
        // The replacement takes the uid of the graph's output but keeps the identifier of the
        // connector it stands in for.
        auto* bound = new Ptv::MVXDataControl::OutputConnectorController(this, output->getUid());
        bound->setIdentifier(identifier);
        insertOutputConnectorController(bound, i);
        // The guard must be tested first: if a slot destroyed this controller during the
        // insertion, calling the removal would use a dead object. A false result from the removal
        // also leaves without touching members again.
        if (!alive || !deleteOutputConnectorController(old))
            return;
    }
}

ModuleNodeControllerMVXInstance::~ModuleNodeControllerMVXInstance() = default;

QString ModuleNodeControllerMVXInstance::getIdentifier() const
{
    if (Ptv::MVXDataControl::CompGraphController* graph = liveCompGraphController(getReferencedGraph()))
        return graph->getIdentifier();
    // The qualified name picks the base version; an unqualified call would recurse without end.
    return ModuleNodeController::getIdentifier();
}

QString ModuleNodeControllerMVXInstance::getDescription() const
{
    if (Ptv::MVXDataControl::CompGraphController* graph = liveCompGraphController(getReferencedGraph()))
        return graph->getDescription();
    return ModuleNodeController::getDescription();
}

Ptv::MVXDataControl::GraphController* ModuleNodeControllerMVXInstance::getReferencedGraphController() const
{
    // Null is the whole answer here when no live graph is found; the base class is not asked.
    return liveCompGraphController(getReferencedGraph());
}

ModuleNodeControllerMVXInstance::GraphBox ModuleNodeControllerMVXInstance::getReferencedGraph() const
{
    // The graph the path names now: another of its name may have become
    // the named one, or the one found renamed away from the name.
    return findReferencedGraph(getNodeBox());
}

ModuleNodeControllerMVXInstance::GraphBox findReferencedGraph(const ModuleNodeController::MDLNodeBox& node)
{
    // An empty node and an implementation of another kind both give null, hence an empty box.
    const auto* implementation =
        node ? node->implementation.childAs<MDLGraphNodeImplementationMVXInstance>() : nullptr;
    if (!implementation)
        return {};
    const auto packages = Ptv::Core::ComponentsTable::getComponent<Ptv::MVXDataControl::PackagesListManager>();
    Ptv::Data::BaseObject* root = packages ? packages->getRoot().get() : nullptr;
    if (!root)
        return {};
    const Ptv::MVXDataControl::UrlTools::ObjectBox found =
        Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(root, QString::fromStdString(implementation->path.value()));
    // The cast gives null both when the path resolves to nothing and when it names an object that
    // is not a graph.
    return ModuleNodeControllerMVXInstance::GraphBox(dynamic_cast<Ptv::MVXData::Content::Graph*>(found.get()));
}

bool isMVXInstanceNode(const ModuleNodeController::MDLNodeBox& node)
{
    return bool(findReferencedGraph(node));
}

ModuleNodeControllerMVXInstance* createMVXInstanceController(const ModuleNodeController::MDLNodeBox& node,
                                                             ModuleGraphController* graphController)
{
    // Only the node has to be live. A graph that is found but detached passes too; the controller
    // then keeps the base connectors and gives the base answers.
    if (!node || !node->isAttachedToRoot() || !isMVXInstanceNode(node))
        return nullptr;
    return new ModuleNodeControllerMVXInstance(node, graphController);
}

} // namespace Zel::ModuleDataControl
