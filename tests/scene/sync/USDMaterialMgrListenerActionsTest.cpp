// The material registry's asset path announcements against every listener
// action (EmitterRowSlotEdits.h): a path set, and one removed, on a
// registry of a stage of its own. A listener may destroy the registry (no
// later listener is called); its exception reaches the caller that set or
// removed the path.
#include "scene/sync/USDMaterialMgr.h"

#include "scene/UsdFixtureBuilder.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;

namespace {

/// The stage a registry reads.
struct StageWorld
{
    UsdStageRefPtr stage = UsdFixture::stage();
};

using Point = TestSupport::OwnedSignalPoint<StageWorld, USDMaterialMgr>;

std::unique_ptr<USDMaterialMgr> registryOf(StageWorld& world)
{
    return std::make_unique<USDMaterialMgr>(world.stage);
}

boost::signals2::connection onAssetPath(USDMaterialMgr& manager, std::function<void()> heard)
{
    return manager.assetPathChanged.connect([heard](const std::string&) { heard(); });
}

SdfAssetPath texture(int n)
{
    const std::string name = "tex" + std::to_string(n) + ".png";
    return SdfAssetPath(name, "/r/" + name);
}

const std::vector<TestSupport::EmitterRow>& materialMgrRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        TestSupport::ownedSignalRow<StageWorld, USDMaterialMgr>(
            "USDMaterialMgr asset path set", [] { return std::make_unique<StageWorld>(); }, registryOf, onAssetPath,
            [](StageWorld&, USDMaterialMgr& manager, int n) { manager.setAssetPath("dome", texture(n)); }),
        // The registry holds paths of the IDs "p1".."p9" before any
        // listener comes; each call removes one.
        TestSupport::ownedSignalRow<StageWorld, USDMaterialMgr>(
            "USDMaterialMgr asset path removed", [] { return std::make_unique<StageWorld>(); },
            [](StageWorld& world) {
                std::unique_ptr<USDMaterialMgr> manager = registryOf(world);
                for (int n = 1; n < 10; ++n)
                    manager->setAssetPath("p" + std::to_string(n), texture(n));
                return manager;
            },
            onAssetPath,
            [](StageWorld&, USDMaterialMgr& manager, int n) {
                EXPECT_TRUE(manager.removeAssetPath("p" + std::to_string(n)));
            }),
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(USDMaterialMgrListenerActionsTest, materialMgrRows);
