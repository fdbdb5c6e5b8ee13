/*
 * Takes nodes, links and GUI objects out of a compositing graph within the caller's modification
 * context, and can first link the inputs they fed to whatever lies upstream of them. The
 * reconnecting half walks the controllers through the links that still exist, gathers its findings
 * as records and then creates the links. The removing half goes through the objects in order,
 * strips each node of its dependents at once, and holds back the erasure of the nodes themselves
 * until an object of another kind or the end of the list. Both halves of a node's removal share
 * one index structure, which answers who reads from a uid, what is pinned to it and which nodes
 * are waiting to go.
 */
#include "mvxdatacontrol/graph/NodeRemoval.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/GraphRemovalIndex.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/ListErasePositions.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompInputBridge;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutputBridge;
using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::GUIObject;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXData::Content::RootOutput;

namespace {

/// What a removal needs to find fast: the connections by the uid they read
/// from and the GUI objects by the uid they are pinned to (the graph
/// controller's kept index when the graph has a controller, else one made
/// for this removal), and the positions of the nodes to remove.
struct RemovalIndex
{
    // The positions are built from the whole list of nodes up front, before any node is erased, so
    // one instance serves a complete removal.
    RemovalIndex(Graph& graph, const std::vector<CompNode*>& nodes)
        : positions(graph.compNodes, std::vector<const Ptv::Data::BaseObject*>(nodes.begin(), nodes.end()))
    {
        CompGraphController* controller =
            CompGraphController::fromGraphBox(Ptv::Data::DataPointerBox<Graph>(&graph));
        // A controller may exist and still hand out no index, so the fallback below tests the
        // pointer rather than the controller.
        kept = controller ? controller->removalIndex() : nullptr;
        if (!kept) {
            own = std::make_unique<GraphRemovalIndex>(graph, false);
            kept = own.get();
        }
        // Runs for either kind of index, ahead of the first query on it.
        kept->prepare();
    }

    // Holds the index made for this removal and stays null when the controller supplied one. The
    // lookups go through the plain pointer below, which owns nothing.
    std::unique_ptr<GraphRemovalIndex> own;
    GraphRemovalIndex* kept = nullptr;
    /// The node positions; nodes whose dependents are gone and that wait to
    /// be erased are marked there: their own connections go with them.
    ListErasePositions positions;
};

/// Removes what hangs on the node (its graph interface entry, the
/// connections reading from it, the GUI objects pinned to it); the node
/// itself is erased afterwards.
void removeNodeDependents(Ptv::Data::ModificationContext& context, Graph& graph, CompNode& node, RemovalIndex& index)
{
    Ptv::Data::BaseObject* implementation = node.compImplementation.child();
    if (auto* input = dynamic_cast<CompInputBridge*>(implementation)) {
        const std::uint32_t entry = input->entry.value();
        removeGraphInterfaceEntry(context, graph, true, entry);
        // Without this reset the graph would go on naming an input entry that was just erased. If
        // the primary input is 7 and the node stands for entry 7, it becomes 0; for entry 5 it
        // keeps 7.
        if (entry == graph.primaryInput.value())
            graph.primaryInput.setValue(context, 0u);
    } else if (auto* output = dynamic_cast<CompOutputBridge*>(implementation)) {
        removeGraphInterfaceEntry(context, graph, false, output->output.value());
    }
    const std::uint32_t uid = node.uid.value();
    // Copies: the erasures below take their entries out of the index.
    for (Connection* connection : index.kept->readersOf(uid)) {
        // The node's own connections go with it; others already removed
        // (detached) are skipped.
        if (connection->parent() && connection->parent()->parent() == &node)
            continue;
        // Spares links inside a batch. With A feeding B and B handled first, B is already marked
        // when A is stripped, so B's link to A is left to go with B. In the opposite order B is
        // not marked yet and the link is removed here.
        if (connection->parent() && index.positions.isMarked(connection->parent()->parent()))
            continue;
        // The index's answer is checked against the connection's present state, since earlier
        // removals may have detached it. The index is told before the connection goes.
        if (connection->isAttachedToRoot() && connection->connRef.value() == uid) {
            index.kept->willErase(connection);
            removeConnection(context, *connection);
        }
    }
    for (GUIObject* object : index.kept->pinnedTo(uid)) {
        // The erasure works on the graph's own GUI list, so an object that has another parent, or
        // none any more, is passed over.
        if (object->parent() == &graph.guiObjects) {
            index.kept->willErase(object);
            graph.guiObjects.eraseObject(context, object);
        }
    }
}

/// Walks upstream from an input to the first node outside the set.
bool removalFindSource(InputConnectorController* input, const std::unordered_set<const NodeController*>& set,
                       std::uint32_t& sourceUid, std::uint32_t& sourceOutputUid)
{
    // Guards against a loop among the set's nodes: meeting an owner a second time ends the walk
    // without a source.
    std::unordered_set<const NodeController*> passed;
    InputConnectorController* current = input;
    while (current) {
        const QList<ConnectorController*> linked = findConnectedControllers(current);
        auto* output = linked.isEmpty() ? nullptr : dynamic_cast<OutputConnectorController*>(linked.front());
        BaseNodeController* owner = output ? output->getNodeController() : nullptr;
        if (!owner)
            return false;
        // For X to A to B to Y with A and B in the set, the walk from Y's input passes B, then A,
        // and stops at X, whose uid and output uid are reported. On failure both results stay
        // untouched.
        if (!set.count(owner)) {
            sourceUid = owner->getNodeUid();
            sourceOutputUid = output->getOutputUid();
            return true;
        }
        if (!passed.insert(owner).second)
            return false;
        // A node with several inputs is crossed through one of them: the primary input of a
        // compositing node, else the first in the list. Having none leaves this null, which ends
        // the loop.
        InputConnectorController* next = nullptr;
        if (auto* comp = dynamic_cast<CompNodeController*>(owner))
            next = comp->getPrimaryInputConnector();
        else if (!owner->getInputConnectorControllers().isEmpty())
            next = owner->getInputConnectorControllers().front();
        current = next;
    }
    return false;
}

} // namespace

