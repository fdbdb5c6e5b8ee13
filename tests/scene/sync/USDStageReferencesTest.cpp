/*
 * Exercises composing one USD stage into another by reference or payload, undoing it, and mapping
 * paths between the two. The form of a reference depends on the source: a Y-up stage with a
 * default prim is referenced whole, while other stages get one reference per root prim, plus a
 * rotation when they are Z-up. Removal and path mapping are given the same source and name table
 * as the add, so that they address the same prims. Checks look at two levels: the specs authored
 * in the target's root layer and the prims that composition makes of them.
 */
#include "scene/sync/USDStageReferences.h"
#include "scene/sync/USDStageSettings.h"

#include "../UsdFixtureBuilder.h"

#include "platform/usd/GfRange.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfSpecData.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomScope.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdShadeTokens.h"

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;
using namespace Ptv::Usd;
using UsdFixture::path;

namespace {

// Reads the root layer alone, without composition, so a test can tell what was authored on the
// target from what a reference brings in. The result is null where that layer has no spec, and the
// tests fetch it again after they edit the stage.
const Detail::PrimSpecData* referenceRootSpec(const UsdStageRefPtr& stage, const std::string& at)
{
    return stage->GetRootLayer()->GetPrimData(SdfPath(at));
}

/// A Z-up stage: /Geo (an Xform translated by (1, 2, 3) holding /Geo/Mesh
/// bound to /Looks/Mat) and /Looks (a Scope holding the material Mat).
UsdStageRefPtr zUpReferenceSource()
{
    const UsdStageRefPtr source = UsdStage::CreateInMemory();
    UsdGeomSetStageUpAxis(source, UsdGeomTokens->z);
    const UsdGeomXform geo = UsdGeomXform::Define(source, path("/Geo"));
    // This gives /Geo an op of its own, so a test can see that the added rotation joins it and
    // does not replace it.
    geo.AddTranslateOp().Set(GfVec3d(1, 2, 3));
    const UsdGeomMesh mesh = UsdFixture::quadRow(source, "/Geo/Mesh", 1);
    UsdGeomScope::Define(source, path("/Looks"));
    // Mesh and material sit under different root prims, so the binding crosses from one per-root
    // reference to another and has to be redirected when they are composed.
    UsdFixture::bind(mesh.GetPrim(), UsdFixture::material(source, "/Looks/Mat"));
    return source;
}

} // namespace

TEST(USDStageReferences, AYUpStageWithDefaultPrimIsReferencedWhole)
{
    const UsdStageRefPtr source = createDefaultUSDStage();
    UsdGeomXform::Define(source, path("/World"));
    // createDefaultUSDStage makes /root the default prim. Pointing it at /World makes /World the
    // prim that the reference resolves to, so /World/Mesh shows up as /root/child/Mesh.
    source->SetDefaultPrim(source->GetPrimAtPath(path("/World")));
    UsdFixture::quadRow(source, "/World/Mesh", 1);
    const UsdStageRefPtr target = createDefaultUSDStage();

    ASSERT_TRUE(addReferenceUSDStage(target, path("/root/child"), source));
    const Detail::PrimSpecData* spec = referenceRootSpec(target, "/root/child");
    ASSERT_NE(spec, nullptr);
    // An over adds opinions without defining a prim, so type and definition come from the
    // referenced content. The arc is appended, which makes it weaker than a prepended reference on
    // the same prim.
    EXPECT_EQ(spec->specifier, SdfSpecifierOver);
    ASSERT_EQ(spec->references.GetAppendedItems().size(), 1u);
    EXPECT_TRUE(spec->references.GetPrependedItems().empty());
    const SdfReference& reference = spec->references.GetAppendedItems().front();
    EXPECT_EQ(reference.GetAssetPath(), source->GetRootLayer()->GetIdentifier());
    // With an empty prim path USD targets the default prim of the referenced layer. Offset 0 and
    // scale 1 leave its time samples where they are.
    EXPECT_TRUE(reference.GetPrimPath().IsEmpty());
    EXPECT_EQ(reference.GetLayerOffset().GetOffset(), 0.0);
    EXPECT_EQ(reference.GetLayerOffset().GetScale(), 1.0);
    EXPECT_TRUE(target->GetPrimAtPath(path("/root/child/Mesh")));

    EXPECT_TRUE(removeReferenceUSDStage(target, path("/root/child"), source));
    EXPECT_FALSE(target->GetPrimAtPath(path("/root/child/Mesh")));
    EXPECT_FALSE(addReferenceUSDStage(nullptr, path("/root/child"), source));
    EXPECT_FALSE(addReferenceUSDStage(target, path("/root/child"), nullptr));
    EXPECT_FALSE(removeReferenceUSDStage(target, path("/root/child"), nullptr));
}

