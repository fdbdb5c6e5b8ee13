#include "mvxdatacontrol/behavior/SyncCompInstance.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/behavior/ListChanges.h"
#include "mvxdatacontrol/data/Dictionary.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::Data::BaseObject;
using Ptv::Data::DataMessage;
using Ptv::Data::ModificationContext;
using Ptv::MVXData::Content::CompImplementation;
using Ptv::MVXData::Content::CompInstance;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutput;
using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::OutputBridging;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXData::Content::Parameter;

namespace {

/// The instances, filed by the graph their path names.
ReferenceArrivals& syncCompInstanceArrivals()
{
    return ReferenceArrivals::compGraphs();
}

CompOutput* syncOutputWithUid(CompNode& node, std::uint32_t uid)
{
    // The node's uid dictionary finds it at once; what it does not know yet
    // (an output added by the running modification) is found by a walk.
    auto* uids = Ptv::MVXData::Dictionary<Ptv::Data::ContainerList<CompOutput>>::getOrCreate(node.compOutputs);
    if (auto* known = dynamic_cast<CompOutput*>(uids->find(uid));
        known && known->parent() == &node.compOutputs && known->uid.value() == uid)
        return known;
    for (CompOutput* output : node.compOutputs.items()) {
        if (output->uid.value() == uid)
            return output;
    }
    return nullptr;
}

/// The links stored on the nodes of the node's graph that read one of its
/// outputs (effective and GUI links).
std::vector<Ptv::Data::DataPointerBox<Connection>> syncLinksReading(const CompNode& node, std::uint32_t outputUid)
{
    std::vector<Ptv::Data::DataPointerBox<Connection>> links;
    auto* siblings = dynamic_cast<Ptv::Data::ContainerList<CompNode>*>(node.parent());
    if (!siblings)
        return links;
    const std::uint32_t nodeUid = node.uid.value();
    auto take = [&](const Ptv::Data::ContainerList<Connection>& list) {
        for (Connection* connection : list.items()) {
            if (connection->connRef.value() == nodeUid && connection->connRefOutput.value() == outputUid)
                links.emplace_back(connection);
        }
    };
    for (const CompNode* sibling : siblings->items()) {
        take(sibling->guiConnections);
        take(sibling->connections);
    }
    return links;
}

} // namespace

/// What the removals of the followed graph's outputs look up: the
/// instance's bridgings and the node's outputs by uid and the
/// links reading each of them, each in list order (the order the walks
/// find them in), read at the first lookup and kept from one change to the
/// next. A removal then finds what it takes away without a walk of the
/// lists or of the graph's nodes, so that removing N outputs costs N, not N
/// squared, in one edit or one edit each.
///
/// The tables stay right while the edits made since they were read only
/// removed things: what was removed is passed over (it is no longer where
/// the tables found it). Every edit is read from the modification items,
/// from where the tables were read on: at each lookup (an edit made earlier
/// in the same delivery round, not yet announced, is seen there) and at
/// each message of the graph's nodes (so that the edits made later in a
/// modification are read before it ends). Any other edit inside the graph's
/// nodes (a link added or re-pointed, a node's uid changed, a bridging
/// renamed or added, an undo bringing something back), an edit outside a
/// modification, or a node that moved has the tables read again.
class SyncCompInstance::OutputRemovals
{
public:
    using Links = std::vector<Ptv::Data::DataPointerBox<Connection>>;

    /// The first bridging with the uid still in the instance.
    OutputBridging* bridgingWithUid(const CompNode& node, CompInstance& instance, std::uint32_t uid)
    {
        if (!ready(node, instance))
            return nullptr;
        return first(m_bridgings, uid, &instance.outputBridgings);
    }

    /// The first output with the uid still on the node.
    CompOutput* outputWithUid(CompNode& node, CompInstance& instance, std::uint32_t uid)
    {
        if (!ready(node, instance))
            return nullptr;
        return first(m_outputs, uid, &node.compOutputs);
    }

