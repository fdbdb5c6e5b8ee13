#pragma once

#include <memory>

#include "data/ListenerBase.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {

class GraphController;

/// The listener a graph data object carries: it owns the graph's
/// controller, which it builds when it is created, and deletes it with
/// itself (the graph owns the listener).
class GraphControllerListener : public Ptv::Data::ListenerBase
{
public:
    explicit GraphControllerListener(std::unique_ptr<GraphController> controller);
    ~GraphControllerListener() override;

    bool isOwnedByObject() const override { return true; }
    Ptv::Data::ListenerPriority priority() const override { return 0; }
    std::int32_t interest() const override { return 0; }
    void notify(const Ptv::Data::DataMessage&) override {}

    GraphController* getController() const { return m_controller.get(); }

    /// The listener the graph carries; when it has none, a new one with the
    /// controller of the graph's kind (compositing graph, function graph)
    /// is attached. Null for null and for an object of no known graph kind.
    static GraphControllerListener* getOrCreate(Ptv::Data::BaseObject* graph);

private:
    std::unique_ptr<GraphController> m_controller;
};

} // namespace Ptv::MVXDataControl