TEST(USDStageReferences, AZUpStageIsReferencedPerRootPrimAndTurnedUpright)
{
    const UsdStageRefPtr source = zUpReferenceSource();
    const UsdStageRefPtr target = createDefaultUSDStage();
    ASSERT_TRUE(addReferenceUSDStage(target, path("/root/child"), source));

    // Each string serves twice: as the suffix of the target path, so /Geo lands at
    // /root/child/Geo, and as the prim path the reference has to name. The source has no default
    // prim, so an empty prim path would resolve to nothing.
    for (const char* root : {"/Geo", "/Looks"}) {
        const Detail::PrimSpecData* spec = referenceRootSpec(target, std::string("/root/child") + root);
        ASSERT_NE(spec, nullptr) << root;
        EXPECT_EQ(spec->specifier, SdfSpecifierOver);
        ASSERT_EQ(spec->references.GetAppendedItems().size(), 1u);
        EXPECT_EQ(spec->references.GetAppendedItems().front().GetPrimPath(), path(root));
    }
    const std::vector<UsdGeomXformOp> ops =
        UsdGeomXformable(target->GetPrimAtPath(path("/root/child/Geo"))).GetOrderedXformOps();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].GetOpType(), UsdGeomXformOp::TypeTranslate);
    GfVec3d translate;
    ASSERT_TRUE(ops[0].Get(&translate));
    EXPECT_EQ(translate, GfVec3d(1, 2, 3));
    EXPECT_EQ(ops[1].GetOpType(), UsdGeomXformOp::TypeRotateX);
    // The yUp suffix gives the added op a name of its own, so it does not collide with a plain
    // xformOp:rotateX that a source prim may already have.
    EXPECT_EQ(ops[1].GetName(), TfToken("xformOp:rotateX:yUp"));
    float angle = 0;
    ASSERT_TRUE(ops[1].Get(&angle));
    // Turning by -90 degrees about X takes the Z axis (0, 0, 1) to (0, 1, 0), the up axis of the
    // target.
    EXPECT_EQ(angle, -90.0f);
    EXPECT_TRUE(UsdGeomXformable(target->GetPrimAtPath(path("/root/child/Looks"))).GetOrderedXformOps().empty())
        << "a scope is not transformable";

    // The binding follows the referenced copy of the material.
    const UsdShadeMaterial bound =
        UsdShadeMaterialBindingAPI(target->GetPrimAtPath(path("/root/child/Geo/Mesh"))).ComputeBoundMaterial();
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound.GetPrim().GetPath(), path("/root/child/Looks/Mat"));

    // Removal takes the per-root prims away.
    EXPECT_TRUE(removeReferenceUSDStage(target, path("/root/child"), source));
    EXPECT_FALSE(target->GetPrimAtPath(path("/root/child/Geo")));
    EXPECT_FALSE(target->GetPrimAtPath(path("/root/child/Looks")));
    EXPECT_TRUE(removeReferenceUSDStage(target, path("/root/other"), source)) << "also where nothing was";
    EXPECT_TRUE(target->GetPrimAtPath(path("/root/other"))) << "an over is authored at the path";
}

