#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QList>

#include "data/ChildChangeSequence.h"
#include "data/DataPointerBox.h"
#include "mvxdatacontrol/graph/GraphController.h"

namespace Ptv::Data {
class ChildChangeList;
}

namespace Ptv::MVXData::Content {
class FxMapGraph;
}

namespace Ptv::MVXDataControl {

class FxMapDataController;
class FxMapNodeController;

/// Controller of one FX-map graph: one node controller per FX-map node and
/// one data controller per data record, kept in step with the graph's
/// lists (insertions, removals and moves) by replaying the change lists of
/// their data messages; the undoable removal of nodes ("Remove Node") and
/// the choice of the root node ("Set Node as Root"). Built and owned by the
/// graph's `GraphControllerListener`.
class FxMapGraphController : public GraphController
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FxMapGraph>;

    explicit FxMapGraphController(const GraphBox& graph);
    ~FxMapGraphController() override;

    /// The graph's controller, created on first use; null for no graph or
    /// when the graph's controller is of another kind.
    static FxMapGraphController* fromGraphBox(const GraphBox& graph);

    /// Removes the node with its data record (unless another node uses it),
    /// the connections reading from it, the GUI objects pinned to it and
    /// the root mark, as one undoable edit. With `bridge` the inputs it fed
    /// are first linked to what fed its first input.
    void removeNode(NodeController* node, bool bridge) override;
    /// The same for several nodes of the graph in one undoable edit ("Remove
    /// Nodes"); the graph is indexed once for all of them.
    void removeNodes(const std::vector<NodeController*>& nodes, bool bridge);
    /// Makes the node the root ("Set Node as Root"); null clears the root.
    /// Nothing when it is the root already.
    void setRootNode(FxMapNodeController* node);

    /// The data controllers, each at the place its record had when it was
    /// made (moves of the records do not reorder the list).
    const QList<FxMapDataController*>& getDataControllers() const { return m_dataControllers; }
    /// The first data controller of the list whose record has the uid.
    FxMapDataController* getDataController(std::uint32_t dataUid) const;
    /// The data controller of the node's data record; null for null.
    FxMapDataController* getDataController(const FxMapNodeController* node) const;
    /// The controller of the graph's root node; null without root or for a
    /// graph outside the live data tree.
    FxMapNodeController* getRootNodeController() const;
    const GraphBox& getGraph() const { return m_graph; }

    /// A data controller was inserted at the position.
    Ptv::Core::LazySignal<void(unsigned int)> dataControllerInserted;
    /// The data controller that stood at the position was removed.
    Ptv::Core::LazySignal<void(unsigned int)> dataControllerRemoved;
    /// Something of the graph changed: a node was invalidated, a data record
    /// changed or the root changed.
    Ptv::Core::LazySignal<void()> changed;

private:
    struct Impl;

    void replayDatas(const Ptv::Data::ChildChangeList* changes);
    void replayNodes(Ptv::Data::ModificationContext* context, const Ptv::Data::ChildChangeList* changes);
    Ptv::Data::ChildChangeSequence::Steps dataSteps();
    Ptv::Data::ChildChangeSequence::Steps nodeSteps();
    /// Removal of the controllers of records or nodes at the mirror
    /// positions (increasing) in one pass; false, doing nothing, when the
    /// lists do not allow it (the step by step replay runs then).
    bool removeDataControllers(const std::vector<std::size_t>& positions);
    bool removeNodeControllers(const std::vector<std::size_t>& positions);
    void runRemoval(const std::vector<NodeController*>& nodes, bool bridge, const QString& undoText);

    GraphBox m_graph;
    QList<FxMapDataController*> m_dataControllers;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
