/*
 * Checks how stages are created and how their stage-wide settings are read, written and copied: up
 * axis, units, time range, default prim and render resolution. Many results are read back through
 * plain USD calls, which ties the tests to what is really authored. Render settings consist of two
 * parts that have to agree, a prim holding the resolution and a stage metadatum naming that prim.
 * Getters answer missing or unusable settings with an empty or undefined result, while the
 * get-or-create function repairs them.
 */
#include "scene/sync/USDStageSettings.h"

#include "../SceneLogRecorder.h"
#include "scene/sync/USDTextureNetwork.h"
#include "scene/usdtools/CustomData.h"

#include "platform/usd/GfMatrix.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdRenderTokens.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Ptv::SceneGraph;
using namespace Ptv::Usd;

TEST(USDStageSettings, TheDefaultStage)
{
    const UsdStageRefPtr stage = createDefaultUSDStage();
    EXPECT_EQ(UsdGeomGetStageUpAxis(stage), TfToken("Y"));
    EXPECT_TRUE(UsdGeomStageHasAuthoredMetersPerUnit(stage));
    EXPECT_EQ(UsdGeomGetStageMetersPerUnit(stage), 1.0);
    EXPECT_EQ(stage->GetDefaultPrim().GetPath(), SdfPath("/root"));
    EXPECT_EQ(stage->GetDefaultPrim().GetTypeName(), TfToken("Xform"));
    const std::vector<UsdGeomXformOp> ops = UsdGeomXformable(stage->GetDefaultPrim()).GetOrderedXformOps();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops.front().GetOpType(), UsdGeomXformOp::TypeTransform);
    // Starts as a zero matrix, so that a Get that wrote nothing could not pass for the identity
    // expected below.
    GfMatrix4d matrix(0.0);
    ASSERT_TRUE(ops.front().Get(&matrix));
    EXPECT_EQ(matrix, GfMatrix4d(1.0));
    EXPECT_EQ(getUSDStageRootPrimPath(), SdfPath("/root"));
    EXPECT_EQ(getUSDStageDefaultMetersPerUnit(), 1.0);

    // Passing false leaves out the root prim itself, not just the default prim setting. The unit
    // is authored either way.
    const UsdStageRefPtr bare = createUSDStage(0.01, false);
    EXPECT_FALSE(bare->HasDefaultPrim());
    EXPECT_TRUE(bare->GetPseudoRoot().GetChildrenNames().empty());
    EXPECT_EQ(UsdGeomGetStageMetersPerUnit(bare), 0.01);
    // 0.01 is also the value USD falls back to, so reading it does not yet show that it was
    // written; this check does.
    EXPECT_TRUE(UsdGeomStageHasAuthoredMetersPerUnit(bare));
}

TEST(USDStageSettings, MeshStages)
{
    int filled = 0;
    const auto fill = [&filled](UsdGeomMesh& mesh) {
        ++filled;
        mesh.CreateFaceVertexCountsAttr().Set(VtArray<int>{3});
    };
    // An empty material name means no material: the mesh is then the sole child of /root and has
    // no binding.
    const UsdStageRefPtr plain = createUSDMeshStage(0.01, fill, "box", "Box", "", "");
    EXPECT_EQ(filled, 1);
    const UsdPrim mesh = plain->GetPrimAtPath(SdfPath("/root/box"));
    ASSERT_TRUE(mesh.IsA<UsdGeomMesh>());
    EXPECT_EQ(mesh.GetDisplayName(), "Box");
    EXPECT_EQ(plain->GetDefaultPrim().GetPath(), SdfPath("/root"));
    EXPECT_EQ(UsdGeomGetStageMetersPerUnit(plain), 0.01);
    EXPECT_EQ(plain->GetDefaultPrim().GetChildrenNames(), TfTokenVector{TfToken("box")}) << "no material";
    EXPECT_FALSE(UsdShadeMaterialBindingAPI(mesh).ComputeBoundMaterial());

    const UsdStageRefPtr bound = createUSDMeshStage(1.0, fill, "ball", "", "default", "Default");
    const UsdShadeMaterial material = UsdShadeMaterialBindingAPI(bound->GetPrimAtPath(SdfPath("/root/ball")))
                                          .ComputeBoundMaterial(UsdShadeTokens->allPurpose);
    ASSERT_TRUE(material);
    EXPECT_EQ(material.GetPrim().GetPath(), SdfPath("/root/default"));
    EXPECT_EQ(material.GetPrim().GetDisplayName(), "Default");
    const std::optional<UsdShadeShader> shader = findUSDSurfaceShader(material);
    ASSERT_TRUE(shader) << "the material comes with its surface shader";
    EXPECT_EQ(shader->GetPath(), SdfPath("/root/default/SurfaceShader_OstrelStandardMaterial_4_0"));
    EXPECT_FALSE(Ptv::USDTools::isPredefined(material.GetPrim())) << "the name is not made unique";
    const UsdRelationship binding =
        UsdShadeMaterialBindingAPI(bound->GetPrimAtPath(SdfPath("/root/ball"))).GetDirectBindingRel();
    // This is USD's default strength: a binding authored further down the hierarchy still wins
    // over this one.
    EXPECT_EQ(UsdShadeMaterialBindingAPI::GetMaterialBindingStrength(binding), UsdShadeTokens->weakerThanDescendants);

    // The callback is not optional. Calling an empty std::function throws, and the exception
    // reaches the caller.
    EXPECT_THROW(createUSDMeshStage(1.0, std::function<void(UsdGeomMesh&)>(), "m", "", "mat", ""),
                 std::bad_function_call);
}

