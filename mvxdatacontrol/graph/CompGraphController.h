#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/any.hpp>

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/UVTileCoordinate.h"
#include "data/ChildChangeSequence.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/data/PlacementTarget.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/ModificationStamp.h"
#include "mvxdatacontrol/graph/VariableNames.h"
#include "platform/BlockedSequence.h"

namespace Ptv::Data {
class ChildChangeList;
}

namespace Ptv::MVXData::Content {
class CompNode;
class CompOutputBridge;
class Graph;
class GraphOutput;
class ParamInput;
class GraphInputsList;
class GraphOutputsList;
class GraphPresetsList;
class RootOutput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class CompFilterNodeController;
class CompInputNodeController;
class CompInstanceNodeController;
class CompOutputNodeController;
class EntryInputController;
class FuncGraphController;
class FuncNodeController;
class GraphRemovalIndex;
class InputsController;
class CompNodeController;
class InputController;
class InvalidationContext;
class OptionsController;
class OutputController;
class ParametersController;
class PresetController;
class RootOutputController;
class TweakInputController;

/// Controller of one compositing graph: node controllers (one per node, of
/// the kind its implementation calls for), output, preset and root-output
/// mirrors kept in step with the graph by replaying the change lists of its
/// data messages, the graph's inputs, options and attributes controllers,
/// and the undoable commands that add and remove nodes and presets. Built
/// and owned by the graph's `GraphControllerListener`.
class CompGraphController : public GraphController
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>;
    using Index = std::uint64_t;

    /// Usage record (name, components, colour space) of new inputs and
    /// outputs.
    struct Usage
    {
        std::string name;
        std::string components;
        std::string colorSpace;
    };

    explicit CompGraphController(const GraphBox& graph);
    ~CompGraphController() override;

    /// The graph's controller, created on first use; null for no graph.
    static CompGraphController* fromGraphBox(const GraphBox& graph);

    // ---- GraphController ----------------------------------------------------
    QString getIdentifier() const override;
    QString getLabel() const override;
    QString getDescription() const override;
    /// "Set Graph Identifier": the text made a valid identifier.
    void setIdentifier(const QString& identifier) override;
    void setLabel(const QString& label) override;
    /// "Remove Node": the node with its graph input or output, the
    /// connections reading from it and its pinned GUI object; with
    /// `keepFlow` the nodes it fed are reconnected to what fed it.
    void removeNode(NodeController* node, bool keepFlow) override;
    AttributesController* getAttributesController() const override { return m_attributes.get(); }

    /// Work done on a new node inside the edit that adds it; false cancels
    /// the whole edit.
    using NodeEdit = std::function<bool(Ptv::Data::ModificationContext&, Ptv::MVXData::Content::CompNode&)>;

    // ---- Add commands ---------------------------------------------------------
    /// "Add Atomic Node": an atomic node of the filter kind; its controller
    /// (with its connectors) once the edit has committed.
    CompFilterNodeController* addFilterNode(int filterKind);
    /// The same as one undoable edit named `undoText` that also runs `then`
    /// on the new node: everything is kept, or nothing (and null is
    /// returned) when the node could not be made or `then` returned false.
    CompFilterNodeController* addFilterNode(int filterKind, const NodeEdit& then, const QString& undoText);
    /// An atomic node of the filter kind pointed at a resource, as one
    /// undoable "Create Node" step (see `CompNodeBuilder`): for a bitmap
    /// node (kind 17) also sized and set to the resource image's channels
    /// and bit depth; for an SVG node (kind 6) only pointed at it.
    NodeController* addResourceNode(int filterKind, const QString& path);
    CompInputNodeController* addInputNode(const QString& identifier, unsigned int type,
                                          const QList<Usage>& usages = {});
    CompInstanceNodeController* addInstanceNode(const GraphBox& graph);
    /// Null, and nothing added, when the URL names no graph.
    CompInstanceNodeController* addInstanceNode(const QString& url);
    CompOutputNodeController* addOutputNode(const QString& identifier, unsigned int type,
                                            const QList<Usage>& usages = {});
    PresetController* addPreset(const std::string& label);

