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
    static ReferenceArrivals arrivals;
    return arrivals;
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

/// What the removals of one change of the followed graph's outputs look
/// up, read at the first removal: the instance's bridgings by identifier,
/// the node's outputs by uid and the links reading each of them, each in
/// list order (the order the walks find them in). A removal then finds
/// what it takes away without a walk of the lists or of the graph's nodes,
/// so that removing N outputs in one edit costs N, not N squared. What an
/// earlier removal took away is passed over; nothing is added meanwhile.
class SyncCompInstance::OutputRemovals
{
public:
    /// The first bridging with the identifier still in the instance.
    OutputBridging* bridgingNamed(CompInstance& instance, const std::string& identifier)
    {
        // The first lookup of a change walks the list as it stands (most
        // changes remove one output: a table would cost more than it
        // saves); the tables serve the lookups after it.
        if (m_bridgingLookups++ == 0) {
            for (OutputBridging* bridging : instance.outputBridgings.items()) {
                if (bridging->identifier.value() == identifier)
                    return bridging;
            }
            return nullptr;
        }
        read(instance);
        return first(m_bridgings, identifier, &instance.outputBridgings);
    }

    /// The first output with the uid still on the node.
    CompOutput* outputWithUid(CompNode& node, std::uint32_t uid)
    {
        if (m_outputLookups++ == 0) {
            for (CompOutput* output : node.compOutputs.items()) {
                if (output->uid.value() == uid)
                    return output;
            }
            return nullptr;
        }
        readOutputs(node);
        return first(m_outputs, uid, &node.compOutputs);
    }

    /// The links stored on the nodes of the node's graph that read its
    /// output, as `syncLinksReading` finds them.
    std::vector<Ptv::Data::DataPointerBox<Connection>> linksReading(const CompNode& node, std::uint32_t outputUid)
    {
        if (m_linkLookups++ == 0) {
            std::vector<Ptv::Data::DataPointerBox<Connection>> links;
            auto* siblings = dynamic_cast<Ptv::Data::ContainerList<CompNode>*>(node.parent());
            const std::uint32_t nodeUid = node.uid.value();
            auto take = [&](const Ptv::Data::ContainerList<Connection>& list) {
                for (Connection* connection : list.items()) {
                    if (connection->connRef.value() == nodeUid && connection->connRefOutput.value() == outputUid)
                        links.emplace_back(connection);
                }
            };
            if (siblings) {
                for (const CompNode* sibling : siblings->items()) {
                    take(sibling->guiConnections);
                    take(sibling->connections);
                }
            }
            // The output goes with its links: those read later are taken
            // from the table, which passes this output over.
            m_linksTaken.push_back(outputUid);
            return links;
        }
        if (!m_linksRead) {
            m_linksRead = true;
            auto* siblings = dynamic_cast<Ptv::Data::ContainerList<CompNode>*>(node.parent());
            const std::uint32_t nodeUid = node.uid.value();
            auto take = [&](const Ptv::Data::ContainerList<Connection>& list) {
                for (Connection* connection : list.items()) {
                    if (connection->connRef.value() == nodeUid)
                        m_links[connection->connRefOutput.value()].emplace_back(connection);
                }
            };
            if (siblings) {
                for (const CompNode* sibling : siblings->items()) {
                    take(sibling->guiConnections);
                    take(sibling->connections);
                }
            }
        }
        const auto found = m_links.find(outputUid);
        if (found == m_links.end())
            return {};
        if (std::find(m_linksTaken.begin(), m_linksTaken.end(), outputUid) != m_linksTaken.end()) {
            m_links.erase(found);
            return {};
        }
        // Each output's links are taken once: its output goes with them.
        // Those that read another output since are left.
        std::vector<Ptv::Data::DataPointerBox<Connection>> links;
        const std::uint32_t nodeUid = node.uid.value();
        for (const Ptv::Data::DataPointerBox<Connection>& link : found->second) {
            const Connection* connection = link.get();
            if (connection && connection->connRef.value() == nodeUid && connection->connRefOutput.value() == outputUid)
                links.push_back(link);
        }
        m_links.erase(found);
        return links;
    }

private:
    template <typename Item>
    struct Entries
    {
        std::vector<Ptv::Data::DataPointerBox<Item>> items;
        std::size_t first = 0;
    };

