/*
 * Edits and reads the links between sibling nodes, which are stored at the receiving node and name
 * their source by uid. A node's `connections` hold the effective links, which skip disabled nodes;
 * a `CompNode` also has `guiConnections`, the links as shown, kept where the two differ. A
 * disabled node passes an input on to an output through its `internalRouting`. Creating, removing,
 * disabling and enabling each have to keep these lists in step, also for nodes further along that
 * read through a disabled one. Every lookup prefers the shown link and falls back to the effective
 * one.
 */
#include "mvxdatacontrol/graph/Connections.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "data/AttachedListener.h"
#include "data/ContainerListBase.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Node.h"
#include "mvxdata/content/Routing.h"
#include "mvxdatacontrol/data/Dictionary.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/ConnectorController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::Node;
using Ptv::MVXData::Content::Routing;

namespace {

/// The uids of the nodes of one node list, for the links made in it: kept
/// by the list from the first link looked up there.
class SiblingUidIndex final : public Ptv::MVXData::DictionaryBase
{
public:
    // The base class receives `uidOfNode` to get the key of each list element.
    explicit SiblingUidIndex(const Ptv::Data::ContainerListBase& list)
        : DictionaryBase(list, &uidOfNode)
    {
    }

private:
    static Ptv::Data::Attribute<unsigned int>* uidOfNode(Ptv::Data::BaseObject* element)
    {
        // Elements that are not nodes give null, so they have no uid to be filed under.
        auto* node = dynamic_cast<Node*>(element);
        return node ? &node->uid : nullptr;
    }
};

/// The link layer's view of one node.
struct LinkNodeRecord
{
    // The pointers lead into the live node, so edits to its lists show through an existing record.
    // `uid` is a copy taken when the record is made.
    Node* node = nullptr;
    std::uint32_t uid = 0;
    Ptv::Data::ContainerList<Connection>* connections = nullptr;
    Ptv::Data::ContainerList<Connection>* gui = nullptr;
    Ptv::Data::ContainerList<Routing>* routings = nullptr;

    // Reads the node's flag at each call, so a record made before `disableNode` or `enableNode`
    // changes the flag still answers correctly.
    bool disabled() const { return node && node->disabled.value() != 0; }
};

// `gui` and `routings` stay null for a node that is not a `CompNode`; callers test for that before
// using them.
LinkNodeRecord linkRecordOf(Node& node)
{
    LinkNodeRecord record;
    record.node = &node;
    record.uid = node.uid.value();
    record.connections = &node.connections;
    if (auto* comp = dynamic_cast<CompNode*>(&node)) {
        record.gui = &comp->guiConnections;
        record.routings = &comp->internalRouting;
    }
    return record;
}

/// The records of the node's siblings (itself included), in list order.
/// Lookups by uid take the first record with the uid.
class LinkSiblings
{
public:
    explicit LinkSiblings(Node& node)
    {
        // A node outside any list is its own only sibling, so lookups of its own uid still work.
        auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(node.parent());
        if (!list) {
            records.push_back(linkRecordOf(node));
        } else {
            records.reserve(list->size());
            for (Ptv::Data::BaseObject* child : *list) {
                if (auto* sibling = dynamic_cast<Node*>(child))
                    records.push_back(linkRecordOf(*sibling));
            }
        }
        // Runs after `records` is complete. The map stores positions, and with a duplicate uid the
        // earlier node in the list wins.
        for (std::size_t i = 0; i < records.size(); ++i)
            byUid.emplace(records[i].uid, i); // emplace keeps the first
    }

    const LinkNodeRecord* find(std::uint32_t uid) const
    {
        // The result points into `records`, so it is valid only as long as this object.
        const auto found = byUid.find(uid);
        return found == byUid.end() ? nullptr : &records[found->second];
    }

