#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "data/OwnedListenerBridge.h"
#include "mvxdatacontrol/behavior/NamedObjectWatch.h"
#include "mvxdatacontrol/behavior/OutputBridgingLookup.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::Data {
class BaseObject;
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class CompInstance;
class CompNode;
class Graph;
class GraphOutput;
class OutputBridging;
class ParamInput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl::Behavior {

/// Keeps a graph-instance node in step with the graph it instances (the
/// graph its `path` names): outputs added there get a bridging and an output
/// on the node, removed ones lose theirs with the links that read them,
/// renamed, re-typed and moved ones are followed, and removed inputs take
/// the instance's value or link with them. Every correction is written in
/// the context of the edit that changed the instanced graph, so that one
/// undo covers both. Attaching and a change of `path` write nothing.
///
/// A graph that enters the live tree after the instance (its package loaded
/// later, or brought back by an undo) is taken up when it arrives. A folder
/// or a resource first of the path's name hides every graph of that name:
/// the instance then follows none.
class SyncCompInstance : public Ptv::Data::ListenerBridge<1, 2>, private ReferenceArrivals::Subscriber
{
public:
    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a graph-instance implementation held by a
    /// compositing node.
    static bool appliesTo(Ptv::Data::BaseObject* object);
    /// Looks at every object entering the live tree: instances waiting for
    /// an arriving graph take it up.
    static void offered(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);

    SyncCompInstance();
    ~SyncCompInstance() override;
    SyncCompInstance(const SyncCompInstance&) = delete;
    SyncCompInstance& operator=(const SyncCompInstance&) = delete;

    /// Follows the instance's `path`; the context is not used.
    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);

    /// The graph followed, or null.
    Ptv::MVXData::Content::Graph* graph() const;
    /// Bridging uids of the graph's outputs, in their order (0: none).
    std::vector<std::uint32_t> outputBridgingUids() const;
    /// Identifiers of the graph's inputs as last seen, in their order.
    std::vector<std::string> inputIdentifiers() const;

private:
    class SyncGraphOutput;
    class SyncParamInput;
    /// The instance's bridgings by identifier and by uid (made at the
    /// first lookup).
    OutputBridgingLookup& bridgingLookup();

    void referenceArrived(Ptv::Data::BaseObject* object) override;
    /// Files the follower under the bridging of the uid instead of the
    /// former one (0: none).
    void refileFollower(SyncGraphOutput& follower, std::uint32_t former, std::uint32_t uid);
    /// Whether a follower stands for the bridging of the uid whose output
    /// leaves the identifier given in the running edit, what it did not
    /// followed yet: it carries another identifier now (renamed), or it
    /// is no longer in the graph (taken out).
    bool isLeavingName(std::uint32_t bridgingUid, const std::string& identifier) const;

    void resynchronize();
    void clearFollowing();
    void onPathChanged(const Ptv::Data::DataMessage& message);
    void onGraphOutputsChanged(const Ptv::Data::DataMessage& message);
    void onParamInputsChanged(const Ptv::Data::DataMessage& message);
    /// The live item the path names now (of any kind), or null.
    Ptv::Data::BaseObject* namedObject() const;
    /// Follows what the path names now when that is another live item.
    void onNamedChanged();

    /// The follower of the output, with the uid of the instance's bridging
    /// of its identifier (looked up in `bridgings` when given, the first
    /// bridging of each identifier).
    std::unique_ptr<SyncGraphOutput> createSyncGraphOutput(
        Ptv::MVXData::Content::GraphOutput* output, Ptv::Data::ModificationContext* context,
        const std::unordered_map<std::string, const Ptv::MVXData::Content::OutputBridging*>* bridgings = nullptr);
    std::unique_ptr<SyncParamInput> createSyncParamInput(Ptv::MVXData::Content::ParamInput* input);
    std::uint32_t addInstanceOutput(Ptv::Data::ModificationContext& context, const std::string& identifier,
                                    std::uint32_t compType, std::size_t position);
    /// What the removals of the followed graph's outputs look up (read at
    /// the first of them, kept while the edits since only removed things).
    class OutputRemovals;
    /// Removes the instance's bridging of the uid and the node's output of
    /// it (none for uid 0).
    void removeInstanceOutput(Ptv::Data::ModificationContext& context, std::uint32_t bridgingUid,
                              OutputRemovals& removals);
    /// Removes the links that read the node's output (none for uid 0).
    void removeOutputConnections(Ptv::Data::ModificationContext& context, std::uint32_t outputUid,
                                 OutputRemovals& removals);
    void removeParamInput(const SyncParamInput& input, Ptv::Data::ModificationContext* context);
    void moveInstanceOutput(Ptv::Data::ModificationContext& context, const std::string& identifier,
                            std::size_t former, std::size_t target);
    /// Has the tables of `m_removals` hear the nodes they were read from.
    void watchNodes();

    /// Watchers of the followed graph's outputs and inputs, owned by those
    /// lists (gone once the graph left the tree for good or died).
    using GraphListWatcher = Ptv::Data::OwnedListenerBridge<1, 153>;
    Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> m_outputsWatcher;
    Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> m_inputsWatcher;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode> m_node;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompInstance> m_instance;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph> m_graph;
    /// The followers of outputs standing for each bridging, by its uid
    /// (before the followers: they leave it as they go).
    std::unordered_map<std::uint32_t, std::unordered_set<const SyncGraphOutput*>> m_followers;
    /// One entry per graph output and input, in their lists' orders; an
    /// element taken out near the front moves the entries before it only.
    std::deque<std::unique_ptr<SyncGraphOutput>> m_outputs;
    std::deque<std::unique_ptr<SyncParamInput>> m_inputs;
    /// What the output removals look up, kept between changes, and the
    /// watcher of the nodes it was read from (owned by their list).
    std::unique_ptr<OutputRemovals> m_removals;
    using NodesWatcher = Ptv::Data::OwnedListenerBridge<1, 159>;
    Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> m_nodesWatcher;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> m_watchedNodes;
    std::unique_ptr<OutputBridgingLookup> m_bridgingLookup;
    /// Tells when the path may name another graph.
    NamedObjectWatch m_namedWatch{[this] { onNamedChanged(); }};
};

} // namespace Ptv::MVXDataControl::Behavior
