// The renderer layer's Qt signals against every listener action
// (EmitterRowSlotEdits.h), each row on a started renderer over the SDK
// stand-in: a material instance proxy re-pointed (MaterialInstanceProxy), a
// rendering configuration's settings (RenderingConfigurationMgr) and the
// cluster manager's connection and reservation (ClusterMgr, relaying its
// ClusterMgrData, also the notifications its SDK sends on its own thread).
// A listener's exception reaches the call that announced.
// The cluster manager is the context's: a listener cannot end it, so its
// rows have no drop.
#include "../MDLFixtures.h"

#include "iray/materials/MaterialDefinition.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/runtime/ClusterMgr.h"
#include "iray/runtime/RenderingConfigurationMgr.h"

#include "support/HeldEmitterSlotEdits.h"

#include <QCoreApplication>

using namespace Ptv::IRay;

namespace IRayEmitterRows {

const char* const ProxyModule = R"(mdl 1.7;
export material m(float r = 0.5) = material();
)";

/// A started renderer with the module "::rows" imported and a cluster
/// manager of four nodes the user "bob" may connect to.
struct World : RendererTest::MDLFixture
{
    World()
    {
        SetUp();
        EXPECT_TRUE(importModule("rows.mdl", ProxyModule));
        EXPECT_TRUE(control()->configure_cluster_manager("manager7:8080", "bob", "pw2"));
        EXPECT_TRUE(control()->add_software_package("render-package"));
        for (const char* name : {"n1", "n2", "n3", "n4"})
            EXPECT_TRUE(control()->add_cluster_node(name, "node7:8080", nullptr));
        cluster().setPollingPause([this](std::chrono::milliseconds) { control()->wait_for_threads(); });
        cluster().setServerAddress("manager7:8080");
        cluster().setCredentials("bob", "pw2");
    }
    ~World() override
    {
        if (const auto manager = context().getClusterMgr().lock())
            manager->disconnect();
        TearDown();
    }
    void TestBody() override {}

