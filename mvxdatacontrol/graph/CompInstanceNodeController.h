#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include <QPointer>
#include <QSharedPointer>

#include "mvxdata/desc/Filter.h"
#include "mvxdatacontrol/behavior/NamedObjectWatch.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/ModificationStamp.h"

namespace Ptv::MVXData::Content {
class CompInstance;
class Graph;
class GraphOutput;
class OutputBridging;
class ParamInput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class CompGraphController;
class EntryInputController;
class InputsController;
class OutputController;

/// Controller of a node that instances another graph (named by the object
/// URL in its "path"): its own description built from that graph (one
/// parameter per graph input, one output per output bridging), input
/// connectors that follow the graph's entry inputs, output connectors that
/// follow the description's outputs, and texts and types read from the
/// graph. When the graph cannot be found the node is a ghost ("Ghost
/// Instance") that keeps its outputs and links; it turns back into an
/// instance when a package holding the graph is loaded, or when the graph
/// enters the tree again (an undo of its deletion). The instanced graph
/// is looked up again whenever something may have changed what the path
/// names, never kept across changes.
class CompInstanceNodeController : public CompNodeController
{
public:
    CompInstanceNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompInstanceNodeController() override;

    ConnectorTypeRecord getInputType(const std::string& identifier) const override;
    ConnectorTypeRecord getOutputType(const std::string& identifier) const override;
    ConnectorTypeRecord getResolvedInputType(const std::string& identifier) const override;
    ConnectorTypeRecord getResolvedOutputType(const std::string& identifier) const override;
    bool hasVariableType(const std::string& identifier) const override;
    std::string getOutputIdentifier(std::uint32_t outputUid) const override;
    QString getIdentifier() const override;
    QString getLabel() const override;
    QString getDescription() const override;
    GraphController* getReferencedGraphController() const override;
    void onInvalidated(const InvalidationContext& context) override;
    bool isPrimaryInputConnector(const std::string& identifier) const override;
    bool isMixedTypeInput(const std::string& identifier) const override;
    std::shared_ptr<Ptv::MVXData::Desc::Filter> getFilterDesc() const override { return m_description; }
    const Ptv::MVXData::Desc::Parameter* getParameterDesc(const std::string& identifier) const override;

    /// The instanced graph while the node is alive and the path names one,
    /// else null.
    Ptv::MVXData::Content::Graph* getInstancedGraph() const;
    CompGraphController* getInstancedGraphController() const;
    /// Changes whenever some instance looks its path up again or is told to
    /// (a package came, a path changed): what was kept of resolutions taken
    /// before may no longer hold.
    static std::uint64_t resolutionEpoch();
    /// The instance's "path" text while the node is alive.
    QString getGraphPath() const;
    /// The instanced graph's output behind the node's output connector.
    OutputController* getSubGraphOutputController(const OutputConnectorController* output) const;
    OutputController* getSubGraphOutputControllerByIdentifier(const std::string& identifier) const;
    /// The "group" of the instanced graph's input with the identifier.
    QString getSubGraphInputGroup(const std::string& identifier) const;
    /// Whether the description is the ghost one (built without a graph).
    bool isGhost() const { return m_ghost; }

    /// The controller of the instance whose implementation it is, or null.
    static CompInstanceNodeController* fromImplementation(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompInstance>& instance);

    /// Emitted after each check of the instanced graph.
    Ptv::Core::LazySignal<void()> instancedGraphChanged;

    /// A package was loaded, or the graph the path names entered the tree:
    /// a ghost looks for its graph again.
    void onPackageAdded();

private:
    /// One entry input of the instanced graph and the input connector made for
    /// it.
    struct ReferenceInputStruct
    {
        EntryInputController* input = nullptr;
        InputConnectorController* connector = nullptr;
        std::vector<boost::signals2::scoped_connection> connections;
    };
    struct Resolution
    {
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph> graph;
        /// The live item the path names, of any kind (a folder or a
        /// resource first of the name hides the graphs of it).
        Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> named;
        QPointer<CompGraphController> controller;
        bool controllerKnown = false;
        ModificationStamp stamp;
    };