    /// The links stored on the nodes of the node's graph that read its
    /// output, as `syncLinksReading` finds them.
    Links linksReading(const CompNode& node, CompInstance& instance, std::uint32_t outputUid)
    {
        Links links;
        if (!ready(node, instance))
            return links;
        const auto found = m_links.find(outputUid);
        if (found == m_links.end())
            return links;
        const std::uint32_t nodeUid = node.uid.value();
        for (const Ptv::Data::DataPointerBox<Connection>& link : found->second) {
            const Connection* connection = link.get();
            if (connection && inGraph(*connection) && connection->connRef.value() == nodeUid
                && connection->connRefOutput.value() == outputUid)
                links.push_back(link);
        }
        return links;
    }

    /// Reads the edits the context recorded since those last read; drops
    /// the tables when one of them may have changed what they hold.
    void readEdits(const ModificationContext& context)
    {
        if (!m_read)
            return;
        const auto& items = context.items();
        // A later modification recorded everything after what was read of
        // an earlier one: the messages of the earlier one came here while
        // it ran.
        std::size_t from = context.id() == m_readContext ? m_readItems : 0;
        if (from > items.size()) {
            drop();
            return;
        }
        for (; from < items.size(); ++from) {
            const Ptv::Data::ModificationItem& item = items[from];
            if (item.type == Ptv::Data::ModificationItem::Removed && !item.moved)
                continue;
            for (const BaseObject* above = item.object; above; above = above->parent()) {
                if (above == m_siblings) {
                    drop();
                    return;
                }
            }
        }
        m_readContext = context.id();
        m_readItems = items.size();
    }

    void drop()
    {
        m_read = false;
        m_bridgings.clear();
        m_outputs.clear();
        m_links.clear();
    }

    /// The list of nodes the tables were read from (null: none read).
    const BaseObject* siblings() const { return m_read ? m_siblings : nullptr; }

private:
    template <typename Item>
    struct Entries
    {
        std::vector<Ptv::Data::DataPointerBox<Item>> items;
        std::size_t first = 0;
    };

    /// Whether the tables hold for the node and instance, reading them when
    /// they are not there.
    bool ready(const CompNode& node, CompInstance& instance)
    {
        const BaseObject* siblings = node.parent();
        if (const ModificationContext* running = m_read ? ModificationContext::current() : nullptr)
            readEdits(*running);
        if (m_read && (siblings != m_siblings || &node != m_node || &instance != m_instance))
            drop();
        if (m_read)
            return true;
        auto* nodes = dynamic_cast<const Ptv::Data::ContainerList<CompNode>*>(siblings);
        if (!nodes)
            return false;
        m_read = true;
        m_siblings = siblings;
        m_node = &node;
        m_instance = &instance;
        const ModificationContext* running = ModificationContext::current();
        m_readContext = running ? running->id() : 0;
        m_readItems = running ? running->items().size() : 0;
        for (OutputBridging* bridging : instance.outputBridgings.items())
            m_bridgings[bridging->uid.value()].items.emplace_back(bridging);
        for (CompOutput* output : node.compOutputs.items())
            m_outputs[output->uid.value()].items.emplace_back(output);
        const std::uint32_t nodeUid = node.uid.value();
        auto take = [&](const Ptv::Data::ContainerList<Connection>& list) {
            for (Connection* connection : list.items()) {
                if (connection->connRef.value() == nodeUid)
                    m_links[connection->connRefOutput.value()].emplace_back(connection);
            }
        };
        for (const CompNode* sibling : nodes->items()) {
            take(sibling->guiConnections);
            take(sibling->connections);
        }
        return true;
    }

    /// Whether the link is still stored on a node of the graph.
    bool inGraph(const Connection& connection) const
    {
        const BaseObject* list = connection.parent();
        const BaseObject* holder = list ? list->parent() : nullptr;
        return holder && holder->parent() == m_siblings;
    }