TEST(USDStageReferences, PerRootEdgeCases)
{
    // Y up without default prim: per root, no rotation.
    const UsdStageRefPtr noDefault = createUSDStage(1.0, false);
    UsdGeomXform::Define(noDefault, path("/A")).AddTranslateOp().Set(GfVec3d(0, 1, 0));
    const UsdStageRefPtr target = createDefaultUSDStage();
    ASSERT_TRUE(addReferenceUSDStage(target, path("/root/x"), noDefault));
    EXPECT_TRUE(UsdGeomXformable(target->GetPrimAtPath(path("/root/x/A"))).GetOrderedXformOps().size() == 1)
        << "only what the reference brings";
    // The reference sits on /root/x/A and not on /root/x: a missing default prim is enough to rule
    // out the whole-stage form, even though the axis already fits.
    EXPECT_EQ(referenceRootSpec(target, "/root/x/A")->references.GetAppendedItems().size(), 1u);

    // A root layer without root prims of its own: no reference, still true.
    const UsdStageRefPtr sublayered = UsdStage::CreateInMemory();
    const UsdStageRefPtr content = UsdStage::CreateInMemory();
    UsdGeomXform::Define(content, path("/B"));
    // /B becomes visible on the composed stage but gets no spec in the root layer itself, and that
    // layer's own prims are what the per-root form goes by.
    sublayered->GetRootLayer()->InsertSubLayerPath(content->GetRootLayer()->GetIdentifier());
    // Shows that the sublayer does compose, so the missing /root/y/B below is the doing of the
    // reference and not of a broken setup.
    ASSERT_TRUE(sublayered->GetPrimAtPath(path("/B")));
    EXPECT_TRUE(addReferenceUSDStage(target, path("/root/y"), sublayered));
    EXPECT_FALSE(target->GetPrimAtPath(path("/root/y/B")));

    // A material outside the referenced roots (only a sublayer defines it)
    // keeps the binding as it is.
    const UsdStageRefPtr outside = UsdStage::CreateInMemory();
    UsdGeomSetStageUpAxis(outside, UsdGeomTokens->z);
    const UsdStageRefPtr looks = UsdStage::CreateInMemory();
    UsdFixture::material(looks, "/Mats/X");
    outside->GetRootLayer()->InsertSubLayerPath(looks->GetRootLayer()->GetIdentifier());
    const UsdGeomMesh mesh = UsdFixture::quadRow(outside, "/M", 1);
    // The material is fetched from the stage that holds the mesh, not from the one that defines
    // it, so prim and material belong to one stage when they are bound.
    UsdFixture::bind(mesh.GetPrim(), UsdShadeMaterial(outside->GetPrimAtPath(path("/Mats/X"))));
    ASSERT_TRUE(UsdShadeMaterialBindingAPI(mesh.GetPrim()).ComputeBoundMaterial());
    ASSERT_TRUE(addReferenceUSDStage(target, path("/root/z"), outside));
    const Detail::PrimSpecData* copy = referenceRootSpec(target, "/root/z/M");
    ASSERT_NE(copy, nullptr);
    // No binding is authored on the copy, since /Mats has no counterpart below /root/z that it
    // could point to. In the Z-up test /Looks was referenced as well, so there the binding could
    // follow.
    EXPECT_EQ(copy->properties.count(TfToken("material:binding")), 0u);
    EXPECT_EQ(referenceRootSpec(target, "/root/z/Mats"), nullptr);
}

TEST(USDStageReferences, PayloadsAndReplacedReferences)
{
    const UsdStageRefPtr source = createDefaultUSDStage();
    const UsdStageRefPtr target = createDefaultUSDStage();
    // No path is passed: the payload goes on the target's /root prim. It is prepended, whereas
    // addReferenceUSDStage appends.
    ASSERT_TRUE(addPayloadUSDStage(target, source));
    const Detail::PrimSpecData* spec = referenceRootSpec(target, "/root");
    ASSERT_EQ(spec->payloads.GetPrependedItems().size(), 1u);
    EXPECT_EQ(spec->payloads.GetPrependedItems().front().GetAssetPath(), source->GetRootLayer()->GetIdentifier());
    EXPECT_TRUE(spec->payloads.GetPrependedItems().front().GetPrimPath().IsEmpty());
    ASSERT_TRUE(removePayloadUSDStage(target, source));
    // Removal empties the payload list and leaves the spec of /root in place, so the lookup can
    // still be dereferenced.
    EXPECT_TRUE(referenceRootSpec(target, "/root")->payloads.GetPrependedItems().empty());

    const UsdStageRefPtr other = createDefaultUSDStage();
    // A reference to another stage comes first, so that replacing has something to discard.
    // Afterwards the appended list is empty and the new source is the single prepended item.
    ASSERT_TRUE(addReferenceUSDStage(target, path("/root/r"), other));
    ASSERT_TRUE(replaceReferenceUSDStage(target, path("/root/r"), source));
    const Detail::PrimSpecData* replaced = referenceRootSpec(target, "/root/r");
    EXPECT_TRUE(replaced->references.GetAppendedItems().empty());
    ASSERT_EQ(replaced->references.GetPrependedItems().size(), 1u);
    EXPECT_EQ(replaced->references.GetPrependedItems().front().GetAssetPath(),
              source->GetRootLayer()->GetIdentifier());
    // A null source is refused; it is not taken as a request to clear the references.
    EXPECT_FALSE(replaceReferenceUSDStage(target, path("/root/r"), nullptr));
}