    // ---- Other edits -------------------------------------------------------------
    /// "Set the graph type": false, and nothing changed, for a key not in
    /// the graph type table (keys are compared exactly).
    bool setGraphType(const std::string& key);
    /// The graph types: label (untranslated) and key, in table order.
    static const std::vector<std::pair<const char*, const char*>>& getGraphTypes();
    void setDescription(const QString& description);
    void setEditable(bool editable);
    void removePreset(PresetController* preset);
    void removePresetAt(int position);
    void moveOutput(unsigned int from, unsigned int to);
    void movePreset(unsigned int from, unsigned int to);
    void setDisableOutputComputation(bool disabled);
    void setPrimaryInputEntry(const EntryInputController* entry);
    /// Stores the thumbnail mode (0 all nodes, 1 displayed nodes only) in
    /// the session settings.
    void setThumbnailMode(int mode);

    /// Makes a node parameter a graph input ("Add Input Tweak"): the input
    /// with the identifier (the parameter's own when empty) when there is
    /// one (left as it is), else a new one shaped after the parameter's
    /// description, of its type or `type` when given, holding the
    /// parameter's value when `setValue`. Null when a graph parameter has
    /// the identifier or the node has no such parameter.
    InputController* exposeParameterAsInput(CompNodeController* node, const std::string& parameter,
                                            const std::string& identifier, bool setValue, unsigned int type = 0);

    // ---- Variables ------------------------------------------------------------------
    /// Propagates the pass through every node; false when a slot of a
    /// node's announcement closed this controller (so for the other
    /// invalidations below).
    bool propagateToAllNodes(const InvalidationContext& context);
    /// Records the pass id on the graph and on every node.
    void setLastInvalidationId(const InvalidationContext& context);
    /// Invalidates, in one new pass, the nodes that read the variable.
    bool invalidateNodesUsingVariable(const std::string& name);
    /// What a change of the value of each of the graph inputs does (every
    /// node when the graph's parameters read one, else the nodes whose
    /// parameters read one), for all of them in one pass: the end of an
    /// invalidation batch runs it for the inputs it held back.
    bool invalidateVariableReaders(const std::unordered_set<std::string>& names);
    /// Whether a function graph driving one of the graph's own parameters
    /// reads the variable.
    bool parametersUseVariable(const std::string& name) const;
    bool parametersUseAnyVariable(const VariableNames& names) const;
    /// Whether the node reads the variable through its parameters or, for an
    /// instance, through a node of the instanced graph at any depth (each
    /// graph looked at once; a graph instancing itself adds nothing).
    static bool nodeUsesVariable(const std::string& name, NodeController* node);
    static bool nodeUsesVariable(const std::string& name, NodeController* node, VariableMemo& memo);
    /// Whether the node (or a node of an instanced graph) reads a resource
    /// whose path holds variables.
    static bool usesPathVariables(NodeController* node);
    static bool usesPathVariables(NodeController* node, VariableMemo& memo);
    /// The function nodes reading the variable in the functions of the
    /// graph's parameters, then of each node's parameters.
    QList<FuncNodeController*> getNodesUsingVariable(const std::string& name) const;
    /// The function nodes reading each of the variables, each list in the
    /// order `getNodesUsingVariable` gives it, from one walk of the graph
    /// (no entry for a variable nobody reads).
    std::unordered_map<std::string, QList<FuncNodeController*>> getNodesUsingVariables(
        const std::unordered_set<std::string>& names) const;
    /// A node through which the graph can read a variable, with what a
    /// check needs of it.
    struct VariableReader
    {
        CompNodeController* node = nullptr;
        /// The node as an instance of a graph, else null.
        CompInstanceNodeController* instance = nullptr;
        /// Whether parameters of the node hold functions.
        bool functions = false;
        /// Whether an earlier instance of the list resolved to the same
        /// graph (a check walks it once: this one adds nothing).
        bool repeated = false;
        /// The graph the instance resolved to in a check and the instance
        /// resolution epoch then: it holds while the epoch has not moved,
        /// the list is kept and the controller lives.
        QPointer<CompGraphController> instanced;
        std::uint64_t resolvedEpoch = 0;
    };
    /// The nodes, in list order, through which the graph can read a
    /// variable: those whose parameters hold functions and the instances of
    /// graphs. Kept until a modification or a change of the node list.
    const std::vector<VariableReader>& getVariableReadingNodes() const;
    /// Stores the tile as the option "uvTile" (nothing when unchanged).
    void setUVTile(const Ptv::Core::UVTileCoordinate& tile);
    /// The option "defaultParentSize" ("<width>x<height>"); invalid when
    /// absent or malformed.
    QSize getDefaultParentSize() const;
    /// Stores a valid, non-null size; others are ignored.
    void setDefaultParentSize(const QSize& size);
    /// The default parent size of the graph that is or holds the object.
    static QSize getObjectDefaultParentSize(const Ptv::Data::BaseObject* object);