    std::vector<LinkNodeRecord> records;
    std::unordered_map<std::uint32_t, std::size_t> byUid;
};

/// The record of the first sibling of the node (itself included) with the
/// uid, in list order, as `LinkSiblings` finds it, without the records of
/// the others: a link between enabled nodes needs no more.
std::optional<LinkNodeRecord> linkFindSibling(Node& node, std::uint32_t uid)
{
    if (Node* sibling = findSiblingByUid(node, uid))
        return linkRecordOf(*sibling);
    return std::nullopt;
}

/// From this length on, a connection list is asked of its key index before
/// it is read: an input no link reaches yet (each input of an instance
/// linked in turn) is told without a read of every link.
constexpr std::size_t linkIndexedFrom = 32;

Connection* linkFindIn(Ptv::Data::ContainerList<Connection>* list, const std::string& identifier)
{
    if (!list)
        return nullptr;
    if (list->size() >= linkIndexedFrom) {
        // The index is used only to prove absence, and only while it is current. If it counts the
        // identifier, or can't be relied on, the walk below decides and returns the first match in
        // list order.
        if (ListKeyIndex* index = ListKeyIndex::of(*list); index && index->isCurrent() && index->count(identifier) == 0)
            return nullptr;
    }
    for (Ptv::Data::BaseObject* child : *list) {
        auto* connection = static_cast<Connection*>(child);
        if (connection->identifier.value() == identifier)
            return connection;
    }
    return nullptr;
}

Connection* linkFindVisible(const LinkNodeRecord& record, const std::string& identifier)
{
    // A shown link hides the effective link of the same input. An input without a shown link has
    // the same link for both purposes.
    if (Connection* gui = linkFindIn(record.gui, identifier))
        return gui;
    return linkFindIn(record.connections, identifier);
}

const Routing* linkRoutingForOutput(const LinkNodeRecord& record, std::uint32_t output)
{
    if (!record.routings || record.routings->empty())
        return nullptr;
    // Output 0 stands for no particular output and takes the first routing, whatever output that
    // one names.
    if (output == 0)
        return static_cast<const Routing*>(record.routings->front());
    for (Ptv::Data::BaseObject* child : *record.routings) {
        auto* routing = static_cast<const Routing*>(child);
        if (routing->output.value() == output)
            return routing;
    }
    return nullptr;
}

const Routing* linkRoutingForInput(const LinkNodeRecord& record, const std::string& input)
{
    if (!record.routings)
        return nullptr;
    // The first routing of the input is taken, even if further routings pass the same input to
    // other outputs.
    for (Ptv::Data::BaseObject* child : *record.routings) {
        auto* routing = static_cast<const Routing*>(child);
        if (routing->input.value() == input)
            return routing;
    }
    return nullptr;
}

std::optional<ForwardedOutput> linkForwardedOutput(const LinkNodeRecord& record, std::uint32_t output)
{
    // An enabled node forwards nothing and is its own source: output 2 of node 7 gives output 2,
    // source node 7, source output 2.
    if (!record.disabled())
        return ForwardedOutput{output, record.uid, output};
    const Routing* routing = linkRoutingForOutput(record, output);
    if (!routing)
        return std::nullopt;
    // Reads the effective link, which already skips disabled nodes further up, so one step is
    // enough. If disabled node 7 routes input "a" to output 2 and "a" effectively reads output 1
    // of node 3, asking for output 2 gives {2, 3, 1}. An unlinked "a" gives nothing.
    const Connection* connection = linkFindIn(record.connections, routing->input.value());
    if (!connection)
        return std::nullopt;
    return ForwardedOutput{routing->output.value(), connection->connRef.value(), connection->connRefOutput.value()};
}

/// Forwarded output of a link into a disabled node.
std::optional<ForwardedOutput> linkForwardedOfLinkInto(const LinkNodeRecord& record, const Connection& connection)
{
    const Routing* routing = linkRoutingForInput(record, connection.identifier.value());
    if (!routing)
        return std::nullopt;
    // An effective link already names the real source. A shown link may name another disabled
    // node, so for it the effective link of the same input is looked up below.
    if (connection.parent() == record.connections)
        return ForwardedOutput{routing->output.value(), connection.connRef.value(), connection.connRefOutput.value()};
    const Connection* effective = linkFindIn(record.connections, routing->input.value());
    if (!effective)
        return std::nullopt;
    return ForwardedOutput{routing->output.value(), effective->connRef.value(), effective->connRefOutput.value()};
}

/// Traces a visible connection back through disabled nodes to the node
/// with the stop uid; the connection it ends with, or null. Every node is
/// passed once, so routings that form a cycle end the trace.
const Connection* linkTraceBack(const Connection* start, std::uint32_t stopUid, const LinkSiblings& siblings)
{
    // Uids of the disabled nodes already walked through; meeting one again means a cycle.
    std::unordered_set<std::uint32_t> passed;
    const Connection* current = start;
    while (current) {
        // Tested before the disabled check, so the trace ends at the wanted node whether it is
        // disabled or not.
        if (stopUid != 0 && current->connRef.value() == stopUid)
            return current;
        const LinkNodeRecord* source = siblings.find(current->connRef.value());
        if (!source)
            return nullptr;
        // An enabled node other than the wanted one is a real source, and the trace has nowhere
        // further to go.
        if (!source->disabled())
            return source->uid == stopUid ? current : nullptr;
        if (!passed.insert(source->uid).second)
            return nullptr;
        const Routing* routing = linkRoutingForOutput(*source, current->connRefOutput.value());
        if (!routing)
            return nullptr;
        // Goes on with the shown link so that no disabled node in between is skipped. If node 9
        // reads disabled node 8, and 8's routed input reads node 7, a trace from 9 to stop uid 7
        // returns the link held by 8, not the one held by 9.
        current = linkFindVisible(*source, routing->input.value());
    }
    return nullptr;
}

bool linkTraceMatches(const Connection* traced, const ForwardedOutput& forwarded)
{
    // A traced link with output 0 fits any forwarded output except 0; otherwise the two must be
    // equal. A forwarded output of 0 never matches.
    return traced && forwarded.output != 0 &&
           (traced->connRefOutput.value() == 0 || traced->connRefOutput.value() == forwarded.output);
}

Connection* linkAppend(Ptv::Data::ModificationContext& context, Ptv::Data::ContainerList<Connection>& list,
                       const std::string& identifier, std::uint32_t source, std::uint32_t output)
{
    auto* connection = new Connection;
    // The values are set without history while the connection is still outside the list; the
    // `pushBack` is the step that goes through the modification context.
    connection->identifier.setValueNoHistory(identifier);
    connection->connRef.setValueNoHistory(source);
    connection->connRefOutput.setValueNoHistory(output);
    list.pushBack(context, connection);
    return connection;
}

void linkErase(Ptv::Data::ModificationContext& context, Connection* connection)
{
    // Null, or a connection without a parent list, is passed over, so callers can hand in the
    // result of `linkFindIn` unchecked.
    if (auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(connection ? connection->parent() : nullptr))
        list->eraseObject(context, connection);
}

/// Re-points (or, without a forwarded output, removes) the effective links
/// of every node that sees the disabled node's routed output.
void linkRepointSeers(Ptv::Data::ModificationContext& context, const LinkSiblings& siblings,
                      const LinkNodeRecord& disabled, const ForwardedOutput& forwarded, bool append)
{
    for (const LinkNodeRecord& record : siblings.records) {
        // A node without shown links can't be traced through a disabled node, so it has nothing to
        // re-point.
        if (!record.gui)
            continue;
        const std::vector<Ptv::Data::BaseObject*> guiConnections(record.gui->begin(), record.gui->end());
        for (Ptv::Data::BaseObject* child : guiConnections) {
            auto* gui = static_cast<Connection*>(child);
            if (!linkTraceMatches(linkTraceBack(gui, disabled.uid, siblings), forwarded))
                continue;
            // Changes only the effective link; the shown one still names the disabled node. With
            // {2, 3, 1} for disabled node 7, a node showing "in" from output 2 of 7 gets an
            // effective "in" from output 1 of node 3. Without `append` its old effective link goes
            // and none replaces it.
            linkErase(context, linkFindIn(record.connections, gui->identifier.value()));
            if (append)
                linkAppend(context, *record.connections, gui->identifier.value(), forwarded.sourceNode,
                           forwarded.sourceOutput);
        }
    }
}

} // namespace