void removeGraphInterfaceEntry(Ptv::Data::ModificationContext& context, Graph& graph, bool isInput, std::uint32_t uid)
{
    if (isInput) {
        // The loop must end right after the erasure, because the list it iterates over has just
        // changed.
        for (Ptv::Data::BaseObject* child : graph.paramInputs) {
            if (static_cast<ParamInput*>(child)->uid.value() == uid) {
                graph.paramInputs.eraseObject(context, child);
                break;
            }
        }
        return;
    }
    // The output and its root output are found through the lists' key
    // indexes when these know them: removing many outputs reads neither
    // list once per output.
    ListKeyIndex* outputs = ListKeyIndex::of(graph.graphOutputs);
    // The index is consulted when it exists and is current. A null result, for whatever reason,
    // leads to the scan below, which takes the first match.
    Ptv::Data::BaseObject* output = outputs && outputs->isCurrent() ? outputs->soleItemWithNumber(uid) : nullptr;
    if (output && output->parent() == &graph.graphOutputs)
        graph.graphOutputs.eraseObject(context, output);
    else
        for (Ptv::Data::BaseObject* child : graph.graphOutputs) {
            if (static_cast<GraphOutput*>(child)->uid.value() == uid) {
                graph.graphOutputs.eraseObject(context, child);
                break;
            }
        }
    ListKeyIndex* rootIndex = ListKeyIndex::of(graph.root.rootOutputs, "output");
    if (rootIndex && rootIndex->isCurrent()) {
        // A current index settles two cases without a scan: a count of 0 means nothing is left to
        // do, and a count of 1 gives the entry directly. With 2 or more root outputs on the same
        // uid, the scan below finds them all.
        const std::size_t count = rootIndex->numberCount(uid);
        Ptv::Data::BaseObject* sole = count == 1 ? rootIndex->soleItemWithNumber(uid) : nullptr;
        if (count == 0)
            return;
        if (sole && sole->parent() == &graph.root.rootOutputs) {
            graph.root.rootOutputs.eraseObject(context, sole);
            return;
        }
    }
    // Gathers the matches first, so that no erasure happens while the list is being iterated.
    std::vector<Ptv::Data::BaseObject*> roots;
    for (Ptv::Data::BaseObject* child : graph.root.rootOutputs) {
        if (static_cast<RootOutput*>(child)->output.value() == uid)
            roots.push_back(child);
    }
    for (Ptv::Data::BaseObject* root : roots)
        graph.root.rootOutputs.eraseObject(context, root);
}

int removeDependentGuiObject(Graph& graph, const std::vector<std::uint32_t>& uidPath,
                             Ptv::Data::ModificationContext& context)
{
    // A path with any other length than one does not name a node directly in this graph, and
    // nothing is removed.
    if (uidPath.size() != 1)
        return 0;
    std::vector<Ptv::Data::BaseObject*> pinned;
    for (Ptv::Data::BaseObject* child : graph.guiObjects) {
        std::uint32_t uid = 0;
        if (GraphRemovalIndex::pinnedUid(*static_cast<GUIObject*>(child), uid) && uid == uidPath.front())
            pinned.push_back(child);
    }
    for (Ptv::Data::BaseObject* object : pinned)
        graph.guiObjects.eraseObject(context, object);
    return int(pinned.size());
}