    // Placement-target forms: the graph that is or holds the target's
    // object (the first of its objects, else its parent), through that
    // graph's compositing controller.
    /// Its default parent size; invalid without graph or controller.
    static QSize getTargetDefaultParentSize(const PlacementTarget& target);
    /// Stores its default parent size; nothing without graph or controller.
    static void setTargetDefaultParentSize(const PlacementTarget& target, const QSize& size);
    /// Stores its UV tile; nothing without graph or controller.
    static void setTargetUVTile(const PlacementTarget& target, const Ptv::Core::UVTileCoordinate& tile);
    /// The tile to work in for the target: among the tiles the target's
    /// UV-set material map gives the graph, its current tile when listed,
    /// else the first listed; the fallback without graph, controller or
    /// listed tile.
    static Ptv::Core::UVTileCoordinate chooseUVTile(const PlacementTarget& target,
                                                    const Ptv::Core::UVTileCoordinate& fallback);

    // ---- Queries ------------------------------------------------------------------
    const GraphBox& getGraph() const { return m_graph; }
    using GraphController::findNodeController;
    /// The controller whose node is that node, or null.
    NodeController* findNodeController(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node) const;
    InputsController* getInputsController() const { return m_inputs.data(); }
    OptionsController* getOptionsController() const { return m_options.get(); }
    /// The controllers of the graph's own (common) parameters.
    ParametersController* getParametersController() const { return m_parameters.get(); }
    const Ptv::Platform::BlockedSequence<OutputController*>& getOutputControllers() const
    {
        return m_outputControllers;
    }
    OutputController* getOutputController(int position) const;
    OutputController* getOutputControllerByUid(std::uint32_t uid) const;
    OutputController* getOutputControllerByIdentifier(const QString& identifier) const;
    OutputController* getOutputControllerByIdentifier(const std::string& identifier) const;
    OutputController* getOutputControllerByIdentifier(const char* identifier) const
    {
        return getOutputControllerByIdentifier(QString::fromUtf8(identifier));
    }
    /// The n-th output node controller in node order, or null.
    CompOutputNodeController* getOutputNodeController(int n) const;
    int getOutputNodeControllerCount() const;
    QList<CompOutputNodeController*> getOutputNodeControllers() const;
    /// The first node whose output bridge names the output, or empty.
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode> findOutputNodeByOutputUid(std::uint32_t uid) const;
    CompInputNodeController* getInputNodeController(int n) const;
    int getInputNodeControllerCount() const;
    QList<CompInputNodeController*> getInputNodeControllers() const;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GraphOutput> getGraphOutputByUid(std::uint32_t uid) const;
    /// The "channels" of the output with the uid, 0 when none has it.
    unsigned int getGraphOutputChannels(std::uint32_t uid) const;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput> getGraphInputByUid(std::uint32_t uid) const;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GraphOutput> getGraphOutputOfBridge(
        const Ptv::MVXData::Content::CompOutputBridge& bridge) const;
    std::string getIdentifierBytes() const;
    bool isOutputComputationEnabled() const;
    bool isOutputComputationDisabled() const { return !isOutputComputationEnabled(); }
    /// Whether the graph was read from a compiled archive.
    bool isCompiled() const;
    PresetController* getPresetController(int position) const;
    /// The last preset with the label, or null.
    PresetController* getPresetControllerByLabel(const std::string& label) const;
    const Ptv::Platform::BlockedSequence<PresetController*>& getPresetControllers() const { return m_presetControllers; }
    std::uint32_t getPresetCount() const { return std::uint32_t(m_presetControllers.size()); }
    /// Null at or past the count.
    PresetController* getPresetController(std::uint32_t position) const
    {
        return position < m_presetControllers.size() ? m_presetControllers[position] : nullptr;
    }
    PresetController* findPresetByLabel(const QString& label) const;
    /// The tracked root outputs, in graph order.
    std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::RootOutput>> getRootOutputs() const;
    /// The controllers of the root outputs, in graph order.
    const Ptv::Platform::BlockedSequence<RootOutputController*>& getRootOutputControllers() const
    {
        return m_rootOutputControllers;
    }
    /// The root output controller at the position; null past the count.
    RootOutputController* getRootOutputController(std::size_t position) const;
    /// The controller of the root output that serves the output (same
    /// output uid), or null.
    RootOutputController* getRootOutputControllerForOutput(const OutputController* output) const;
    CompOutputNodeController* findOutputNodeController(const QString& identifier) const;
    CompOutputNodeController* findOutputNodeController(const std::string& identifier) const;
    CompOutputNodeController* findOutputNodeController(const char* identifier) const
    {
        return findOutputNodeController(QString::fromUtf8(identifier));
    }
    CompInputNodeController* findInputNodeController(const QString& identifier) const;
    CompInputNodeController* findInputNodeController(const std::string& identifier) const;
    CompInputNodeController* findInputNodeController(const char* identifier) const
    {
        return findInputNodeController(QString::fromUtf8(identifier));
    }
    EntryInputController* getPrimaryInputController() const;
    Ptv::Core::UVTileCoordinate getUVTile() const;
    int getThumbnailMode() const { return m_thumbnailMode; }
    std::uint64_t getLastInvalidationId() const { return m_lastInvalidationId; }
    bool isEditable() const;
    QString getGraphUrl() const;
    /// Invalidates every node of the graph in one new pass.
    bool invalidateAllNodes();
    /// What removals from the graph look up, kept between them (made on
    /// first use); null once the graph is gone.
    GraphRemovalIndex* removalIndex();

