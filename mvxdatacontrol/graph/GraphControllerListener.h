#pragma once

#include <memory>

#include "data/ListenerBase.h"

namespace Ptv::MVXDataControl {

class GraphController;
class GraphProfilingData;

/// The listener a graph data object carries: it owns the graph's
/// controller, which it builds when it is created, and (for a compositing
/// graph) the graph's profiling data, and deletes both with itself (the
/// graph owns the listener).
class GraphControllerListener : public Ptv::Data::ListenerBase
{
public:
    explicit GraphControllerListener(std::unique_ptr<GraphController> controller,
                                     std::unique_ptr<GraphProfilingData> profilingData = {});
    ~GraphControllerListener() override;

    bool isOwnedByObject() const override { return true; }
    Ptv::Data::ListenerPriority priority() const override { return 0; }
    std::int32_t interest() const override { return 0; }
    void notify(const Ptv::Data::DataMessage&) override {}

    GraphController* getController() const { return m_controller.get(); }
    GraphProfilingData* getProfilingData() const { return m_profilingData.get(); }

private:
    std::unique_ptr<GraphController> m_controller;
    std::unique_ptr<GraphProfilingData> m_profilingData;
};

} // namespace Ptv::MVXDataControl