    void read(CompInstance& instance)
    {
        if (m_bridgingsRead)
            return;
        m_bridgingsRead = true;
        for (OutputBridging* bridging : instance.outputBridgings.items())
            m_bridgings[bridging->identifier.value()].items.emplace_back(bridging);
    }

    void readOutputs(CompNode& node)
    {
        if (m_outputsRead)
            return;
        m_outputsRead = true;
        for (CompOutput* output : node.compOutputs.items())
            m_outputs[output->uid.value()].items.emplace_back(output);
    }

    template <typename Item, typename Key>
    static Item* first(std::unordered_map<Key, Entries<Item>>& table, const Key& key, const Ptv::Data::BaseObject* list)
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

    std::size_t m_bridgingLookups = 0;
    std::size_t m_outputLookups = 0;
    std::size_t m_linkLookups = 0;
    /// The outputs whose links the first lookup took.
    std::vector<std::uint32_t> m_linksTaken;
    bool m_bridgingsRead = false;
    bool m_outputsRead = false;
    bool m_linksRead = false;
    std::unordered_map<std::string, Entries<OutputBridging>> m_bridgings;
    std::unordered_map<std::uint32_t, Entries<CompOutput>> m_outputs;
    std::unordered_map<std::uint32_t, std::vector<Ptv::Data::DataPointerBox<Connection>>> m_links;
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

    void onGraphOutputChanged(const DataMessage& message);

