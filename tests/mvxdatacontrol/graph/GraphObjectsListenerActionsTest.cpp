// The emitters a view makes over one object of a compositing graph (a GUI
// object's controller, a node's visible connections, the forwarder of a
// node's output, the listeners of a node's parameter list and of its
// connection list) under every listener action of EmitterRowSlotEdits.h:
// dropping the emitter, adding and removing listeners, revoking itself, the
// same edit again, throwing, waiting for another thread. Each case loads
// the graph of the graph fixture afresh.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "data/AttachedListener.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Node.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/ConnectionsListener.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/OutputForwarder.h"
#include "mvxdatacontrol/graph/VisibleConnectionsController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersListener.h"
#include "mvxdatacontrol/resources/GuiObjectController.h"
#include "support/EmitterRowSlotEdits.h"

using namespace Ptv::MVXDataControl;

namespace {

/// The graph fixture as a plain object, for a point that owns it.
class LoadedGraph : public GraphTest::GraphFixture
{
public:
    LoadedGraph() { load(); }
    void TestBody() override {}

    OutputConnectorController* outputOf(std::uint32_t uid) const
    {
        return nodeController(uid)->getOutputConnectorControllers().value(0);
    }
    InputConnectorController* inputOf(std::uint32_t uid, const std::string& identifier) const
    {
        return nodeController(uid)->getInputConnectorController(identifier);
    }
};

/// A Qt signal of an emitter made over the loaded graph; the steps get the
/// graph and the number of the call.
template <typename Emitter>
class GraphObjectPoint : public TestSupport::EmitterPoint
{
public:
    using Step = std::function<void(LoadedGraph&, int)>;

