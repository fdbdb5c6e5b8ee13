/*
 * Checks the manager that keeps material instances by ID and writes each one as a material prim
 * under /root/material. The fixture gives the stage the default prim that this scope is placed
 * under, and the tests then add, replace, edit and remove instances. Values are read back from the
 * shader on the stage, not from the manager's records. Prim names are the ID plus a counter, so
 * the tests also fix which counter is reused and which prims stay untouched.
 */
#include "scene/sync/USDMaterialInstanceMgr.h"

#include "scene/sync/USDShaderInputs.h"
#include "scene/sync/USDTextureNetwork.h"
#include "scene/usd/USDMaterialCreation.h"
#include "scene/usdtools/CustomData.h"

#include "platform/usd/UsdGeomScope.h"

#include "scene/UsdFixtureBuilder.h"

#include <gtest/gtest.h>

#include <set>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

// Builds an instance with one input, whose value roughnessOf() can read back to tell materials
// apart.
USDMaterialInstance roughness(float value)
{
    USDMaterialInstance instance;
    ShaderInputValue input;
    input.value = VtValue(value);
    instance.inputs.addShaderInputValue("roughness", std::move(input));
    return instance;
}

// The members are built before SetUp() sets the default prim, so the manager has to look that prim
// up when an instance is added, not when it is constructed.
class USDMaterialInstanceMgrTest : public ::testing::Test
{
protected:
    void SetUp() override { stage->SetDefaultPrim(stage->DefinePrim(path("/root"))); }

    // Returns -1, a value no test writes, when the ID has no material. Otherwise the material must
    // have a surface shader with a roughness input, as both results are dereferenced.
    float roughnessOf(const std::string& id) const
    {
        const std::optional<UsdShadeMaterial> material = manager.findUSDShadeMaterial(id);
        if (!material)
            return -1;
        return getUSDShadeShaderInputValue(*findUSDSurfaceShader(*material), TfToken("roughness"))->Get<float>();
    }

    UsdStageRefPtr stage = UsdFixture::stage();
    // Must stay declared after stage, which it is built from: members are initialised in the order
    // of declaration.
    USDMaterialInstanceMgr manager{stage};
};

TEST_F(USDMaterialInstanceMgrTest, InstancesLiveUnderTheMaterialScope)
{
    manager.addUSDMaterialInstance("wood", roughness(0.25f));
    manager.addUSDMaterialInstance("metal", roughness(0.75f));
    const UsdPrim scope = stage->GetPrimAtPath(path("/root/material"));
    ASSERT_TRUE(scope.IsValid());
    EXPECT_EQ(scope.GetChildren().size(), 2u);
    EXPECT_EQ(manager.getUSDShadeMaterialPath("wood"), path("/root/material/wood_0"));
    EXPECT_EQ(manager.findMaterialIDForUSDShadeMaterialPath(path("/root/material/metal_0")), "metal");
    // A path the manager gave to no instance has no ID, even below its own scope.
    EXPECT_FALSE(manager.findMaterialIDForUSDShadeMaterialPath(path("/root/material/other")));
    EXPECT_EQ(roughnessOf("wood"), 0.25f);
    EXPECT_EQ(roughnessOf("metal"), 0.75f);

    std::set<std::string> ids;
    manager.forAllUSDMaterialInstances([&ids](const std::string& id, USDMaterialInstance&) {
        ids.insert(id);
        return true;
    });
    EXPECT_EQ(ids, (std::set<std::string>{"wood", "metal"}));

    EXPECT_FALSE(manager.removeUSDMaterialInstance("never"));
    EXPECT_TRUE(manager.removeUSDMaterialInstance("wood"));
    // One instance is left, so the scope stays. Removing the last one below takes the scope prim
    // with it.
    EXPECT_TRUE(stage->GetPrimAtPath(path("/root/material")).IsValid());
    EXPECT_FALSE(manager.findUSDShadeMaterial("wood"));
    EXPECT_TRUE(manager.getUSDShadeMaterialPath("wood").IsEmpty());
    EXPECT_TRUE(manager.removeUSDMaterialInstance("metal"));
    EXPECT_FALSE(stage->GetPrimAtPath(path("/root/material")).IsValid());
}

TEST_F(USDMaterialInstanceMgrTest, ReAddingAnIdReplacesItsMaterialInPlace)
{
    manager.addUSDMaterialInstance("wood", roughness(0.25f));
    manager.addUSDMaterialInstance("wood", roughness(0.5f));
    // The old prim must give up its name before the new path is chosen. Otherwise the material
    // would move to wood_1 and bindings to the old path would lose it.
    EXPECT_EQ(manager.getUSDShadeMaterialPath("wood"), path("/root/material/wood_0"));
    EXPECT_EQ(stage->GetPrimAtPath(path("/root/material")).GetChildren().size(), 1u);
    EXPECT_EQ(roughnessOf("wood"), 0.5f);
}