// For the objects A, B, a link and C, with A, B and C being nodes, A and B lose their dependents
// first, the link triggers their erasure and is then removed itself, and C is erased after the
// loop.
bool removeGraphObjects(Graph& graph, const ObjectBoxList& objects, Ptv::Data::ModificationContext& context)
{
    // Made when the first attached node is met; a list holding just links or GUI objects never
    // pays for it.
    std::unique_ptr<RemovalIndex> index;
    // Nodes met one after the other lose their dependents first and are
    // erased together afterwards (before the next object of another kind):
    // the links between them then go with the nodes.
    std::vector<CompNode*> toErase;
    // Nodes waiting in toErase are marked in the positions; the few that
    // are not children of the graph's node list are kept aside.
    std::vector<CompNode*> strangers;
    // Dereferences the index inside the loop alone, so calling it before any node was met does
    // nothing.
    auto eraseNodes = [&] {
        for (CompNode* node : toErase) {
            index->kept->willErase(node);
            index->positions.erase(context, node);
        }
        toErase.clear();
        strangers.clear();
    };
    // The nodes among the objects: those the index is made for.
    std::vector<CompNode*> nodes;
    for (const auto& box : objects) {
        if (auto* node = dynamic_cast<CompNode*>(box.get()))
            nodes.push_back(node);
    }
    for (const auto& box : objects) {
        Ptv::Data::BaseObject* object = box.get();
        // An object may be gone by its turn, for example a link that an earlier node took with it.
        if (!object || !object->isAttachedToRoot())
            continue;
        if (auto* node = dynamic_cast<CompNode*>(object)) {
            if (!index)
                index = std::make_unique<RemovalIndex>(graph, nodes);
            // A waiting node is still attached, so the check above does not catch a node listed
            // twice; this one keeps it from being stripped and queued again.
            if (index->positions.isMarked(node) || std::find(strangers.begin(), strangers.end(), node) != strangers.end())
                continue;
            removeNodeDependents(context, graph, *node, *index);
            toErase.push_back(node);
            if (!index->positions.mark(node))
                strangers.push_back(node);
            continue;
        }
        eraseNodes();
        // Asked again because the nodes just erased may have owned this object, as a node does its
        // connections.
        if (!object->isAttachedToRoot())
            continue;
        if (auto* connection = dynamic_cast<Connection*>(object)) {
            removeConnection(context, *connection);
        } else if (auto* gui = dynamic_cast<GUIObject*>(object)) {
            // The object is erased from whichever list holds it, which need not be the graph's own
            // GUI list.
            if (auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(gui->parent()))
                list->eraseObject(context, gui);
        }
    }
    if (index)
        eraseNodes();
    return true;
}

std::vector<LinkRecord> collectConnectionsOfNodes(const std::vector<NodeController*>& removalSet)
{
    std::vector<LinkRecord> records;
    const std::unordered_set<const NodeController*> set(removalSet.begin(), removalSet.end());
    // An input gets at most one record, and one whose walk found no source is not tried again.
    std::unordered_set<const InputConnectorController*> seen;
    for (NodeController* node : removalSet) {
        for (OutputConnectorController* output : node->getOutputConnectorControllers()) {
            for (ConnectorController* linked : findConnectedControllers(output)) {
                auto* input = dynamic_cast<InputConnectorController*>(linked);
                BaseNodeController* reader = input ? input->getNodeController() : nullptr;
                // Readers that belong to the set are leaving too, so their inputs need no new
                // source.
                if (!reader || set.count(reader) || !seen.insert(input).second)
                    continue;
                LinkRecord record;
                if (!removalFindSource(input, set, record.sourceUid, record.sourceOutputUid))
                    continue;
                record.target = reader->getNode();
                record.identifier = input->getIdentifier();
                records.push_back(std::move(record));
            }
        }
    }
    return records;
}

void restoreConnections(Ptv::Data::ModificationContext& context, const std::vector<LinkRecord>& records)
{
    for (const LinkRecord& record : records) {
        // The target is held through a box that can turn up empty; such a record is skipped.
        if (Ptv::MVXData::Content::Node* target = record.target.get())
            createConnection(context, *target, record.identifier, record.sourceUid, record.sourceOutputUid);
    }
}

void reconnectAroundControlledNodes(Ptv::Data::ModificationContext& context, const GraphController& controller,
                                    const ObjectBoxList& objects,
                                    bool (*isGraphNode)(const Ptv::MVXData::Content::Node&))
{
    std::vector<NodeController*> removalSet;
    for (const auto& box : objects) {
        auto* node = dynamic_cast<Ptv::MVXData::Content::Node*>(box.get());
        if (!node || !isGraphNode(*node) || !node->isAttachedToRoot())
            continue;
        if (NodeController* found = controller.findNodeController(node->uid.value()))
            removalSet.push_back(found);
    }
    // The collecting call finishes before the first link is created, so the walks see the graph as
    // it was.
    restoreConnections(context, collectConnectionsOfNodes(removalSet));
}

void reconnectAroundNodes(const ObjectBoxList& objects, Graph& graph, Ptv::Data::ModificationContext& context)
{
    CompGraphController* controller =
        CompGraphController::fromGraphBox(Ptv::Data::DataPointerBox<Graph>(&graph));
    // The upstream walk runs on controllers; a graph without one is left without new links.
    if (!controller)
        return;
    reconnectAroundControlledNodes(context, *controller, objects, [](const Ptv::MVXData::Content::Node& node) {
        return dynamic_cast<const CompNode*>(&node) != nullptr;
    });
}

void removeGraphObjectsChange(Ptv::Data::ModificationContext& context, Graph& graph, const ObjectBoxList& objects,
                              bool keepFlow)
{
    // Must come before the removal: the walk crosses the very nodes and links that are about to
    // disappear.
    if (keepFlow)
        reconnectAroundNodes(objects, graph, context);
    removeGraphObjects(graph, objects, context);
}

} // namespace Ptv::MVXDataControl