Node* findSiblingByUid(Node& node, std::uint32_t uid)
{
    auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(node.parent());
    // A node outside a list can only find itself.
    if (!list)
        return node.uid.value() == uid ? &node : nullptr;
    // The nodes as the last modification left them; a node the running one
    // added or renumbered is found by the walk below.
    const auto* index = Ptv::Data::findOrAttachListener<SiblingUidIndex>(list, [list] { return new SiblingUidIndex(*list); });
    if (auto* found = index ? dynamic_cast<Node*>(index->find(uid)) : nullptr) {
        // The index may lag behind the running modification, so its answer counts only if the node
        // still has this uid and is still in this list.
        if (found->uid.value() == uid && found->parent() == list)
            return found;
    }
    for (Ptv::Data::BaseObject* child : *list) {
        auto* sibling = dynamic_cast<Node*>(child);
        if (sibling && sibling->uid.value() == uid)
            return sibling;
    }
    return nullptr;
}

bool hasGUIConnectionList(const Node& node)
{
    return dynamic_cast<const CompNode*>(&node) != nullptr;
}

bool isNodeDisabled(const Node& node)
{
    return node.disabled.value() != 0;
}

std::optional<ForwardedOutput> forwardedOutputOf(const Node& node, std::uint32_t output)
{
    // The cast is there because the record holds non-const pointers; `linkForwardedOutput` only
    // reads through them.
    return linkForwardedOutput(linkRecordOf(const_cast<Node&>(node)), output);
}