TEST(USDStageReferences, ArcsThatWouldComposeAStageIntoItselfAreRefused)
{
    // Whole-stage and per-root sources, each referenced into itself.
    const UsdStageRefPtr whole = createDefaultUSDStage();
    const UsdStageRefPtr perRoot = zUpReferenceSource();
    // Comparing the exported text before and after catches even a stray over at /root/self, which
    // a check of the return value alone would miss.
    for (const UsdStageRefPtr& stage : {whole, perRoot}) {
        std::string before;
        stage->ExportToString(&before);
        EXPECT_FALSE(addReferenceUSDStage(stage, path("/root/self"), stage));
        EXPECT_FALSE(replaceReferenceUSDStage(stage, path("/root/self"), stage));
        std::string after;
        stage->ExportToString(&after);
        EXPECT_EQ(after, before) << "nothing is authored";
    }
    // The default stage already has a /root prim, so its spec can be dereferenced below although
    // the payload was refused.
    EXPECT_FALSE(addPayloadUSDStage(whole, whole));
    EXPECT_TRUE(referenceRootSpec(whole, "/root")->payloads.GetPrependedItems().empty());

    // Two stages: the second arc would close the loop.
    const UsdStageRefPtr a = createDefaultUSDStage();
    const UsdStageRefPtr b = createDefaultUSDStage();
    ASSERT_TRUE(addReferenceUSDStage(a, path("/root/b"), b));
    // The stages differ, so comparing them for identity is not enough: the refusal has to take
    // into account that a already brings in b. Replacing and adding a payload are held to the same
    // rule.
    EXPECT_FALSE(addReferenceUSDStage(b, path("/root/a"), a));
    EXPECT_FALSE(replaceReferenceUSDStage(b, path("/root/a"), a));
    EXPECT_FALSE(addPayloadUSDStage(b, a));
    EXPECT_FALSE(b->GetPrimAtPath(path("/root/a")));
    // Through a third stage as well.
    const UsdStageRefPtr c = createDefaultUSDStage();
    ASSERT_TRUE(addReferenceUSDStage(b, path("/root/c"), c));
    // The chain is now a to b to c. c and a do not refer to each other directly, so arcs have to
    // be followed through b to find the loop.
    EXPECT_FALSE(addReferenceUSDStage(c, path("/root/a"), a));
    // One stage referenced twice is no loop.
    EXPECT_TRUE(addReferenceUSDStage(a, path("/root/c"), c));
}

TEST(USDStageReferences, NormalizedStages)
{
    const UsdStageRefPtr upright = createDefaultUSDStage();
    // A stage that is already Y-up with a default prim comes back as the same object, not a copy,
    // so edits to the result are edits to the original.
    EXPECT_EQ(getNormalizedUSDStage(upright), upright);

    const UsdStageRefPtr source = zUpReferenceSource();
    // A reference does not carry over stage metadata such as units, time range or the render
    // settings path, so normalization has to transfer these itself. The values differ from the
    // defaults to make a missed one show.
    UsdGeomSetStageMetersPerUnit(source, 0.01);
    source->SetStartTimeCode(1);
    source->SetEndTimeCode(10);
    setUSDRenderResolution(source, GfVec2i(640, 480));
    const UsdStageRefPtr normalized = getNormalizedUSDStage(source);
    ASSERT_NE(normalized, source);
    EXPECT_TRUE(isUSDStageYUpWithDefaultPrim(normalized));
    EXPECT_EQ(UsdGeomGetStageMetersPerUnit(normalized), 0.01);
    EXPECT_EQ(normalized->GetEndTimeCode(), 10);
    EXPECT_EQ(getUSDRenderResolution(normalized), GfVec2i(640, 480));
    // Setting the resolution gave the source a third root prim, /Render, so it is referenced below
    // /root like the other two.
    for (const char* child : {"/root/Geo", "/root/Looks", "/root/Render"})
        EXPECT_NE(referenceRootSpec(normalized, child), nullptr) << child;
}

