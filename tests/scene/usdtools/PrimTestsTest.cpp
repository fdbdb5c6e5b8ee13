/*
 * Checks predicates and small editing helpers for prims: which schema a prim has, whether an over
 * carries a type, how visibility is read, written and cleared, and how descendants and free child
 * names are found. Each test builds a small stage of its own, so no state passes between them.
 * Invalid prims are passed to many of the helpers, which answer with false, an empty optional or
 * an empty path.
 */
#include "scene/usdtools/PrimTests.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxSphereLight.h"
#include "platform/usd/UsdShadeShader.h"

#include <gtest/gtest.h>

using namespace Ptv::USDTools;
using UsdFixture::path;

namespace {

TEST(PrimTestsTest, SchemaTestsOfEachKind)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim camera = UsdGeomCamera::Define(stage, path("/Camera")).GetPrim();
    const UsdPrim dome = UsdLuxDomeLight::Define(stage, path("/Dome")).GetPrim();
    const UsdPrim sphere = UsdLuxSphereLight::Define(stage, path("/Sphere")).GetPrim();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/Mesh", 1);
    const UsdPrim subset = UsdFixture::subset(mesh, "Part", {0}).GetPrim();
    const UsdPrim material = UsdFixture::material(stage, "/Material").GetPrim();
    // One row per prim. The flags follow the order of the fields, and each predicate runs on each
    // row, so a predicate that accepts too much fails as well.
    struct Case
    {
        UsdPrim prim;
        bool camera, dome, mesh, sphere, imageable;
    };
    for (const Case& c : std::vector<Case>{{camera, true, false, false, false, true},
                                           {dome, false, true, false, false, true},
                                           {sphere, false, false, false, true, true},
                                           {mesh.GetPrim(), false, false, true, false, true},
                                           {subset, false, false, true, false, false},
                                           {material, false, false, false, false, false},
                                           {UsdPrim(), false, false, false, false, false}}) {
        const std::string name = c.prim.GetPath().GetString();
        EXPECT_EQ(isUSDGeomCamera(c.prim), c.camera) << name;
        EXPECT_EQ(isUSDLuxDomeLight(c.prim), c.dome) << name;
        EXPECT_EQ(isUSDGeomMesh(c.prim), c.mesh) << name;
        EXPECT_EQ(isUSDLuxSphereLight(c.prim), c.sphere) << name;
        EXPECT_EQ(isUSDGeomImageable(c.prim), c.imageable) << name;
    }
}

// Being a shader is not enough: the identifier has to be authored and has to match. A prim without
// the shader schema gives false too.
TEST(PrimTestsTest, UVTexturesAreShadersOfThatIdentifier)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdShadeShader texture = UsdShadeShader::Define(stage, path("/Texture"));
    EXPECT_FALSE(isUSDUVTexture(texture.GetPrim())); // no identifier yet
    texture.SetShaderId(TfToken("UsdUVTexture"));
    EXPECT_TRUE(isUSDUVTexture(texture.GetPrim()));
    const UsdShadeShader reader = UsdShadeShader::Define(stage, path("/Reader"));
    reader.SetShaderId(TfToken("UsdPrimvarReader_float2"));
    EXPECT_FALSE(isUSDUVTexture(reader.GetPrim()));
    EXPECT_FALSE(isUSDUVTexture(stage->DefinePrim(path("/Plain"))));
}

// The answer has three states. An over gives true or false depending on its type name, while a
// defined or invalid prim gives no answer. Testing the optional itself therefore tells whether the
// prim is an over, not whether it is typed.
TEST(PrimTestsTest, TypedOvers)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim typed = stage->OverridePrim(path("/Typed"));
    typed.SetTypeName(TfToken("Xform"));
    EXPECT_EQ(isTypedOver(typed), std::optional<bool>(true));
    EXPECT_EQ(isTypedOver(stage->OverridePrim(path("/Untyped"))), std::optional<bool>(false));
    EXPECT_EQ(isTypedOver(stage->DefinePrim(path("/Defined"))), std::nullopt);
    EXPECT_EQ(isTypedOver(UsdPrim()), std::nullopt);
}