std::vector<Connection*> collectNodeConnections(const Node& node)
{
    std::vector<Connection*> result;
    // Collecting first lets a caller change the lists while going through the result, which a
    // visitor called in mid-walk must not do.
    visitNodeConnections(node, [&result](Connection* connection) { result.push_back(connection); });
    return result;
}

void visitNodeConnections(const Node& node, const std::function<void(Connection*)>& visit)
{
    // Visits shown links first, then those effective links whose input has no shown one. With "a"
    // shown and "a" and "b" effective, it visits the shown "a" and the effective "b".
    const LinkNodeRecord record = linkRecordOf(const_cast<Node&>(node));
    std::unordered_set<std::string> shown;
    if (record.gui) {
        for (Ptv::Data::BaseObject* child : *record.gui) {
            auto* connection = static_cast<Connection*>(child);
            visit(connection);
            // The identifier is read after the visit, so the visitor must leave the connection
            // alive.
            shown.insert(connection->identifier.value());
        }
    }
    for (Ptv::Data::BaseObject* child : *record.connections) {
        auto* connection = static_cast<Connection*>(child);
        if (shown.empty() || !shown.count(connection->identifier.value()))
            visit(connection);
    }
}

void resetNodeConnections(Node& node)
{
    // Both lists are reset together, so no shown link is left without its effective counterpart.
    // Routings and the disabled flag are not touched.
    node.connections.reset();
    if (auto* comp = dynamic_cast<CompNode*>(&node))
        comp->guiConnections.reset();
}

bool createConnection(Ptv::Data::ModificationContext& context, Node& node, const std::string& identifier,
                      std::uint32_t sourceUid, std::uint32_t sourceOutputUid)
{
    const LinkNodeRecord target = linkRecordOf(node);
    const std::optional<LinkNodeRecord> source = linkFindSibling(node, sourceUid);
    // Without a source nothing changes: the input keeps its current link.
    if (!source)
        return false;
    // An input has one visible link at a time, so the old one goes first. `removeConnection` also
    // takes its effective counterpart and the links of nodes reading through this one.
    if (Connection* visible = linkFindVisible(target, identifier))
        removeConnection(context, *visible);
    // With both ends enabled, the shown and the effective link would be equal, so the effective
    // one alone is stored.
    if (!target.disabled() && !source->disabled()) {
        linkAppend(context, *target.connections, identifier, sourceUid, sourceOutputUid);
        return true;
    }
    bool made = false;
    Connection* guiMade = nullptr;
    Connection* effectiveMade = nullptr;
    // The link to a disabled source is kept as shown, even when nothing arrives through that
    // source. A target without a shown list can't keep it.
    if (source->disabled() && target.gui) {
        guiMade = linkAppend(context, *target.gui, identifier, sourceUid, sourceOutputUid);
        made = true;
    }
    // An enabled source returns itself here, which covers a disabled target with an enabled
    // source. If disabled source 7 passes output 1 of node 3 to its output 2, a link to output 2
    // of 7 is shown as such and effectively reads output 1 of 3.
    if (const auto forwarded = linkForwardedOutput(*source, sourceOutputUid)) {
        effectiveMade =
            linkAppend(context, *target.connections, identifier, forwarded->sourceNode, forwarded->sourceOutput);
        made = true;
    }
    // Nodes behind a disabled target read through it, so the new link has to reach their effective
    // lists as well.
    if (target.disabled()) {
        // The effective link is preferred because it names the real source directly.
        const Connection* linked = effectiveMade ? effectiveMade : guiMade;
        if (linked) {
            if (const auto forwarded = linkForwardedOfLinkInto(target, *linked))
                linkRepointSeers(context, LinkSiblings(node), target, *forwarded, true);
        }
    }
    return made;
}