    template <typename Item, typename Key>
    static Item* first(std::unordered_map<Key, Entries<Item>>& table, const Key& key, const BaseObject* list)
    {
        const auto found = table.find(key);
        if (found == table.end())
            return nullptr;
        Entries<Item>& entries = found->second;
        for (; entries.first < entries.items.size(); ++entries.first) {
            Item* item = entries.items[entries.first].get();
            if (item && item->parent() == list)
                return item;
        }
        return nullptr;
    }

    bool m_read = false;
    const BaseObject* m_siblings = nullptr;
    const CompNode* m_node = nullptr;
    const CompInstance* m_instance = nullptr;
    std::uint64_t m_readContext = 0;
    std::size_t m_readItems = 0;
    std::unordered_map<std::uint32_t, Entries<OutputBridging>> m_bridgings;
    std::unordered_map<std::uint32_t, Entries<CompOutput>> m_outputs;
    std::unordered_map<std::uint32_t, Links> m_links;
};

// ---- Watchers of the instanced graph -----------------------------------------

/// Follows one output of the instanced graph.
class SyncCompInstance::SyncGraphOutput : public Ptv::Data::ListenerBridge<1, 1>
{
public:
    SyncGraphOutput(SyncCompInstance* owner, GraphOutput* output)
        : owner(owner)
        , output(output)
        , identifier(output->identifier.value())
        , channels(output->channels.value())
        , node(owner->m_node)
    {
        connect(this, &SyncGraphOutput::onGraphOutputChanged);
        output->addListener(*this);
    }
    ~SyncGraphOutput() override { standFor(0); }
    SyncGraphOutput(const SyncGraphOutput&) = delete;
    SyncGraphOutput& operator=(const SyncGraphOutput&) = delete;

    /// Stands for the bridging of the uid (0: none) from now on.
    void standFor(std::uint32_t uid)
    {
        if (uid == bridgingUid)
            return;
        owner->refileFollower(*this, bridgingUid, uid);
        bridgingUid = uid;
    }

    void onGraphOutputChanged(const DataMessage& message) { follow(ModificationContext::ofCommand(message.context)); }
    /// Follows what changed in the output since it was last seen (its
    /// identifier, its channels), writing in the context when given.
    void follow(ModificationContext* context);

    SyncCompInstance* owner;
    Ptv::Data::DataPointerBox<GraphOutput> output;
    std::string identifier;
    std::uint32_t channels = 0;
    /// The uid of the instance's bridging, and of the node's output, that
    /// stand for this output; 0 when there is none (set by `standFor`).
    std::uint32_t bridgingUid = 0;
    Ptv::Data::DataPointerBox<CompNode> node;
};

/// Follows one input of the instanced graph.
class SyncCompInstance::SyncParamInput : public Ptv::Data::ListenerBridge<1, 1>
{
public:
    explicit SyncParamInput(ParamInput* input, const Ptv::Data::DataPointerBox<CompNode>& node)
        : input(input)
        , node(node)
    {
        copy();
        connect(this, &SyncParamInput::onParamInputChanged);
        input->addListener(*this);
    }

    void copy()
    {
        if (const ParamInput* watched = input.get()) {
            identifier = watched->identifier.value();
            connectable = watched->isConnectable.value();
        }
    }
    void onParamInputChanged(const DataMessage&) { copy(); }

    Ptv::Data::DataPointerBox<ParamInput> input;
    std::string identifier;
    bool connectable = false;
    Ptv::Data::DataPointerBox<CompNode> node;
};