    ClusterMgr& cluster() const { return *context().getClusterMgr().lock(); }
    /// Lets the stand-in's threads finish and delivers what they queued.
    void settle() const
    {
        control()->wait_for_threads();
        QCoreApplication::sendPostedEvents();
    }
    MaterialInstance::SPtr instance(int n) const
    {
        return std::make_shared<MaterialInstance>(
            &context(), "row_" + std::to_string(n),
            context().getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::rows::m(float)"));
    }
    using RendererFixture::context;
    using RendererFixture::control;
};

template <typename Emitter>
using Point = TestSupport::HeldSignalPoint<World, Emitter>;

template <typename Emitter, typename Signal>
TestSupport::EmitterRow row(const char* name, Signal signal, typename Point<Emitter>::Steps steps)
{
    return TestSupport::heldSignalRow<World, Emitter>(name, signal, std::move(steps));
}

Point<ClusterMgr>::Held contextsCluster(World& world)
{
    return {&world.cluster(), {}, {}};
}

/// The context's cluster manager connected (and, when `reserved`, with a
/// cluster of one node), with what that announced delivered.
std::function<Point<ClusterMgr>::Held(World&)> connectedCluster(bool reserved)
{
    return [reserved](World& world) {
        EXPECT_EQ(world.cluster().connect(), 0);
        if (reserved) {
            EXPECT_EQ(world.cluster().reserveCluster(1, nullptr), 0);
        }
        world.settle();
        return contextsCluster(world);
    };
}

/// What another thread reads of the cluster manager while a listener waits
/// for it: no listener is called under the manager's mutex.
void readCluster(World&, ClusterMgr& cluster)
{
    EXPECT_EQ(cluster.getServerAddress(), "manager7:8080");
    EXPECT_TRUE(cluster.getRemoteConnection());
    cluster.isConnected();
}

/// A row of a notification the cluster manager's SDK sends on its own
/// thread (`slot` of the stand-in's notification callback), relayed to the
/// manager's thread and heard through `signal` there; a listener's
/// exception comes out of the delivery of the posted relay. A notification
/// that ends the connection (application_disconnected) is heard again
/// after a new connection.
template <typename Signal>
TestSupport::EmitterRow notificationRow(const char* name, Signal signal, int slot, bool reserved)
{
    auto steps = Point<ClusterMgr>::Steps(connectedCluster(reserved), [slot](World& world, ClusterMgr&, int) {
        EXPECT_TRUE(world.control()->send_cluster_notification(slot, false));
        world.settle();
    });
    if (slot == 5)
        steps.then([](World& world, ClusterMgr& cluster, int) {
            EXPECT_EQ(cluster.connect(), 0);
            world.settle();
        });
    return row<ClusterMgr>(name, signal, steps.meanwhile(readCluster).undroppable());
}

/// A row of a setter of the rendering configuration (the call number
/// gives a new value each time), heard through its one signal.
TestSupport::EmitterRow configurationRow(const char* name, void (*set)(RenderingConfigurationMgr&, int))
{
    return row<RenderingConfigurationMgr>(
        name, &RenderingConfigurationMgr::signalParameterChanged,
        Point<RenderingConfigurationMgr>::Steps(
            [](World& world) {
                return TestSupport::heldBy<World>(std::make_shared<RenderingConfigurationMgr>(&world.context()));
            },
            [set](World&, RenderingConfigurationMgr& configuration, int n) { set(configuration, n); }));
}

const std::vector<TestSupport::EmitterRow>& irayEmitterRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        row<MaterialInstanceProxy>(
            "MaterialInstanceProxy instance changed", &MaterialInstanceProxy::signalMaterialInstanceChanged,
            Point<MaterialInstanceProxy>::Steps(
                [](World&) { return TestSupport::heldBy<World>(std::make_shared<MaterialInstanceProxy>(nullptr)); },
                [](World& world, MaterialInstanceProxy& proxy, int n) {
                    proxy.setMaterialInstance(world.instance(n));
                })),
        configurationRow("RenderingConfigurationMgr parameter changed",
                         [](RenderingConfigurationMgr& configuration, int n) {
                             configuration.setFractionValue(float(n) / 100.0f);
                         }),
        configurationRow("RenderingConfigurationMgr render mode",
                         [](RenderingConfigurationMgr& configuration, int n) { configuration.setRenderMode(n); }),
        configurationRow("RenderingConfigurationMgr scheduler mode",
                         [](RenderingConfigurationMgr& configuration, int) {
                             configuration.setSchedulerMode(configuration.getSchedulerMode() == Ptv::IRay::Batch
                                                                ? Ptv::IRay::Interactive
                                                                : Ptv::IRay::Batch);
                         }),
        configurationRow("RenderingConfigurationMgr switch value",
                         [](RenderingConfigurationMgr& configuration, int n) { configuration.setSwitchValue(n % 2 == 0); }),
        row<ClusterMgr>("ClusterMgr connection changed", &ClusterMgr::signalConnectionChanged,
                        Point<ClusterMgr>::Steps(contextsCluster, [](World& world, ClusterMgr& cluster, int) {
                            EXPECT_EQ(cluster.connect(), 0);
                            world.settle();
                        }).undroppable()),
        row<ClusterMgr>("ClusterMgr reserved nodes changed", &ClusterMgr::signalReservedNodesChanged,
                        Point<ClusterMgr>::Steps(contextsCluster, [](World& world, ClusterMgr& cluster, int) {
                            if (!cluster.isConnected()) {
                                EXPECT_EQ(cluster.connect(), 0);
                            }
                            if (cluster.releaseCluster() != 0) {
                                EXPECT_EQ(cluster.reserveCluster(1, nullptr), 0);
                            }
                            world.settle();
                        }).undroppable()),
        notificationRow("ClusterMgrData cluster changed notification", &ClusterMgr::signalClusterChanged, 6, false),
        notificationRow("ClusterMgrData application disconnected notification", &ClusterMgr::signalClusterChanged, 5,
                        false),
        notificationRow("ClusterMgrData cluster reserved notification", &ClusterMgr::signalClusterChanged, 7, true),
        notificationRow("ClusterMgrData bridge configured at the hold's end",
                        &ClusterMgr::signalRemoteConnectionChanged, 7, true),
        // Told at the end of the setter's hold, which contains a listener's
        // exception (it logs it).
        row<ClusterMgr>("ClusterMgrData remote connection set",
                        &ClusterMgr::signalRemoteConnectionChanged,
                        Point<ClusterMgr>::Steps(contextsCluster,
                                                 [](World&, ClusterMgr& cluster, int) {
                                                     cluster.setRemoteConnection(std::make_shared<RemoteConnection>());
                                                 })
                            .meanwhile(readCluster)
                            .containsExceptions()
                            .undroppable()),
    };
    return rows;
}

} // namespace IRayEmitterRows

using IRayEmitterRows::irayEmitterRows;

KESTRUNE_LISTENER_ACTION_TABLE(IRayEmittersListenerActionsTest, irayEmitterRows);