    template <typename Make, typename Signal>
    GraphObjectPoint(Make make, Signal signal, Step reach)
        : m_graph(std::make_unique<LoadedGraph>())
        , m_reach(std::move(reach))
    {
        m_emitter = make(*m_graph);
        m_connect = [this, signal](std::function<void()> heard) {
            return QObject::connect(m_emitter.get(), signal, m_emitter.get(), [heard] { heard(); },
                                    Qt::DirectConnection);
        };
        drop = [this] { m_emitter.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QMetaObject::Connection connection = m_connect(std::move(heard));
        return [connection] { QObject::disconnect(connection); };
    }
    void reach() override { m_reach(*m_graph, ++m_calls); }

private:
    std::unique_ptr<LoadedGraph> m_graph;
    std::unique_ptr<Emitter> m_emitter;
    Step m_reach;
    std::function<QMetaObject::Connection(std::function<void()>)> m_connect;
    int m_calls = 0;
};

template <typename Emitter, typename Make, typename Signal>
TestSupport::EmitterRow graphObjectRow(const char* name, Make make, Signal signal,
                                       typename GraphObjectPoint<Emitter>::Step reach)
{
    return {name, [make, signal, reach] { return std::make_unique<GraphObjectPoint<Emitter>>(make, signal, reach); }};
}

std::unique_ptr<GuiObjectController> firstGuiObject(LoadedGraph& graph)
{
    auto* object = static_cast<Ptv::MVXData::Content::GUIObject*>(*graph.graph->guiObjects.begin());
    return std::make_unique<GuiObjectController>(GuiObjectController::GuiObjectBox(object));
}

std::unique_ptr<VisibleConnectionsController> maskConnections(LoadedGraph& graph)
{
    return std::make_unique<VisibleConnectionsController>(graph.node(55));
}

std::unique_ptr<DisableNodeHelper::OutputForwarder> blendOutput(LoadedGraph& graph)
{
    (void)graph.controller();
    return std::make_unique<DisableNodeHelper::OutputForwarder>(
        DisableNodeHelper::OutputForwarder::NodeBox(graph.node(50)), 60);
}

/// Disables the blend node 50 (its output passing its destination on), or
/// enables it again when it is disabled (a rollback may have enabled it).
void toggleBlend(LoadedGraph& graph, int)
{
    const bool disable = graph.node(50)->disabled.value() != 1;
    GraphEdits::run(
        [&graph, disable](Ptv::Data::ModificationContext& context) {
            if (disable)
                DisableNodeHelper::disableNode(context, *graph.node(50), {{"destination", 60}});
            else
                DisableNodeHelper::enableNode(context, *graph.node(50));
            return true;
        },
        QStringLiteral("Toggle"));
}

/// Feeds the output node 55 from another node in each call.
void feedMask(LoadedGraph& graph, int call)
{
    static const std::uint32_t sources[] = {52, 50, 54};
    GraphController::createLink(graph.outputOf(sources[call % 3]), graph.inputOf(55, "inputNodeOutput"));
}

/// The parameter list of the blend node 50 and its listener (owned by the
/// list, so that no listener ends it): a new parameter object of the
/// opacity (removed again first) is the insertion each call announces.
class ParameterInsertionPoint : public TestSupport::EmitterPoint
{
public:
    ParameterInsertionPoint()
    {
        m_listener = ParametersListener::getOrCreate(opacity()->getParameterList().get());
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        boost::signals2::connection connection = m_listener->parameterInserted.connect(
            [heard](ParametersListener::ParameterBox&, const std::string&) { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override
    {
        opacity()->resetToDefault();
        opacity()->switchToConstantValue(Ptv::Data::Vec<float, 1>(0.05f * float(++m_calls)));
    }

private:
    ParameterController* opacity() const
    {
        return dynamic_cast<CompNodeController*>(m_graph.nodeController(50))->getParameterController("opacitymult");
    }

    LoadedGraph m_graph;
    ParametersListener* m_listener = nullptr;
    int m_calls = 0;
};

/// The listener of the connection list of the output node 55 (owned by the
/// list): a link made into the unfed node (unlinked again first) is the
/// connection each call announces.
class ConnectionInsertionPoint : public TestSupport::EmitterPoint
{
public:
    ConnectionInsertionPoint()
    {
        // The graph's controller watches the lists through their listeners.
        (void)m_graph.controller();
        m_listener = Ptv::Data::findAttachedListener<ConnectionsListener>(&m_graph.node(55)->connections);
        EXPECT_NE(m_listener, nullptr);
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        boost::signals2::connection connection = m_listener->connectionAdded.connect(
            [heard](Ptv::Data::ModificationContext&, std::uint32_t) { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override
    {
        InputConnectorController* mask = m_graph.inputOf(55, "inputNodeOutput");
        if (!mask->getConnections().isEmpty())
            GraphController::removeLink(mask->getConnections().value(0), mask);
        feedMask(m_graph, ++m_calls);
    }

private:
    LoadedGraph m_graph;
    ConnectionsListener* m_listener = nullptr;
    int m_calls = 0;
};

const std::vector<TestSupport::EmitterRow>& graphObjectRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        graphObjectRow<GuiObjectController>("GuiObjectController dataChanged", firstGuiObject,
                                            &GuiObjectController::dataChanged, [](LoadedGraph& graph, int call) {
                                                auto* object = static_cast<Ptv::MVXData::Content::GUIObject*>(
                                                    *graph.graph->guiObjects.begin());
                                                GuiObjectController(GuiObjectController::GuiObjectBox(object))
                                                    .setTitle(QStringLiteral("Title %1").arg(call));
                                            }),
        graphObjectRow<VisibleConnectionsController>("VisibleConnectionsController connectionAddedSignal",
                                                     maskConnections,
                                                     &VisibleConnectionsController::connectionAddedSignal, feedMask),
        graphObjectRow<VisibleConnectionsController>("VisibleConnectionsController connectionsChangedSignal",
                                                     maskConnections,
                                                     &VisibleConnectionsController::connectionsChangedSignal, feedMask),
        graphObjectRow<DisableNodeHelper::OutputForwarder>(
            "OutputForwarder forwardedOutputChanged", blendOutput,
            &DisableNodeHelper::OutputForwarder::forwardedOutputChanged, toggleBlend),
        {"ConnectionsListener connectionAdded", [] { return std::make_unique<ConnectionInsertionPoint>(); }},
        {"ParametersListener parameterInserted", [] { return std::make_unique<ParameterInsertionPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(GraphObjectsListenerActionsTest, graphObjectRows);