// Authored is the prim's own opinion, effective is the outcome after its ancestors. The two part
// ways when the parent is hidden: the prim still says Inherited but is invisible.
TEST(PrimTestsTest, VisibilityReadWriteAndClear)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim parent = UsdGeomXform::Define(stage, path("/Parent")).GetPrim();
    const UsdPrim prim = UsdGeomXform::Define(stage, path("/Parent/Prim")).GetPrim();
    std::optional<VisibilityInfo> info = getVisibility(prim, UsdTimeCode::Default());
    // The optional is dereferenced next, so a missing value has to end the test here.
    ASSERT_TRUE(info);
    // Nothing is authored yet; the schema fallback is read as Inherited.
    EXPECT_EQ(info->authored, VisibilityState::Inherited);
    EXPECT_EQ(info->effective, VisibilityState::Visible);
    EXPECT_TRUE(info->isVisible());

    EXPECT_TRUE(setVisible(prim, UsdTimeCode::Default(), false));
    info = getVisibility(prim, UsdTimeCode::Default());
    EXPECT_EQ(info->authored, VisibilityState::Invisible);
    EXPECT_EQ(info->effective, VisibilityState::Invisible);
    EXPECT_FALSE(info->isVisible());

    // Making the prim visible puts it back to Inherited, as the authored state below confirms, so
    // it follows its parent again.
    EXPECT_TRUE(setVisible(prim, UsdTimeCode::Default(), true));
    setVisible(parent, UsdTimeCode::Default(), false);
    info = getVisibility(prim, UsdTimeCode::Default());
    EXPECT_EQ(info->authored, VisibilityState::Inherited);
    EXPECT_TRUE(info->isInvisible()); // hidden by the parent

    EXPECT_TRUE(clearVisibility(prim));
    EXPECT_FALSE(UsdGeomXform(prim).GetVisibilityAttr().IsAuthored());
    EXPECT_FALSE(clearVisibility(prim)); // the fallback is a value, but no property is left to remove

    // A material is not imageable and has no visibility, so reading gives no value and both edits
    // report false.
    const UsdPrim material = UsdFixture::material(stage, "/Material").GetPrim();
    EXPECT_FALSE(getVisibility(material, UsdTimeCode::Default()));
    EXPECT_FALSE(setVisible(material, UsdTimeCode::Default(), true));
    EXPECT_FALSE(clearVisibility(material));
    // An empty token counts as visible.
    EXPECT_EQ(toVisibilityState(TfToken()), VisibilityState::Visible);
}

TEST(PrimTestsTest, DescendantsInPreOrderUnderTheDefaultPredicate)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    stage->DefinePrim(path("/A/B/C"));
    stage->DefinePrim(path("/A/D"));
    stage->DefinePrim(path("/A/E/F"));
    // Takes E and F out of the default traversal, which skips inactive prims.
    stage->GetPrimAtPath(path("/A/E")).SetActive(false);
    const UsdPrim a = stage->GetPrimAtPath(path("/A"));
    EXPECT_EQ(getAllChildrenPaths(a), (std::vector<SdfPath>{path("/A/B"), path("/A/B/C"), path("/A/D")}));
    int calls = 0;
    // Returning false from the callback stops the walk. The first call gives 1 < 2 and goes on,
    // the second gives 2 < 2 and stops, so C is the last prim visited and D is not reached.
    EXPECT_FALSE(forAllDescendantPrims(a, [&calls](const UsdPrim&) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    // D has no descendants, so the callback is never asked and the walk counts as complete.
    EXPECT_TRUE(forAllDescendantPrims(stage->GetPrimAtPath(path("/A/D")), [](const UsdPrim&) { return false; }));
}

TEST(PrimTestsTest, ValidChildrenAreRootLayerChildrenThatAreNotUntypedOvers)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    stage->DefinePrim(path("/Overs"));
    // Creates X and Y as overs without a type, which do not count as children.
    stage->OverridePrim(path("/Overs/X/Y"));
    EXPECT_FALSE(hasValidChildren(stage->GetPrimAtPath(path("/Overs"))));

    stage->DefinePrim(path("/Deep/Mid/Leaf"));
    EXPECT_TRUE(hasValidChildren(stage->GetPrimAtPath(path("/Deep"))));

    const UsdPrim typedOver = stage->OverridePrim(path("/Typed/Child"));
    typedOver.SetTypeName(TfToken("Mesh"));
    // OverridePrim left /Typed itself as an over, and this turns it into a defined prim. The child
    // stays an over and does not count, even with its type.
    stage->DefinePrim(path("/Typed"));
    EXPECT_FALSE(hasValidChildren(stage->GetPrimAtPath(path("/Typed")))); // an over is not walked

    UsdStageRefPtr sub = UsdFixture::stage();
    sub->DefinePrim(path("/Shared/Child"));
    // The stage now composes /Shared/Child, but the spec of that child lies in the sublayer and
    // not in the root layer.
    stage->GetRootLayer()->GetSubLayerPaths().push_back(sub->GetRootLayer()->GetIdentifier());
    stage->DefinePrim(path("/Shared"));
    EXPECT_FALSE(hasValidChildren(stage->GetPrimAtPath(path("/Shared")))); // children of a sublayer only
    EXPECT_FALSE(hasValidChildren(UsdPrim()));
}

TEST(PrimTestsTest, UniqueChildPathsAppendDigitsToTheName)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim root = stage->DefinePrim(path("/Root"));
    const TfToken mesh("Mesh");
    EXPECT_EQ(makeUniqueChildPath(root, mesh), path("/Root/Mesh"));
    stage->DefinePrim(path("/Root/Mesh"));
    stage->DefinePrim(path("/Root/Mesh0"));
    // Numbering starts at 0 and takes the first free name: Mesh and Mesh0 are in use, so Mesh1
    // follows.
    EXPECT_EQ(makeUniqueChildPath(root, mesh), path("/Root/Mesh1"));
    // An empty name or an invalid parent gives an empty path.
    EXPECT_TRUE(makeUniqueChildPath(root, TfToken()).IsEmpty());
    EXPECT_TRUE(makeUniqueChildPath(UsdPrim(), mesh).IsEmpty());
}

} // namespace