TEST(USDStageSettings, CopiedMetadata)
{
    SceneLogRecorder log("SceneGraph");
    const UsdStageRefPtr source = UsdStage::CreateInMemory();
    const UsdStageRefPtr target = createDefaultUSDStage();
    // The target gets values that the source lacks, so the copy has something to clear: what is
    // unauthored in the source has to end up unauthored here, and 3 and 9 must not survive.
    target->GetRootLayer()->SetStartTimeCode(3);
    target->GetRootLayer()->SetEndTimeCode(9);
    target->GetRootLayer()->SetFramesPerSecond(30);
    target->GetRootLayer()->SetTimeCodesPerSecond(30);

    copyUSDStageMetadata(source, target);
    EXPECT_EQ(log.lines(), QStringList{"1 The 'metersPerUnit' metadata is not defined on the UsdStage which can result "
                                       "in an invalid rendering. Using 0.01 by default."});
    // The target had 1.0 authored by createDefaultUSDStage. A source without a unit still
    // overwrites it with the fallback, so the old value is not kept.
    EXPECT_EQ(UsdGeomGetStageMetersPerUnit(target), 0.01);
    const SdfLayerHandle layer = target->GetRootLayer();
    EXPECT_FALSE(layer->HasStartTimeCode());
    EXPECT_FALSE(layer->HasEndTimeCode());
    EXPECT_FALSE(layer->HasFramesPerSecond());
    EXPECT_FALSE(layer->HasTimeCodesPerSecond());

    // Emptied so that the next check sees just what the second copy logs, which is nothing once
    // the unit is authored.
    log.clear();
    UsdGeomSetStageMetersPerUnit(source, 0.0254);
    source->SetStartTimeCode(1);
    source->SetEndTimeCode(48);
    // The two rates differ, 25 and 50, so a copy that mixed them up would show.
    source->SetFramesPerSecond(25);
    source->SetTimeCodesPerSecond(50);
    copyUSDStageMetadata(source, target);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(UsdGeomGetStageMetersPerUnit(target), 0.0254);
    EXPECT_EQ(layer->GetStartTimeCode(), 1);
    EXPECT_EQ(layer->GetEndTimeCode(), 48);
    EXPECT_EQ(layer->GetFramesPerSecond(), 25);
    EXPECT_EQ(layer->GetTimeCodesPerSecond(), 50);

    // A null stage on either side turns the copy into a no-op, and the unit keeps its 0.0254.
    copyUSDStageMetadata(nullptr, target);
    copyUSDStageMetadata(source, nullptr);
    EXPECT_EQ(UsdGeomGetStageMetersPerUnit(target), 0.0254);
}

