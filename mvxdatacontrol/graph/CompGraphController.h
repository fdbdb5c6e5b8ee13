#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include "core/UVTileCoordinate.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/graph/GraphController.h"

namespace Ptv::Data {
class ChildChangeList;
}

namespace Ptv::MVXData::Content {
class CompNode;
class Graph;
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
class InputsController;
class InvalidationContext;
class OptionsController;
class OutputController;
class ParametersController;
class PresetController;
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
    void removePreset(PresetController* preset);
    void removePresetAt(int position);
    void moveOutput(unsigned int from, unsigned int to);
    void movePreset(unsigned int from, unsigned int to);
    void setDisableOutputComputation(bool disabled);
    void setGraphType(const std::string& type);
    void setPrimaryInputEntry(const EntryInputController* entry);
    /// Stores the thumbnail mode (0 all nodes, 1 displayed nodes only) in
    /// the session settings.
    void setThumbnailMode(int mode);

    // ---- Queries ------------------------------------------------------------------
    const GraphBox& getGraph() const { return m_graph; }
    InputsController* getInputsController() const { return m_inputs.data(); }
    OptionsController* getOptionsController() const { return m_options.get(); }
    /// The controllers of the graph's own (common) parameters.
    ParametersController* getParametersController() const { return m_parameters.get(); }
    const std::vector<OutputController*>& getOutputControllers() const { return m_outputControllers; }
    OutputController* getOutputController(int position) const;
    OutputController* getOutputControllerByUid(std::uint32_t uid) const;
    OutputController* getOutputControllerByIdentifier(const QString& identifier) const;
    const std::vector<PresetController*>& getPresetControllers() const { return m_presetControllers; }
    std::uint32_t getPresetCount() const { return std::uint32_t(m_presetControllers.size()); }
    /// Null at or past the count.
    PresetController* getPresetController(std::uint32_t position) const
    {
        return position < m_presetControllers.size() ? m_presetControllers[position] : nullptr;
    }
    PresetController* findPresetByLabel(const QString& label) const;
    const std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::RootOutput>>& getRootOutputs() const
    {
        return m_rootOutputs;
    }
    CompOutputNodeController* findOutputNodeController(const QString& identifier) const;
    CompInputNodeController* findInputNodeController(const QString& identifier) const;
    EntryInputController* getPrimaryInputController() const;
    Ptv::Core::UVTileCoordinate getUVTile() const;
    int getThumbnailMode() const { return m_thumbnailMode; }
    std::uint64_t getLastInvalidationId() const { return m_lastInvalidationId; }
    bool isEditable() const;
    QString getGraphUrl() const;
    /// Invalidates every node of the graph in one new pass.
    void invalidateAllNodes();
    /// Node controllers taken out of the graph and not yet deleted.
    std::size_t pendingDeletionCount() const { return m_pendingDeletion.size(); }

    boost::signals2::signal<void(const InvalidationContext&)> outputNodeInvalidated;
    boost::signals2::signal<void()> parametersChanged;
    boost::signals2::signal<void(TweakInputController*)> inputChanged;
    boost::signals2::signal<void(Index)> presetInserted;
    boost::signals2::signal<void(Index)> presetRemoved;
    boost::signals2::signal<void(Index, Index)> presetMoved;
    boost::signals2::signal<void(Index)> outputInserted;
    boost::signals2::signal<void(Index)> outputRemoved;
    boost::signals2::signal<void(Index, Index)> outputMoved;
    boost::signals2::signal<void()> outputsChanged;
    boost::signals2::signal<void(const QString&, const QVariant&)> optionChanged;
    boost::signals2::signal<void(EntryInputController*)> primaryInputChanged;
    boost::signals2::signal<void()> attributesChanged;
    boost::signals2::signal<void()> uvTileChanged;

private:
    NodeController* createNodeController(Ptv::MVXData::Content::CompNode* node, int position,
                                         std::vector<Ptv::MVXData::Content::CompNode*>& created);
    void releaseNodeController(int position);
    void syncNodeControllers(Ptv::Data::ModificationContext* context, const Ptv::Data::ChildChangeList* changes);
    void flushPendingDeletions();
    void onNodesChanged(const Ptv::Data::DataMessage& message);
    void onOutputsChanged(const Ptv::Data::DataMessage& message);
    void onPresetsChanged(const Ptv::Data::DataMessage& message);
    void onRootOutputsChanged(const Ptv::Data::DataMessage& message);
    void replayOutputs(const Ptv::Data::ChildChangeList* changes);
    void replayPresets(const Ptv::Data::ChildChangeList* changes);
    void replayRootOutputs(const Ptv::Data::ChildChangeList* changes);
    void onOptionChanged(const QString& name, const QVariant& value);
    void watchInput(std::uint32_t position);
    void onInputValueChanged(std::uint32_t uid);
    void loadThumbnailMode();
    bool isNodeListEmpty() const;
    template <typename T>
    T* findAddedNode(std::uint32_t uid) const;

    Ptv::Data::ListenerBridge<2, 24> m_nodesBridge;
    Ptv::Data::ListenerBridge<2, 2> m_primaryInputBridge;
    Ptv::Data::ListenerBridge<2, 152> m_outputsBridge;
    Ptv::Data::ListenerBridge<2, 152> m_rootOutputsBridge;
    Ptv::Data::ListenerBridge<5, 29> m_parametersBridge;
    Ptv::Data::ListenerBridge<5, 152> m_presetsBridge;
    Ptv::Data::ListenerBridge<5, 2> m_identifierBridge;
    Ptv::Data::ListenerBridge<5, 2> m_labelBridge;
    GraphBox m_graph;
    std::vector<PresetController*> m_presetControllers;
    std::vector<OutputController*> m_outputControllers;
    std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::RootOutput>> m_rootOutputs;
    QSharedPointer<InputsController> m_inputs;
    std::unique_ptr<OptionsController> m_options;
    std::unique_ptr<ParametersController> m_parameters;
    std::unique_ptr<AttributesController> m_attributes;
    int m_thumbnailMode = 0;
    Ptv::Core::UVTileCoordinate m_uvTile;
    std::uint64_t m_lastInvalidationId = 0;
    std::vector<NodeController*> m_pendingDeletion;
    std::shared_ptr<bool> m_alive;
};

} // namespace Ptv::MVXDataControl