    Ptv::Core::LazySignal<void(const InvalidationContext&)> invalidated;
    Ptv::Core::LazySignal<void()> parametersChanged;
    Ptv::Core::LazySignal<void(TweakInputController*)> inputValueChanged;
    Ptv::Core::LazySignal<void(Index)> presetInserted;
    Ptv::Core::LazySignal<void(Index)> presetRemoved;
    Ptv::Core::LazySignal<void(Index, Index)> presetMoved;
    Ptv::Core::LazySignal<void(Index)> outputInserted;
    Ptv::Core::LazySignal<void(Index)> outputRemoved;
    Ptv::Core::LazySignal<void(Index, Index)> outputMoved;
    Ptv::Core::LazySignal<void()> outputsChanged;
    Ptv::Core::LazySignal<void(const QString&, const QVariant&)> optionChanged;
    Ptv::Core::LazySignal<void(EntryInputController*)> primaryInputChanged;
    Ptv::Core::LazySignal<void()> attributesChanged;
    Ptv::Core::LazySignal<void()> uvTileChanged;

private:
    /// The text translated in the context of this class (undo texts).
    static QString commandText(const char* text);
    /// The tile a graph counts as a user of: its own, or (0, 0) for none or
    /// all.
    static Ptv::Core::UVTileCoordinate recordedTile(const Ptv::Core::UVTileCoordinate& tile);

    /// Calls `visit` with the controller of each function of the graph's
    /// parameters, then of each node's parameters, in the order
    /// `getNodesUsingVariable` reads them.
    void forEachParameterFunction(const std::function<void(FuncGraphController&)>& visit) const;
    /// Whether a node of the graph, at any depth of instances, reads the
    /// variable; the graph's answer is kept in the memo.
    bool graphUsesVariable(const std::string& name, VariableMemo& memo) const;
    /// Resolves the instance of the reader at the position again and keeps
    /// the answer in the entry.
    CompGraphController* resolveVariableReader(std::size_t position) const;