TEST(USDStageSettings, UpAxesAndUnits)
{
    const UsdStageRefPtr yUp = createDefaultUSDStage();
    const UsdStageRefPtr yUpBare = createUSDStage(1.0, false);
    const UsdStageRefPtr zUp = createDefaultUSDStage();
    UsdGeomSetStageUpAxis(zUp, UsdGeomTokens->z);
    const struct
    {
        UsdStageRefPtr stage;
        // For a valid stage the last two columns are opposites. yUpBare fails for want of a
        // default prim and zUp because of its axis, so lacking either part is enough.
        bool y, z, yWithDefault, notYWithDefault;
    } cases[] = {
        {yUp, true, false, true, false},
        {yUpBare, true, false, false, true},
        {zUp, false, true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isUSDStageYUp(c.stage), c.y);
        EXPECT_EQ(isUSDStageZUp(c.stage), c.z);
        EXPECT_EQ(isUSDStageYUpWithDefaultPrim(c.stage), c.yWithDefault);
        EXPECT_EQ(isUSDStageNotYUpWithDefaultPrim(c.stage), c.notYWithDefault);
    }
    // Null satisfies neither predicate, so one is not simply the negation of the other, and code
    // that handles both answers still has to deal with null.
    EXPECT_FALSE(isUSDStageYUpWithDefaultPrim(nullptr));
    EXPECT_FALSE(isUSDStageNotYUpWithDefaultPrim(nullptr));

    // The unit is recognized from metersPerUnit: 0.0254 is an inch and 1.0 a meter. A value that
    // fits no known unit, such as 0.5, gives Undefined and is not rounded to a near one; a null
    // stage pointer does the same.
    UsdGeomSetStageMetersPerUnit(yUpBare, 0.0254);
    EXPECT_EQ(getUSDStageLengthUnit(yUpBare), LengthUnit::Inch);
    UsdGeomSetStageMetersPerUnit(yUpBare, 0.5);
    EXPECT_EQ(getUSDStageLengthUnit(yUpBare), LengthUnit::Undefined);
    EXPECT_EQ(getUSDStageLengthUnit(UsdStageWeakPtr()), LengthUnit::Undefined);
    EXPECT_EQ(getUSDStageLengthUnit(yUp), LengthUnit::Meter);
}

TEST(USDStageSettings, RenderResolution)
{
    const UsdStageRefPtr stage = createDefaultUSDStage();
    EXPECT_EQ(getUSDRenderResolution(stage), std::nullopt);
    EXPECT_FALSE(getUSDRenderSettingsPrim(stage));

    // The first call creates the settings prim and records its path in the stage metadata, through
    // which the getters find it again.
    setUSDRenderResolution(stage, GfVec2i(1920, 1080));
    EXPECT_EQ(getUSDRenderResolution(stage), GfVec2i(1920, 1080));
    const UsdPrim settings = stage->GetPrimAtPath(SdfPath("/Render/PrimarySettings"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings.GetTypeName(), TfToken("RenderSettings"));
    std::string recorded;
    ASSERT_TRUE(stage->GetMetadata(UsdRenderTokens->renderSettingsPrimPath, &recorded));
    EXPECT_EQ(recorded, "/Render/PrimarySettings");
    EXPECT_EQ(getUSDRenderSettingsPrim(stage), settings);

    // Authored, but not a resolution.
    setUSDRenderResolution(stage, GfVec2i(0, 1080));
    EXPECT_EQ(getUSDRenderResolution(stage), std::nullopt);
    GfVec2i authored;
    // The setter stores (0, 1080) as given. The rejection happens on reading, so the attribute
    // still holds the pair.
    ASSERT_TRUE(settings.GetAttribute(UsdRenderTokens->resolution).Get(&authored));
    EXPECT_EQ(authored, GfVec2i(0, 1080));

    // A fresh settings prim is given (0, 0).
    const UsdStageRefPtr other = createDefaultUSDStage();
    const UsdPrim created = getOrCreateUSDRenderSettingsPrim(other);
    ASSERT_TRUE(created.GetAttribute(UsdRenderTokens->resolution).Get(&authored));
    EXPECT_EQ(authored, GfVec2i(0, 0));
    // The initial (0, 0) reads as no resolution, so creating the prim does not make the stage look
    // as if one had been chosen.
    EXPECT_EQ(getUSDRenderResolution(other), std::nullopt);

    // A metadatum naming no prim is rewritten.
    const UsdStageRefPtr dangling = createDefaultUSDStage();
    dangling->SetMetadata(UsdRenderTokens->renderSettingsPrimPath, std::string("/Nowhere"));
    // The plain getter reports no prim for a dangling path. Get-or-create then falls back to the
    // standard path and records it.
    EXPECT_FALSE(getUSDRenderSettingsPrim(dangling));
    EXPECT_EQ(getOrCreateUSDRenderSettingsPrim(dangling).GetPath(), SdfPath("/Render/PrimarySettings"));
    ASSERT_TRUE(dangling->GetMetadata(UsdRenderTokens->renderSettingsPrimPath, &recorded));
    EXPECT_EQ(recorded, "/Render/PrimarySettings");

    // A metadatum of another type names nothing.
    const UsdStageRefPtr mistyped = createDefaultUSDStage();
    // A double stands where a path string is expected, so the getter has to cope with the held
    // type before it can use the value as a path.
    mistyped->SetMetadata(UsdRenderTokens->renderSettingsPrimPath, 5.0);
    EXPECT_FALSE(getUSDRenderSettingsPrim(mistyped));
}