void SyncCompInstance::SyncGraphOutput::follow(ModificationContext* context)
{
    const GraphOutput* watched = output.get();
    if (!watched)
        return;
    const std::string newIdentifier = watched->identifier.value();
    const std::uint32_t newChannels = watched->channels.value();
    CompInstance* instance = owner->m_instance.get();
    CompNode* instanceNode = node.get();
    if (context && instance && instanceNode) {
        if (newIdentifier != identifier) {
            OutputBridgingLookup& bridgings = owner->bridgingLookup();
            if (bridgingUid != 0) {
                for (OutputBridging* bridging : bridgings.withUid(bridgingUid))
                    bridging->identifier.setValue(*context, newIdentifier);
                // A bridging that carried the new identifier already is
                // taken over: its links read this output from now on. One
                // another output stands for that leaves the identifier in
                // the same edit is not: renamed away (two outputs swapping
                // their names), that output renames it when its own
                // message comes; taken out of the graph, its removal takes
                // the bridging and its links away.
                OutputBridging* other = bridgings.named(newIdentifier, &bridgingUid);
                if (other && !owner->isLeavingName(other->uid.value(), newIdentifier)) {
                    const std::uint32_t otherUid = other->uid.value();
                    for (const auto& link : syncLinksReading(*instanceNode, otherUid)) {
                        if (Connection* connection = link.get())
                            connection->connRefOutput.setValue(*context, bridgingUid);
                    }
                    instance->outputBridgings.eraseObject(*context, other);
                    if (CompOutput* stale = syncOutputWithUid(*instanceNode, otherUid))
                        instanceNode->compOutputs.eraseObject(*context, stale);
                }
            } else if (OutputBridging* existing = bridgings.named(newIdentifier);
                       existing && !owner->isLeavingName(existing->uid.value(), newIdentifier)) {
                // No bridging of its own to hand the links over to: the one
                // that carries the new identifier stands for the output.
                standFor(existing->uid.value());
            }
        }
        if (newChannels != channels && bridgingUid != 0) {
            if (CompOutput* compOutput = syncOutputWithUid(*instanceNode, bridgingUid))
                compOutput->compType.setValue(*context, newChannels);
        }
    } else if (instance && newIdentifier != identifier) {
        // Undone, redone or rolled back: the history put the bridgings back
        // as they stood, and the output's is read again (its own while it
        // carries the identifier, else the first that does).
        OutputBridgingLookup& bridgings = owner->bridgingLookup();
        bool carried = false;
        for (const OutputBridging* bridging : bridgingUid != 0 ? bridgings.withUid(bridgingUid)
                                                               : std::vector<OutputBridging*>{})
            carried = carried || bridging->identifier.value() == newIdentifier;
        if (!carried) {
            const OutputBridging* named = bridgings.named(newIdentifier);
            standFor(named ? named->uid.value() : 0);
        }
    }
    identifier = newIdentifier;
    channels = newChannels;
}

// ---- SyncCompInstance ----------------------------------------------------------

bool SyncCompInstance::appliesTo(BaseObject* object)
{
    auto* instance = ClassTest<CompInstance>::cast(object);
    if (!instance)
        return false;
    BaseObject* implementation = instance->parent();
    return ClassTest<CompImplementation>::test(implementation)
           && ClassTest<CompNode>::test(implementation->parent());
}

void SyncCompInstance::offered(BaseObject* object, ModificationContext*)
{
    if (ClassTest<Graph>::test(object))
        syncCompInstanceArrivals().arrived(object);
}

SyncCompInstance::SyncCompInstance()
    : m_removals(std::make_unique<OutputRemovals>())
{
    connect(this, &SyncCompInstance::onPathChanged);
}

SyncCompInstance::~SyncCompInstance()
{
    syncCompInstanceArrivals().unsubscribe(this);
    clearFollowing();
}

void SyncCompInstance::attach(BaseObject* object, ModificationContext*)
{
    auto* instance = dynamic_cast<CompInstance*>(object);
    if (!instance)
        return;
    m_instance.reset(instance);
    m_node.reset(instance->parent() ? dynamic_cast<CompNode*>(instance->parent()->parent()) : nullptr);
    instance->path.addListener(*this);
    resynchronize();
}