    NodeController* createNodeController(Ptv::MVXData::Content::CompNode* node, int position);
    void releaseNodeController(int position);
    /// Releases the controllers at the positions (increasing) in one pass;
    /// false, releasing nothing, when they do not fit the list.
    bool releaseNodeControllers(const std::vector<std::size_t>& positions);
    /// Brings the node controllers in step with a change of the node list
    /// (null: fills them from the whole list); false when a slot closed
    /// this controller meanwhile.
    bool syncNodeControllers(Ptv::Data::ModificationContext* context, const Ptv::Data::ChildChangeList* changes);
    Ptv::Data::ChildChangeSequence::Steps nodeSteps();
    void onNodesChanged(const Ptv::Data::DataMessage& message);
    void onOutputsChanged(const Ptv::Data::DataMessage& message);
    void onPresetsChanged(const Ptv::Data::DataMessage& message);
    void onRootOutputsChanged(const Ptv::Data::DataMessage& message);
    Ptv::Data::ChildChangeSequence::Steps outputSteps();
    Ptv::Data::ChildChangeSequence::Steps presetSteps();
    Ptv::Data::ChildChangeSequence::Steps rootOutputSteps();
    void onOptionChanged(const QString& name, const QVariant& value);
    void onAttributesChanged();
    /// Records the pass on the nodes that qualify and starts it at those
    /// it has not reached yet.
    bool invalidateQualifyingNodes(const InvalidationContext& context,
                                   const std::function<bool(NodeController*)>& qualifies);
    /// The graph's parameter list as a list, or null.
    Ptv::Data::BaseObject* graphParameters() const;
    /// Hears the default value of the tweak input at the position (its
    /// controller is not made for it).
    void watchInput(std::uint32_t position);
    void onInputValueChanged(std::uint32_t uid);
    void loadThumbnailMode();
    bool isNodeListEmpty() const;
    template <typename T>
    T* findAddedNode(std::uint32_t uid) const;

    // Moves too: the mirror removes by position, so it must hear a
    // modification that only reorders the list.
    Ptv::Data::ListenerBridge<2, 152> m_nodesBridge;
    Ptv::Data::ListenerBridge<2, 2> m_primaryInputBridge;
    Ptv::Data::ListenerBridge<2, 152> m_outputsBridge;
    Ptv::Data::ListenerBridge<2, 152> m_rootOutputsBridge;
    Ptv::Data::ListenerBridge<5, 29> m_parametersBridge;
    Ptv::Data::ListenerBridge<5, 152> m_presetsBridge;
    Ptv::Data::ListenerBridge<5, 2> m_identifierBridge;
    Ptv::Data::ListenerBridge<5, 2> m_labelBridge;
    GraphBox m_graph;
    /// getVariableReadingNodes' answer, the stamp and node list version it
    /// was read at; beside the graph, as a variable check reads both.
    mutable std::vector<VariableReader> m_variableReaders;
    mutable ModificationStamp m_variableReadersStamp;
    mutable std::uint64_t m_variableReadersVersion = ~std::uint64_t(0);
    // Blocked: removing the first of thousands moves the entries of one
    // block only.
    Ptv::Platform::BlockedSequence<PresetController*> m_presetControllers;
    Ptv::Platform::BlockedSequence<OutputController*> m_outputControllers;
    /// One controller per root output (each tracking its root output).
    Ptv::Platform::BlockedSequence<RootOutputController*> m_rootOutputControllers;
    QSharedPointer<InputsController> m_inputs;
    std::unique_ptr<OptionsController> m_options;
    std::unique_ptr<ParametersController> m_parameters;
    std::unique_ptr<AttributesController> m_attributes;
    int m_thumbnailMode = 0;
    Ptv::Core::UVTileCoordinate m_uvTile;
    std::uint64_t m_lastInvalidationId = 0;
    /// The mirrors of the graph's lists, each replaying its list's changes
    /// in order.
    Ptv::Data::ChildChangeSequence m_nodeSequence;
    Ptv::Data::ChildChangeSequence m_outputSequence;
    Ptv::Data::ChildChangeSequence m_presetSequence;
    Ptv::Data::ChildChangeSequence m_rootOutputSequence;
    /// Nodes that got a controller whose connections are not watched yet.
    std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>> m_created;
    std::unique_ptr<GraphRemovalIndex> m_removalIndex;
    std::shared_ptr<bool> m_alive;
};

} // namespace Ptv::MVXDataControl