    void buildInstanceDescription();
    void watchInstancedGraph();
    /// Hears the invalidations of the instanced graph's controller (built
    /// when it is not yet).
    void followInstancedGraphController();
    /// Builds the description again when the instanced graph changed; true
    /// when it did and this controller lives on (a slot of what it
    /// announces may close the graph).
    bool refreshDescription();
    void updateConnectors();
    /// Sets "isPrimaryInput" on the input connectors of the connectable
    /// main parameters.
    void updatePrimaryInputProperties();
    struct ParameterChange;
    /// The same for the parameters the changes placed only.
    void updatePrimaryInputProperties(const std::vector<ParameterChange>& changes);
    /// The description is out of date in a way only a whole rebuild mends.
    void markDescriptionOutOfDate();
    /// An edit followed in place arrived: the first since the description
    /// was last brought up to date begins a refresh whose every road is
    /// known so far.
    void beginFollowedEdits();
    /// Forgets the inputs followed since the last refresh.
    void forgetInputEdits();
    /// Hears a change of the instanced graph's output list: outputs only
    /// removed are kept, by identifier, for the next refresh; outputs
    /// added, removed or edited inside are followed in the outputs index.
    void onOutputsListChanged(const Ptv::Data::DataMessage& message);
    /// Hears a change of the instanced graph's input list: inputs added,
    /// removed (to or from another list too), moved inside it or edited
    /// inside (their uid aside) are kept for the next refresh,
    /// which changes only their parameters; anything else leaves the
    /// description to be built whole.
    void onInputsListChanged(const Ptv::Data::DataMessage& message);
    /// A change of what the parameter side follows, for the refresh: the
    /// parameter described before (null for an input added) and the place
    /// of the one describing the input now (`placed`), or the place the
    /// parameter of a removed input had.
    /// `moved`: one half of an input moved inside the list (what the node
    /// gives stays).
    struct ParameterChange
    {
        const Ptv::MVXData::Desc::Parameter* former = nullptr;
        std::size_t position = 0;
        bool placed = false;
        bool moved = false;
    };
    /// Brings the main parameters in step with the inputs followed since
    /// the description last was, where they stand: those of removed inputs
    /// go, those of added ones come, those of moved ones go and come at
    /// their new places, and those of inputs edited inside, or whose input
    /// became or ceased to be the primary one, are described again, in
    /// `changes` (removals, then the others in the order of their places);
    /// the parameters taken out are kept alive in `retired` for the
    /// controllers made from them. False when the edits are not known or
    /// the result would not be the one a build makes (an input added and
    /// removed, shared identifiers or uids, a count that does not match);
    /// the description may then be half changed and is to be built whole.
    bool updateDescribedParameters(std::vector<ParameterChange>& changes,
                                   std::vector<std::unique_ptr<Ptv::MVXData::Desc::Parameter>>& retired);
    /// Files each main parameter of a description just built under the
    /// graph input it describes.
    void indexDescribedParameters(const Ptv::MVXData::Content::Graph* graph);
    /// Takes the outputs of the removed graph outputs out of the
    /// description, when that leaves it as a rebuild would (one output per
    /// output bridging); their uids in `gone`. False, changing nothing,
    /// otherwise.
    bool removeDescribedOutputs(const std::vector<std::string>& identifiers, std::vector<std::uint32_t>& gone);
    /// Deletes the output connectors of the uids, in the order of the
    /// connectors, and gives the nodes that read them; false when this
    /// controller did not live through it.
    bool removeOutputConnectors(const std::vector<std::uint32_t>& uids,
                                std::vector<QPointer<BaseNodeController>>& readers);
    /// Brings the description in step with the edits followed since it
    /// last was (bridgings removed, added or renamed, graph outputs added,
    /// removed, renamed or edited), where it stands: the outputs of removed
    /// bridgings go (their uids in `gone`), those of added ones come (their
    /// uids in `added`), and those whose bridging or graph output changed
    /// are described again (their uids in `changed`). False when the edits
    /// are not known or the result would not be the one a rebuild makes;
    /// the description may then be half changed and is to be rebuilt.
    /// `added` holds the places and uids of the outputs that came, in order;
    /// `moved` the uids of those whose bridging moved, each with the uid of
    /// the output now before it (none: first), in the order of their places.
    bool updateDescribedOutputs(std::vector<std::uint32_t>& gone,
                                std::vector<std::pair<std::int64_t, std::uint32_t>>& added,
                                std::vector<std::uint32_t>& changed,
                                std::vector<std::pair<std::optional<std::uint32_t>, std::uint32_t>>& moved);
    /// Makes the output connectors of the outputs that came, at their
    /// places, and describes again those of the changed ones, giving the
    /// nodes that read these; places every connector when they do not fit.
    /// False when this controller did not live through it.
    bool placeOutputConnectors(const std::vector<std::pair<std::int64_t, std::uint32_t>>& added,
                               const std::vector<std::uint32_t>& changed,
                               const std::vector<std::pair<std::optional<std::uint32_t>, std::uint32_t>>& moved,
                               std::vector<QPointer<BaseNodeController>>& readers);
    /// Files the graph output under its identifier while it is in the
    /// watched graph's outputs (out of the index otherwise), and notes the
    /// identifiers it leaves and takes.
    void fileGraphOutput(const Ptv::MVXData::Content::GraphOutput* output);
    /// Indexes the outputs of the graph the description was built from.
    void indexGraphOutputs(const Ptv::MVXData::Content::Graph* graph);
    /// Hears the instance's bridgings between refreshes (see
    /// `readBridgingEdits`).
    void onBridgingsChanged(const Ptv::Data::DataMessage& message);
    /// Reads the edits the context recorded since those last read: the
    /// bridgings removed, added, renamed and moved inside the list are kept,
    /// any other edit of the bridgings (one moved to another list, or its
    /// uid changed) leaves them unknown.
    void readBridgingEdits(const Ptv::Data::ModificationContext& context);
    /// The description was just brought in step with the bridgings: follows
    /// them from here.
    void markBridgingsInStep();
    /// Whether the bridgings are known to have lost exactly the outputs of
    /// the uids, and nothing else changed them, since the description was
    /// last in step with them.
    bool bridgingsLostExactly(const std::vector<std::uint32_t>& uids);
    void followEntryInputs();
    void clearEntryInputs();
    void onEntryInputInserted(std::uint32_t position);
    void onEntryInputMoved(std::uint32_t from, std::uint32_t to);
    void onEntryInputRemoved(std::uint32_t position);
    void onSubGraphInvalidated(const InvalidationContext& context);
    /// Runs the hop of the pass into or out of the instanced graph at once,
    /// or after the hop under way when there is one.
    void carryInvalidation(const InvalidationContext& context,
                           const std::function<void(const InvalidationContext&)>& hop);
    void onPathChanged(const Ptv::Data::DataMessage& message);
    /// The list holding the instanced graph changed: another graph of its
    /// name may be the one the path names now.
    void onNamedGraphChanged();
    Ptv::MVXData::Content::CompInstance* instance() const;
    /// The first output of the description with the identifier, or with the
    /// uid; null when none (or without description).
    const Ptv::MVXData::Desc::Filter::Output* describedOutput(const std::string& identifier) const;
    const Ptv::MVXData::Desc::Filter::Output* describedOutput(std::uint32_t uid) const;
    /// Indexes the description's outputs, and its main parameters of image
    /// types, when it is not the one indexed.
    void indexDescribedOutputs() const;