OutputBridgingLookup& SyncCompInstance::bridgingLookup()
{
    if (!m_bridgingLookup) {
        CompInstance* instance = m_instance.get();
        m_bridgingLookup = std::make_unique<OutputBridgingLookup>(instance ? &instance->outputBridgings : nullptr);
    }
    return *m_bridgingLookup;
}

void SyncCompInstance::refileFollower(SyncGraphOutput& follower, std::uint32_t former, std::uint32_t uid)
{
    if (former != 0) {
        const auto found = m_followers.find(former);
        if (found != m_followers.end()) {
            found->second.erase(&follower);
            if (found->second.empty())
                m_followers.erase(found);
        }
    }
    if (uid != 0)
        m_followers[uid].insert(&follower);
}

bool SyncCompInstance::isLeavingName(std::uint32_t bridgingUid, const std::string& identifier) const
{
    const auto found = m_followers.find(bridgingUid);
    if (found == m_followers.end())
        return false;
    const Graph* graph = m_graph.get();
    for (const SyncGraphOutput* follower : found->second) {
        const GraphOutput* output = follower->output.get();
        if (output && (output->identifier.value() != identifier || !graph || output->parent() != &graph->graphOutputs))
            return true;
    }
    return false;
}

Graph* SyncCompInstance::graph() const
{
    return m_graph.get();
}

std::vector<std::uint32_t> SyncCompInstance::outputBridgingUids() const
{
    std::vector<std::uint32_t> uids;
    for (const std::unique_ptr<SyncGraphOutput>& output : m_outputs)
        uids.push_back(output->bridgingUid);
    return uids;
}

std::vector<std::string> SyncCompInstance::inputIdentifiers() const
{
    std::vector<std::string> identifiers;
    for (const std::unique_ptr<SyncParamInput>& input : m_inputs)
        identifiers.push_back(input->identifier);
    return identifiers;
}

void SyncCompInstance::clearFollowing()
{
    // Deleted where they listen: their entries are dropped as dead ones.
    delete m_outputsWatcher.get();
    delete m_inputsWatcher.get();
    delete m_nodesWatcher.get();
    m_outputsWatcher.reset();
    m_inputsWatcher.reset();
    m_nodesWatcher.reset();
    m_watchedNodes.reset();
    m_removals->drop();
    m_outputs.clear();
    m_inputs.clear();
    m_graph.reset();
    m_namedWatch.clear();
}

BaseObject* SyncCompInstance::namedObject() const
{
    CompInstance* instance = m_instance.get();
    auto* root = instance ? Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(instance) : nullptr;
    if (!root)
        return nullptr;
    BaseObject* named = UrlTools::getBoxesFromUrl(root, QString::fromStdString(instance->path.value())).get();
    return named && named->isAttachedToRoot() ? named : nullptr;
}

void SyncCompInstance::onNamedChanged()
{
    // A graph gone with none of its name left is kept until an undo brings
    // it back (it arrives then); another item the path names now (a graph,
    // or a folder or a resource hiding every graph of the name) is followed.
    if (m_namedWatch.namesAnother(namedObject()))
        resynchronize();
}