void removeConnection(Ptv::Data::ModificationContext& context, Connection& connection)
{
    // A connection no longer attached to the root is left alone, as are its lists.
    if (!connection.isAttachedToRoot())
        return;
    auto* list = connection.parent();
    auto* node = list ? dynamic_cast<Node*>(list->parent()) : nullptr;
    if (!node)
        return;
    const LinkNodeRecord target = linkRecordOf(*node);
    // Done before anything is erased: the forwarded source is read from the links that are about
    // to go. The readers behind the disabled node lose their effective links but keep their shown
    // ones.
    if (target.disabled()) {
        if (const auto forwarded = linkForwardedOfLinkInto(target, connection)) {
            const LinkSiblings siblings(*node);
            linkRepointSeers(context, siblings, target, *forwarded, false);
        }
    }
    // A shown link takes the effective link of the same input with it. The effective one goes
    // first, while the identifier can still be read from the shown one.
    if (target.gui && list == target.gui) {
        linkErase(context, linkFindIn(target.connections, connection.identifier.value()));
        target.gui->eraseObject(context, &connection);
    } else {
        linkErase(context, &connection);
    }
}

QList<ConnectorController*> findConnectedControllers(const ConnectorController* connector)
{
    QList<ConnectorController*> result;
    if (!connector)
        return result;
    BaseNodeController* owner = connector->getNodeController();
    Node* node = owner ? owner->getNodeData() : nullptr;
    GraphController* graph = owner ? owner->getGraphController() : nullptr;
    if (!node || !graph)
        return result;
    const LinkNodeRecord record = linkRecordOf(*node);
    // A node without a shown list relies on what its connectors list for each other.
    if (!record.gui)
        return connector->getConnectedNodes();
    if (auto* input = dynamic_cast<const InputConnectorController*>(connector)) {
        // An input gives at most one result. It is empty if the source node or its output has no
        // controller at the moment.
        const Connection* visible = linkFindVisible(record, input->getIdentifier());
        if (!visible)
            return result;
        if (NodeController* source = graph->findNodeController(visible->connRef.value())) {
            if (OutputConnectorController* output =
                    source->getOutputConnectorControllerByUid(visible->connRefOutput.value()))
                result.append(output);
        }
        return result;
    }
    auto* output = dynamic_cast<const OutputConnectorController*>(connector);
    if (!output)
        return result;
    // Without a parent list there are no siblings to search, so the connector's own listing is
    // used.
    if (!node->parent())
        return connector->getConnectedNodes();
    const std::uint32_t uid = record.uid;
    const std::uint32_t outputUid = output->getOutputUid();
    const LinkSiblings siblings(*node);
    auto take = [&](const LinkNodeRecord& sibling, const Connection* connection) {
        const std::uint32_t from = connection->connRefOutput.value();
        // Output 0 on either side matches any output. For output 2, links naming 0 or 2 are taken
        // and a link naming 3 is not.
        if (connection->connRef.value() != uid || !(outputUid == 0 || from == 0 || from == outputUid))
            return;
        if (NodeController* reader = graph->findNodeController(sibling.uid)) {
            if (InputConnectorController* in = reader->getInputConnectorController(connection->identifier.value()))
                result.append(in);
        }
    };
    for (const LinkNodeRecord& sibling : siblings.records) {
        for (Ptv::Data::BaseObject* child : *sibling.connections) {
            auto* connection = static_cast<Connection*>(child);
            // An effective link with a shown counterpart is skipped, since the shown one is looked
            // at below; otherwise a reader behind a disabled node would appear at the wrong
            // source.
            if (!linkFindIn(sibling.gui, connection->identifier.value()))
                take(sibling, connection);
        }
        if (sibling.gui) {
            for (Ptv::Data::BaseObject* child : *sibling.gui)
                take(sibling, static_cast<Connection*>(child));
        }
    }
    return result;
}