    std::shared_ptr<Ptv::MVXData::Desc::Filter> m_description;
    /// The outputs of a description (read-only once built) by identifier
    /// and by uid, the first of each: an instance of a graph of thousands of
    /// outputs answers type questions about each at once. The description
    /// is held, so that the index never outlives it.
    mutable std::shared_ptr<const Ptv::MVXData::Desc::Filter> m_indexedDescription;
    mutable std::unordered_map<std::string, const Ptv::MVXData::Desc::Filter::Output*> m_outputsByIdentifier;
    mutable std::unordered_map<std::uint32_t, const Ptv::MVXData::Desc::Filter::Output*> m_outputsByUid;
    /// Every output of each identifier, in order, and whether no two
    /// outputs share a uid: an output removed from the instanced graph is
    /// taken out of the description where it stands.
    mutable std::unordered_map<std::string, std::vector<std::list<Ptv::MVXData::Desc::Filter::Output>::iterator>>
        m_outputsNamed;
    mutable bool m_distinctUids = true;
    /// The identifiers of the graph outputs removed since the description
    /// was brought up to date, while nothing else changed.
    std::vector<std::string> m_removedOutputs;
    bool m_onlyOutputsRemoved = false;
    /// Whether every edit of the graph's outputs since the description was
    /// brought up to date was an output added, removed or edited inside
    /// (the outputs index follows them, and notes the identifiers they
    /// touched in `m_touchedIdentifiers`).
    bool m_outputEditsKnown = false;
    std::unordered_set<std::string> m_touchedIdentifiers;
    /// The graph's outputs by identifier (and the identifier each is filed
    /// under), kept from the build of the description by the edits of the
    /// outputs list: a graph output renamed or added is described again
    /// without reading the others.
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph> m_indexedGraph;
    std::unordered_map<std::string, std::vector<const Ptv::MVXData::Content::GraphOutput*>> m_graphOutputsNamed;
    std::unordered_map<const Ptv::MVXData::Content::GraphOutput*, std::string> m_graphOutputKeys;
    /// What became of the instance's bridgings since the description was
    /// last in step with them: the uids of those removed, while every edit
    /// of them was a removal (`m_bridgingsKnown`), read from the
    /// modification items up to the given count of the given context.
    /// A removal then checks what stays in the time of what it removes.
    Ptv::Data::ListenerBridge<2, 159> m_bridgingsListener;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> m_watchedBridgings;
    std::vector<std::uint32_t> m_bridgingsRemoved;
    /// The bridgings added, those renamed, and those moved inside the
    /// list, in the same time.
    std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::OutputBridging>> m_bridgingsAdded;
    std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::OutputBridging>> m_bridgingsRenamed;
    std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::OutputBridging>> m_bridgingsMoved;
    std::uint64_t m_bridgingsReadContext = 0;
    std::size_t m_bridgingsReadItems = 0;
    bool m_bridgingsKnown = false;
    /// Whether every edit of the graph's inputs since the description was
    /// brought up to date is followed: the inputs added, removed and edited
    /// inside, and each input's parameter in the description (its main
    /// parameters are one per input, in order) with the uid of the primary
    /// input they were described for.
    bool m_inputEditsKnown = false;
    /// (The inputs added with the place each was put at, those removed and
    /// moved with the place each had.)
    std::vector<std::pair<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>, std::uint64_t>> m_inputsAdded;
    struct RemovedInput
    {
        const Ptv::MVXData::Content::ParamInput* input = nullptr;
        std::uint64_t place = 0;
        std::uint32_t uid = 0;
    };
    std::vector<RemovedInput> m_inputsRemoved;
    std::vector<std::pair<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>, std::uint64_t>> m_inputsMoved;
    std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>> m_inputsEdited;
    /// Whether one of the inputs edited had its type changed: the primary
    /// input is then looked for again.
    bool m_inputTypeChanged = false;
    std::unordered_map<const Ptv::MVXData::Content::ParamInput*, const Ptv::MVXData::Desc::Parameter*>
        m_parameterOfInput;
    /// The inputs by uid, while no two share one and none has uid 0 (the
    /// primary input is named by its uid).
    std::unordered_map<std::uint32_t, const Ptv::MVXData::Content::ParamInput*> m_inputOfUid;
    /// The primary input the description was made for, and the uid the
    /// graph named as its primary input then.
    std::uint32_t m_primaryInputUid = 0;
    std::uint32_t m_namedPrimaryUid = 0;
    /// The first main parameter of an image type of each identifier.
    mutable std::unordered_map<std::string, const Ptv::MVXData::Desc::Parameter*> m_imageParameters;
    bool m_ghost = true;
    Ptv::Data::ListenerBridge<2, 157> m_inputsListener;
    Ptv::Data::ListenerBridge<3, 7> m_graphListener;
    Ptv::Data::ListenerBridge<2, 153> m_outputsListener;
    Ptv::Data::ListenerBridge<2, 2> m_primaryInputListener;
    Ptv::Data::ListenerBridge<3, 2> m_pathListener;
    /// Hears the list holding the item the path named last (another item of
    /// its name may become the named one), after the instance's behaviour.
    Behavior::NamedObjectWatch m_namedWatch{[this] { onNamedGraphChanged(); }, 3};
    /// The followed entry inputs in order; inputs come and go mostly at
    /// the ends (an input removed, another appended), which a deque takes
    /// without moving the others.
    std::deque<std::unique_ptr<ReferenceInputStruct>> m_entryInputs;
    QSharedPointer<InputsController> m_followedInputs;
    std::vector<boost::signals2::scoped_connection> m_inputsConnections;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph> m_watchedGraph;
    boost::signals2::scoped_connection m_subGraphInvalidated;
    const GraphController* m_subGraphController = nullptr;
    mutable Resolution m_resolution;
};

} // namespace Ptv::MVXDataControl