TEST(USDStageReferences, RootPrimsGivenNamesAreComposedAndRemovedUnderThem)
{
    const UsdStageRefPtr source = zUpReferenceSource();
    const UsdStageRefPtr target = createDefaultUSDStage();
    USDRootPrimNames names;
    // Entries are keyed by the root prim's path in the source and give the name of its copy in the
    // target.
    names.set(path("/Geo"), TfToken("Geo_1"));
    ASSERT_TRUE(addReferenceUSDStage(target, path("/root"), source, names));
    EXPECT_TRUE(target->GetPrimAtPath(path("/root/Geo_1/Mesh")).IsA<UsdGeomMesh>());
    EXPECT_FALSE(target->GetPrimAtPath(path("/root/Geo")).IsValid());
    EXPECT_TRUE(target->GetPrimAtPath(path("/root/Looks/Mat")).IsValid()) << "a root prim not named keeps its own";
    // The binding follows the renamed copy to the material's copy.
    const UsdShadeMaterial bound = UsdShadeMaterialBindingAPI(target->GetPrimAtPath(path("/root/Geo_1/Mesh")))
                                       .ComputeBoundMaterial(UsdShadeTokens->allPurpose, nullptr, true);
    EXPECT_EQ(bound.GetPrim().GetPath(), path("/root/Looks/Mat"));

    // Another prim at the own name is not this source's: it stays.
    UsdGeomXform::Define(target, path("/root/Geo"));
    // With a name table removal is narrower than without one: in the Z-up test, where no names
    // were passed, both per-root prims went away. Here /root/Looks stays although it came from the
    // same source.
    ASSERT_TRUE(removeReferenceUSDStage(target, path("/root"), source, names));
    EXPECT_FALSE(target->GetPrimAtPath(path("/root/Geo_1")).IsValid());
    EXPECT_TRUE(target->GetPrimAtPath(path("/root/Geo")).IsValid());
    EXPECT_TRUE(target->GetPrimAtPath(path("/root/Looks")).IsValid()) << "only the root prims given names go";
}

TEST(USDStageReferences, PathsMapBetweenSourceAndTargetAsComposed)
{
    const UsdStageRefPtr zUp = zUpReferenceSource();
    const UsdStageRefPtr zUpWithDefault = zUpReferenceSource();
    // A default prim alone does not bring the whole-stage form. This stage is still Z-up, so Geo
    // stays part of the target path.
    zUpWithDefault->SetDefaultPrim(zUpWithDefault->GetPrimAtPath(path("/Geo")));
    // Referenced whole, the default prim itself becomes the target prim and its name drops out:
    // /World/Geo/Mesh maps to /root/Geo/Mesh.
    const UsdStageRefPtr yUpWithDefault = UsdFixture::stageWithBoundMesh("World", "Mat");
    USDRootPrimNames renamed;
    renamed.set(path("/Geo"), TfToken("Geo_2"));
    const USDRootPrimNames own;
    struct Case
    {
        std::string name;
        UsdStageRefPtr source;
        // Points at one of the two tables above, which outlive the cases.
        const USDRootPrimNames* names;
        std::string sourcePath;
        std::string targetPath;
    };
    const std::vector<Case> cases{
        {"y up, default prim at the path", yUpWithDefault, &own, "/World/Geo/Mesh", "/root/Geo/Mesh"},
        {"y up, its default prim", yUpWithDefault, &own, "/World", "/root"},
        {"per root, own name", zUp, &own, "/Geo/Mesh", "/root/Geo/Mesh"},
        {"per root, a root prim", zUp, &own, "/Looks", "/root/Looks"},
        {"per root, given name", zUp, &renamed, "/Geo/Mesh", "/root/Geo_2/Mesh"},
        {"per root, given name, the root prim", zUp, &renamed, "/Geo", "/root/Geo_2"},
        {"per root, another root prim", zUp, &renamed, "/Looks/Mat", "/root/Looks/Mat"},
        {"per root with default prim", zUpWithDefault, &own, "/Geo/Mesh", "/root/Geo/Mesh"},
        {"per root, the absolute root", zUp, &own, "/", "/root"},
    };
    // Each pair is checked both ways, so the mappings have to be inverses: with Geo_2 given,
    // /Geo/Mesh goes to /root/Geo_2/Mesh and that goes back to /Geo/Mesh.
    for (const Case& c : cases) {
        EXPECT_EQ(toReferencedUSDPath(c.source, path(c.sourcePath), path("/root"), *c.names), path(c.targetPath))
            << c.name;
        EXPECT_EQ(fromReferencedUSDPath(c.source, path(c.targetPath), path("/root"), *c.names), path(c.sourcePath))
            << c.name;
    }
    // A root prim's own name given to none of its prims is not the
    // source's when that root prim was given another.
    EXPECT_TRUE(fromReferencedUSDPath(zUp, path("/root/Geo/Mesh"), path("/root"), renamed).IsEmpty());
}