namespace DisableNodeHelper {

void disableNode(Ptv::Data::ModificationContext& context, Node& node, const std::vector<RoutingSpec>& routings)
{
    const LinkNodeRecord target = linkRecordOf(node);
    // A node already disabled keeps its routings, and a node that can't hold routings is not
    // disabled at all.
    if (target.disabled() || !target.routings)
        return;
    node.disabled.setValue(context, 1u);
    std::vector<ForwardedOutput> forwarded;
    for (const RoutingSpec& spec : routings) {
        auto* routing = new Routing;
        routing->input.setValueNoHistory(spec.input);
        routing->output.setValueNoHistory(spec.output);
        target.routings->pushBack(context, routing);
        // Takes the source from the effective link, so a chain of disabled nodes is already
        // resolved. An unlinked input keeps its routing but forwards nothing.
        if (const Connection* connection = linkFindIn(target.connections, spec.input))
            forwarded.push_back({spec.output, connection->connRef.value(), connection->connRefOutput.value()});
    }
    const LinkSiblings siblings(node);
    for (const LinkNodeRecord& record : siblings.records) {
        // Works on a copy, because the loop both appends to and erases from this list.
        const std::vector<Ptv::Data::BaseObject*> connections(record.connections->begin(), record.connections->end());
        for (Ptv::Data::BaseObject* child : connections) {
            auto* connection = static_cast<Connection*>(child);
            if (connection->connRef.value() != target.uid)
                continue;
            const std::uint32_t from = connection->connRefOutput.value();
            for (const ForwardedOutput& entry : forwarded) {
                // Takes the first entry that fits. If node 7 passes output 1 of node 3 to its
                // output 2, a reader of output 2 of 7 now effectively reads output 1 of 3.
                if (entry.output != 0 && (from == 0 || from == entry.output)) {
                    linkAppend(context, *record.connections, connection->identifier.value(), entry.sourceNode,
                               entry.sourceOutput);
                    break;
                }
            }
            // Keeps the link to the disabled node as the shown one. A shown link that already
            // exists stays, since it names the disabled node that the reader is directly linked
            // to.
            if (record.gui && !linkFindIn(record.gui, connection->identifier.value()))
                linkAppend(context, *record.gui, connection->identifier.value(), connection->connRef.value(), from);
            // Erased last, because the identifier and source of the replacements are read from it.
            record.connections->eraseObject(context, connection);
        }
    }
}

void enableNode(Ptv::Data::ModificationContext& context, Node& node)
{
    const LinkNodeRecord target = linkRecordOf(node);
    if (!target.disabled())
        return;
    node.disabled.setValue(context, 0u);
    const LinkSiblings siblings(node);
    for (const LinkNodeRecord& record : siblings.records) {
        if (!record.gui)
            continue;
        const std::vector<Ptv::Data::BaseObject*> guiConnections(record.gui->begin(), record.gui->end());
        for (Ptv::Data::BaseObject* child : guiConnections) {
            auto* gui = static_cast<Connection*>(child);
            // Finds readers linked directly to this node as well as those reaching it through
            // other disabled nodes.
            const Connection* traced = linkTraceBack(gui, target.uid, siblings);
            if (!traced)
                continue;
            // Copied, because the shown link it comes from may be erased below.
            const std::string identifier = gui->identifier.value();
            const std::uint32_t output = traced->connRefOutput.value();
            linkErase(context, linkFindIn(record.connections, identifier));
            // The traced output replaces the forwarded one: a reader that effectively read output
            // 1 of node 3 through output 2 of this node 7 reads output 2 of 7 again.
            linkAppend(context, *record.connections, identifier, target.uid, output);
            // A direct link is now the same in both lists, so the shown copy goes; one through
            // another disabled node stays. If that other node's shown link has already been erased
            // in this loop, later traces still pass, as `linkFindVisible` falls back to the
            // effective link just appended.
            if (traced == gui)
                record.gui->eraseObject(context, gui);
        }
    }
    // `disableNode` appends its routings, and lookups take the first match, so old entries left
    // here would win over new ones the next time.
    if (target.routings)
        target.routings->clear(context);
}

} // namespace DisableNodeHelper

} // namespace Ptv::MVXDataControl