void SyncCompInstance::resynchronize()
{
    clearFollowing();
    CompInstance* instance = m_instance.get();
    if (!instance)
        return;
    // Filed even when the graph is there: an undo that takes it out and
    // brings it back makes it arrive again.
    syncCompInstanceArrivals().subscribe(
        this, ReferenceArrivals::keyOfUrl(QString::fromStdString(instance->path.value())));
    // The path names the first item of its name, whatever its kind: one of
    // that name coming before it, moving, or it leaving the list makes
    // another the named one, which may be a graph where a folder stood.
    BaseObject* named = namedObject();
    m_namedWatch.follow(named, Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(instance),
                        QString::fromStdString(instance->path.value()));
    auto* graph = dynamic_cast<Graph*>(named);
    if (!graph)
        return;
    m_graph.reset(graph);
    auto* outputsWatcher = new GraphListWatcher;
    outputsWatcher->connect(this, &SyncCompInstance::onGraphOutputsChanged);
    m_outputsWatcher.reset(outputsWatcher);
    graph->graphOutputs.addListener(*outputsWatcher);
    auto* inputsWatcher = new GraphListWatcher;
    inputsWatcher->connect(this, &SyncCompInstance::onParamInputsChanged);
    m_inputsWatcher.reset(inputsWatcher);
    graph->paramInputs.addListener(*inputsWatcher);
    // The instance's bridgings by identifier, the first of each (nothing
    // changes them here): an instance of a graph of thousands of outputs
    // finds each at once.
    std::unordered_map<std::string, const OutputBridging*> bridgings;
    for (const OutputBridging* bridging : instance->outputBridgings.items())
        bridgings.emplace(bridging->identifier.value(), bridging);
    for (GraphOutput* output : graph->graphOutputs.items())
        m_outputs.push_back(createSyncGraphOutput(output, nullptr, &bridgings));
    for (ParamInput* input : graph->paramInputs.items())
        m_inputs.push_back(createSyncParamInput(input));
}

void SyncCompInstance::referenceArrived(BaseObject* object)
{
    CompInstance* instance = m_instance.get();
    auto* graph = dynamic_cast<Graph*>(object);
    if (!instance || !instance->isAttachedToRoot() || !graph)
        return;
    // Already following it (it arrived with the package that holds both):
    // nothing to take up. A graph that left the tree lost the watchers,
    // which it owned.
    if (graph == m_graph.get() && m_outputsWatcher)
        return;
    resynchronize();
}

void SyncCompInstance::onPathChanged(const DataMessage&)
{
    resynchronize();
}

std::unique_ptr<SyncCompInstance::SyncGraphOutput> SyncCompInstance::createSyncGraphOutput(
    GraphOutput* output, ModificationContext* context,
    const std::unordered_map<std::string, const OutputBridging*>* bridgings)
{
    auto entry = std::make_unique<SyncGraphOutput>(this, output);
    CompInstance* instance = m_instance.get();
    if (!instance)
        return entry;
    const OutputBridging* bridging = nullptr;
    if (bridgings) {
        const auto found = bridgings->find(entry->identifier);
        bridging = found == bridgings->end() ? nullptr : found->second;
    } else {
        bridging = bridgingLookup().named(entry->identifier);
    }
    if (bridging) {
        entry->standFor(bridging->uid.value());
        return entry;
    }
    if (context) {
        const Graph* graph = m_graph.get();
        const std::int64_t position = graph ? graph->graphOutputs.indexOf(output) : -1;
        entry->standFor(addInstanceOutput(*context, entry->identifier, entry->channels,
                                          position < 0 ? ~std::size_t(0) : std::size_t(position)));
    }
    return entry;
}

std::unique_ptr<SyncCompInstance::SyncParamInput> SyncCompInstance::createSyncParamInput(ParamInput* input)
{
    return std::make_unique<SyncParamInput>(input, m_node);
}

std::uint32_t SyncCompInstance::addInstanceOutput(ModificationContext& context, const std::string& identifier,
                                                  std::uint32_t compType, std::size_t position)
{
    CompNode* node = m_node.get();
    CompInstance* instance = m_instance.get();
    if (!node || !instance)
        return 0;
    // The node's uids (those the running modification gave too) and the
    // instance's bridgings, which carry the same uids: each candidate is
    // looked up, not searched for.
    auto* uids = Ptv::MVXData::Dictionary<Ptv::Data::ContainerList<CompOutput>>::getOrCreate(node->compOutputs);
    OutputBridgingLookup& bridgings = bridgingLookup();
    const std::uint32_t uid = Ptv::MVXData::UidGenerator::draw([uids, &bridgings](std::uint32_t candidate) {
        return uids->isTaken(candidate) || bridgings.hasUid(candidate);
    });
    auto* output = new CompOutput();
    output->uid.setValueNoHistory(uid);
    output->compType.setValueNoHistory(compType);
    node->compOutputs.insert(context, position, output);
    auto* bridging = new OutputBridging();
    bridging->uid.setValueNoHistory(uid);
    bridging->identifier.setValueNoHistory(identifier);
    instance->outputBridgings.insert(context, position, bridging);
    return uid;
}

