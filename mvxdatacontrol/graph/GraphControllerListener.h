#pragma once

#include <memory>

#include "data/DataPointerBox.h"
#include "data/ListenerSimple.h"

namespace Ptv::MVXDataControl {

class GraphController;
class GraphProfilingData;

/// The listener a graph data object carries so that its controller exists
/// exactly as long as the graph: built on the graph, it builds the
/// controller that fits the graph's class (none for an object of another
/// class) and, for a compositing graph, the graph's profiling data; it owns
/// both and is itself owned and deleted by the graph. The from-graph-box
/// lookups of the graph controllers go through it, so that a graph's
/// controller is built the first time anybody asks for it.
class GraphControllerListener : public Ptv::Data::ListenerSimple<7, 4>
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    explicit GraphControllerListener(const ObjectBox& graph);
    ~GraphControllerListener() override;
    GraphControllerListener(const GraphControllerListener&) = delete;
    GraphControllerListener& operator=(const GraphControllerListener&) = delete;

    bool isOwnedByObject() const override { return true; }
    /// The graph's deletion needs nothing: the graph deletes the listener.
    void onDataMessage(const Ptv::Data::DataMessage&) override {}

    GraphController* getController() const { return m_controller.get(); }
    GraphProfilingData* getProfilingData() const { return m_profilingData.get(); }
    const ObjectBox& getGraph() const { return m_graph; }

    /// The graph's listener (the first one of its listener table), built and
    /// registered when it has none; null for an empty box or a graph that is
    /// not attached to the packages-list root.
    static GraphControllerListener* getOrCreate(const ObjectBox& graph);
    /// The same without the attachment test (the from-graph-box lookups):
    /// null only for an empty box.
    static GraphControllerListener* findOrAttach(const ObjectBox& graph);
    /// The graph's controller when it is a T (built on first use); null when
    /// the graph's controller is of another class or there is none.
    template <typename T>
    static T* controllerOf(const ObjectBox& graph)
    {
        GraphControllerListener* listener = findOrAttach(graph);
        return listener ? dynamic_cast<T*>(listener->getController()) : nullptr;
    }

private:
    ObjectBox m_graph;
    std::unique_ptr<GraphController> m_controller;
    std::unique_ptr<GraphProfilingData> m_profilingData;
};

} // namespace Ptv::MVXDataControl