TEST_F(USDMaterialInstanceMgrTest, IdsOfOneNameKeepTheirOwnPrims)
{
    // "1x" is not an identifier: both IDs name the prim "_1x".
    manager.addUSDMaterialInstance("1x", roughness(0.25f));
    manager.addUSDMaterialInstance("_1x", roughness(0.75f));
    EXPECT_EQ(manager.getUSDShadeMaterialPath("1x"), path("/root/material/_1x_0"));
    EXPECT_EQ(manager.getUSDShadeMaterialPath("_1x"), path("/root/material/_1x_1"));
    EXPECT_EQ(roughnessOf("1x"), 0.25f);
    EXPECT_EQ(roughnessOf("_1x"), 0.75f);
    // The ID comes back as it was given. It cannot be derived from the prim name, which would read
    // the same for both IDs.
    EXPECT_EQ(manager.findMaterialIDForUSDShadeMaterialPath(path("/root/material/_1x_0")), "1x");
    EXPECT_TRUE(manager.removeUSDMaterialInstance("1x"));
    EXPECT_EQ(roughnessOf("_1x"), 0.75f);
}

TEST_F(USDMaterialInstanceMgrTest, PrimsTheManagerDidNotMakeAreLeftAlone)
{
    // A material of the same name under the scope, marked predefined by
    // someone else (a file can carry the flag).
    ASSERT_TRUE(UsdGeomScope::Define(stage, path("/root/material")));
    const UsdShadeMaterial foreign =
        createUSDShadeMaterial(stage, "wood", path("/root/material"), roughness(0.5f), true);
    // Makes sure the setup holds: the foreign prim has to sit on the counter the manager would
    // otherwise take first.
    ASSERT_EQ(foreign.GetPath(), path("/root/material/wood_0"));
    ASSERT_TRUE(Ptv::USDTools::isPredefined(foreign.GetPrim()));

    manager.addUSDMaterialInstance("wood", roughness(0.25f));
    // makeUniqueUSDPrimPath() by default treats a predefined prim as free and would return wood_0
    // here. The manager must count it as taken, or it would write over a material it does not own.
    EXPECT_EQ(manager.getUSDShadeMaterialPath("wood"), path("/root/material/wood_1"));
    EXPECT_EQ(roughnessOf("wood"), 0.25f);
    const UsdShadeShader foreignShader = *findUSDSurfaceShader(UsdShadeMaterial::Get(stage, foreign.GetPath()));
    EXPECT_EQ(getUSDShadeShaderInputValue(foreignShader, TfToken("roughness"))->Get<float>(), 0.5f);

    // Its own prim is still replaced in place.
    manager.addUSDMaterialInstance("wood", roughness(0.75f));
    EXPECT_EQ(manager.getUSDShadeMaterialPath("wood"), path("/root/material/wood_1"));
    EXPECT_EQ(roughnessOf("wood"), 0.75f);
    // The foreign wood_0 and the manager's wood_1; a leftover of the replacement would make three.
    EXPECT_EQ(stage->GetPrimAtPath(path("/root/material")).GetChildren().size(), 2u);
}

TEST_F(USDMaterialInstanceMgrTest, InputValuesAreWrittenOntoTheMaterial)
{
    manager.addUSDMaterialInstance("wood", roughness(0.25f));
    ShaderInputValue value;
    value.value = VtValue(0.125f);
    // Changes the material already on the stage, without the instance being added again.
    EXPECT_TRUE(manager.setUSDMaterialInstanceInputValue("wood", "roughness", value));
    EXPECT_EQ(roughnessOf("wood"), 0.125f);
    EXPECT_FALSE(manager.setUSDMaterialInstanceInputValue("unknown", "roughness", value));

    // A material whose surface shader is gone.
    stage->RemovePrim(path("/root/material/wood_0/SurfaceShader_OstrelStandardMaterial_4_0"));
    // The ID is still known here, so this false comes from the missing shader, unlike the one
    // above.
    EXPECT_FALSE(manager.setUSDMaterialInstanceInputValue("wood", "roughness", value));
}

TEST_F(USDMaterialInstanceMgrTest, NothingIsStoredWithoutAScope)
{
    UsdStageRefPtr bare = UsdFixture::stage();
    // Unlike the fixture's stage, this one is given no default prim.
    USDMaterialInstanceMgr withoutDefault(bare);
    withoutDefault.addUSDMaterialInstance("wood", roughness(0.25f));
    EXPECT_FALSE(withoutDefault.findUSDShadeMaterial("wood"));
    EXPECT_FALSE(withoutDefault.removeUSDMaterialInstance("wood"));

    // A prim of another type occupies the path of the scope. It is not accepted as the scope, and
    // the add stores nothing.
    stage->DefinePrim(path("/root/material"), TfToken("Xform"));
    manager.addUSDMaterialInstance("wood", roughness(0.25f));
    EXPECT_FALSE(manager.findUSDShadeMaterial("wood"));
    int count = 0;
    // The lookup above could also fail for a record that has no prim; a count of 0 shows that no
    // record was kept at all.
    manager.forAllUSDMaterialInstances([&count](const std::string&, USDMaterialInstance&) { return ++count > 0; });
    EXPECT_EQ(count, 0);
}

} // namespace