void SyncCompInstance::removeInstanceOutput(ModificationContext& context, std::uint32_t bridgingUid,
                                            OutputRemovals& removals)
{
    CompNode* node = m_node.get();
    CompInstance* instance = m_instance.get();
    // Found by its uid, not by the output's identifier: another output may
    // carry that identifier too for a while (renamed to it in the same
    // edit) and stand for a bridging of it.
    if (!node || !instance || bridgingUid == 0)
        return;
    if (OutputBridging* bridging = removals.bridgingWithUid(*node, *instance, bridgingUid))
        instance->outputBridgings.eraseObject(context, bridging);
    if (CompOutput* output = removals.outputWithUid(*node, *instance, bridgingUid))
        node->compOutputs.eraseObject(context, output);
}

void SyncCompInstance::removeOutputConnections(ModificationContext& context, std::uint32_t outputUid,
                                               OutputRemovals& removals)
{
    const CompNode* node = m_node.get();
    CompInstance* instance = m_instance.get();
    // An output without bridging has no output on the node: no link can
    // read it (links reading output 0 belong to another output).
    if (!node || !instance || outputUid == 0)
        return;
    for (const auto& link : removals.linksReading(*node, *instance, outputUid)) {
        if (Connection* connection = link.get())
            removeConnection(context, *connection);
    }
}

void SyncCompInstance::removeParamInput(const SyncParamInput& input, ModificationContext* context)
{
    CompNode* node = m_node.get();
    CompInstance* instance = m_instance.get();
    if (!context || !node || !instance)
        return;
    if (input.connectable) {
        for (Connection* connection : collectNodeConnections(*node)) {
            if (connection->identifier.value() == input.identifier) {
                removeConnection(*context, *connection);
                return;
            }
        }
        return;
    }
    for (Parameter* parameter : instance->parameters.items()) {
        if (parameter->name.value() == input.identifier) {
            instance->parameters.eraseObject(*context, parameter);
            return;
        }
    }
}

void SyncCompInstance::moveInstanceOutput(ModificationContext& context, const std::string& identifier,
                                          std::size_t former, std::size_t target)
{
    CompNode* node = m_node.get();
    CompInstance* instance = m_instance.get();
    if (!node || !instance || former == target)
        return;
    const OutputBridging* bridging = instance->outputBridgings.itemAt(former);
    if (!bridging || bridging->identifier.value() != identifier)
        return;
    const auto offset = std::int32_t(std::int64_t(target) - std::int64_t(former));
    instance->outputBridgings.move(context, former, offset);
    node->compOutputs.move(context, former, offset);
}