    SyncCompInstance* owner;
    Ptv::Data::DataPointerBox<GraphOutput> output;
    std::string identifier;
    std::uint32_t channels = 0;
    /// The uid of the instance's bridging, and of the node's output, that
    /// stand for this output; 0 when there is none.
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

void SyncCompInstance::SyncGraphOutput::onGraphOutputChanged(const DataMessage& message)
{
    const GraphOutput* watched = output.get();
    if (!watched)
        return;
    const std::string newIdentifier = watched->identifier.value();
    const std::uint32_t newChannels = watched->channels.value();
    CompInstance* instance = owner->m_instance.get();
    CompNode* instanceNode = node.get();
    ModificationContext* context = message.context;
    if (context && instance && instanceNode) {
        if (newIdentifier != identifier) {
            OutputBridgingLookup& bridgings = owner->bridgingLookup();
            if (bridgingUid != 0) {
                for (OutputBridging* bridging : bridgings.withUid(bridgingUid))
                    bridging->identifier.setValue(*context, newIdentifier);
                // A bridging that carried the new identifier already is
                // taken over: its links read this output from now on.
                if (OutputBridging* other = bridgings.named(newIdentifier, &bridgingUid)) {
                    const std::uint32_t otherUid = other->uid.value();
                    for (const auto& link : syncLinksReading(*instanceNode, otherUid)) {
                        if (Connection* connection = link.get())
                            connection->connRefOutput.setValue(*context, bridgingUid);
                    }
                    instance->outputBridgings.eraseObject(*context, other);
                    if (CompOutput* stale = syncOutputWithUid(*instanceNode, otherUid))
                        instanceNode->compOutputs.eraseObject(*context, stale);
                }
            } else if (OutputBridging* existing = bridgings.named(newIdentifier)) {
                // No bridging of its own to hand the links over to: the one
                // that carries the new identifier stands for the output.
                bridgingUid = existing->uid.value();
            }
        }
        if (newChannels != channels && bridgingUid != 0) {
            if (CompOutput* compOutput = syncOutputWithUid(*instanceNode, bridgingUid))
                compOutput->compType.setValue(*context, newChannels);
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
    m_outputsWatcher.reset();
    m_inputsWatcher.reset();
    m_outputs.clear();
    m_inputs.clear();
    m_graph.reset();
}

void SyncCompInstance::resynchronize()
{
    clearFollowing();
    CompInstance* instance = m_instance.get();
    if (!instance)
        return;
    const QString path = QString::fromStdString(instance->path.value());
    // Filed even when the graph is there: an undo that takes it out and
    // brings it back makes it arrive again.
    syncCompInstanceArrivals().subscribe(this, ReferenceArrivals::keyOfUrl(path));
    auto* root = Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(instance);
    if (!root)
        return;
    auto* graph = dynamic_cast<Graph*>(UrlTools::getBoxesFromUrl(root, path).get());
    if (!graph || !graph->isAttachedToRoot())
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
        entry->bridgingUid = bridging->uid.value();
        return entry;
    }
    if (context) {
        const Graph* graph = m_graph.get();
        const std::int64_t position = graph ? graph->graphOutputs.indexOf(output) : -1;
        entry->bridgingUid = addInstanceOutput(*context, entry->identifier, entry->channels,
                                               position < 0 ? ~std::size_t(0) : std::size_t(position));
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

void SyncCompInstance::removeInstanceOutput(ModificationContext& context, const std::string& identifier,
                                            OutputRemovals& removals)
{
    CompNode* node = m_node.get();
    CompInstance* instance = m_instance.get();
    if (!node || !instance)
        return;
    OutputBridging* bridging = removals.bridgingNamed(*instance, identifier);
    if (!bridging)
        return;
    const std::uint32_t uid = bridging->uid.value();
    instance->outputBridgings.eraseObject(context, bridging);
    if (CompOutput* output = removals.outputWithUid(*node, uid))
        node->compOutputs.eraseObject(context, output);
}

void SyncCompInstance::removeOutputConnections(ModificationContext& context, std::uint32_t outputUid,
                                               OutputRemovals& removals)
{
    const CompNode* node = m_node.get();
    // An output without bridging has no output on the node: no link can
    // read it (links reading output 0 belong to another output).
    if (!node || outputUid == 0)
        return;
    for (const auto& link : removals.linksReading(*node, outputUid)) {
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
    ModificationContext* context = message.context;
    ListMirrorHooks<std::unique_ptr<SyncGraphOutput>> hooks;
    // The removals of this change share what they look up; an output added
    // to the node meanwhile has them read again.
    OutputRemovals removals;
    hooks.create = [this, context, &removals](BaseObject* element) {
        const CompInstance* instance = m_instance.get();
        const std::size_t bridgings = instance ? instance->outputBridgings.size() : 0;
        std::unique_ptr<SyncGraphOutput> entry = createSyncGraphOutput(static_cast<GraphOutput*>(element), context);
        instance = m_instance.get();
        if ((instance ? instance->outputBridgings.size() : 0) != bridgings)
            removals = OutputRemovals();
        return entry;
    };
    hooks.dispose = [this, &removals](std::unique_ptr<SyncGraphOutput>& entry, ModificationContext* disposeContext) {
        if (!disposeContext)
            return;
        removeOutputConnections(*disposeContext, entry->bridgingUid, removals);
        removeInstanceOutput(*disposeContext, entry->identifier, removals);
    };
    hooks.moved = [this, context](std::unique_ptr<SyncGraphOutput>& entry, std::size_t former, std::size_t target) {
        if (context)
            moveInstanceOutput(*context, entry->identifier, former, target);
    };
    applyListChanges(message.changes, graph->graphOutputs, m_outputs, hooks, context);
}

void SyncCompInstance::onParamInputsChanged(const DataMessage& message)
{
    Graph* graph = m_graph.get();
    if (!graph || !graph->isAttachedToRoot() || message.object.get() != &graph->paramInputs)
        return;
    ListMirrorHooks<std::unique_ptr<SyncParamInput>> hooks;
    hooks.create = [this](BaseObject* element) { return createSyncParamInput(static_cast<ParamInput*>(element)); };
    hooks.dispose = [this](std::unique_ptr<SyncParamInput>& entry, ModificationContext* context) {
        removeParamInput(*entry, context);
    };
    applyListChanges(message.changes, graph->paramInputs, m_inputs, hooks, message.context);
}

} // namespace Ptv::MVXDataControl::Behavior