void SyncCompInstance::onGraphOutputsChanged(const DataMessage& message)
{
    Graph* graph = m_graph.get();
    if (!graph || !graph->isAttachedToRoot() || message.object.get() != &graph->graphOutputs)
        return;
    // An undo, a redo or a rollback brings back what the command's
    // corrections wrote: nothing is written in them, the outputs are only
    // followed again (a correction made there would leave the data
    // otherwise than the history holds it, a bridging given to an output
    // put back that had none, say).
    ModificationContext* context = ModificationContext::ofCommand(message.context);
    ListMirrorHooks<std::unique_ptr<SyncGraphOutput>> hooks;
    // The removals share what they look up, within the change and from one
    // change to the next; an output added to the node has them read again.
    OutputRemovals& removals = *m_removals;
    hooks.create = [this, context, &removals](BaseObject* element) {
        const CompInstance* instance = m_instance.get();
        const std::size_t bridgings = instance ? instance->outputBridgings.size() : 0;
        std::unique_ptr<SyncGraphOutput> entry = createSyncGraphOutput(static_cast<GraphOutput*>(element), context);
        instance = m_instance.get();
        if ((instance ? instance->outputBridgings.size() : 0) != bridgings)
            removals.drop();
        return entry;
    };
    hooks.dispose = [this, graph, &removals](std::unique_ptr<SyncGraphOutput>& entry,
                                             ModificationContext* disposeContext) {
        // An output taken out and put back before the change was told (a
        // nested edit that failed and was taken back) still stands for its
        // bridging: that and its links stay (its entry is kept, see
        // `element`).
        if (!disposeContext || isBackInList(entry->output.get(), graph->graphOutputs))
            return;
        removeOutputConnections(*disposeContext, entry->bridgingUid, removals);
        removeInstanceOutput(*disposeContext, entry->bridgingUid, removals);
    };
    hooks.moved = [this, context](std::unique_ptr<SyncGraphOutput>& entry, std::size_t former, std::size_t target) {
        if (context)
            moveInstanceOutput(*context, entry->identifier, former, target);
    };
    // An output put back keeps its entry, which follows what the output's
    // own message (gone with the removal) would have told.
    hooks.element = [](const std::unique_ptr<SyncGraphOutput>& entry) -> const BaseObject* {
        return entry ? entry->output.get() : nullptr;
    };
    hooks.resumed = [](std::unique_ptr<SyncGraphOutput>& entry, ModificationContext* resumeContext) {
        entry->follow(resumeContext);
    };
    applyListChanges(message.changes, graph->graphOutputs, m_outputs, hooks, context);
    watchNodes();
}

void SyncCompInstance::watchNodes()
{
    // The tables kept for the removals hear the edits of the nodes they
    // were read from.
    auto* siblings = const_cast<BaseObject*>(m_removals->siblings());
    if (!siblings || (m_nodesWatcher && m_watchedNodes.get() == siblings))
        return;
    delete m_nodesWatcher.get();
    auto* watcher = new NodesWatcher;
    watcher->connect([this](const DataMessage& message) {
        if (!message.context || message.has(Ptv::Data::MessageKind::AboutToBeDeleted))
            m_removals->drop();
        else
            m_removals->readEdits(*message.context);
    });
    m_nodesWatcher.reset(watcher);
    m_watchedNodes.reset(siblings);
    siblings->addListener(*watcher);
}

void SyncCompInstance::onParamInputsChanged(const DataMessage& message)
{
    Graph* graph = m_graph.get();
    if (!graph || !graph->isAttachedToRoot() || message.object.get() != &graph->paramInputs)
        return;
    ListMirrorHooks<std::unique_ptr<SyncParamInput>> hooks;
    hooks.create = [this](BaseObject* element) { return createSyncParamInput(static_cast<ParamInput*>(element)); };
    hooks.dispose = [this, graph](std::unique_ptr<SyncParamInput>& entry, ModificationContext* context) {
        // An input put back before the change was told keeps the
        // instance's value or link.
        if (!isBackInList(entry->input.get(), graph->paramInputs))
            removeParamInput(*entry, context);
    };
    hooks.element = [](const std::unique_ptr<SyncParamInput>& entry) -> const BaseObject* {
        return entry ? entry->input.get() : nullptr;
    };
    hooks.resumed = [](std::unique_ptr<SyncParamInput>& entry, ModificationContext*) { entry->copy(); };
    // Nothing is written in an undo, a redo or a rollback (see above).
    applyListChanges(message.changes, graph->paramInputs, m_inputs, hooks,
                     ModificationContext::ofCommand(message.context));
}

} // namespace Ptv::MVXDataControl::Behavior
