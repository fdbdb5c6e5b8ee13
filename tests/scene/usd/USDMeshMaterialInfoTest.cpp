/*
 * Checks how the material facts of a USD mesh are gathered: the material bound to the whole mesh,
 * those bound to its material-bind subsets, and the colours and names taken from primvars, shader
 * inputs and prim metadata. Each test builds its own stage through UsdFixture, authors meshes,
 * shaders and bindings on it, then calls the collecting functions and compares the returned
 * values. The last test goes on from a material to its description and from there to a
 * UserMaterialDefinition, so it also fixes which defaults remain when the shader gives no colour.
 */
#include "scene/usd/USDMeshMaterialInfo.h"

#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/sync/USDMaterialTokens.h"
#include "scene/sync/USDTextureNetwork.h"
#include "scene/usd/USDMaterialDisplay.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdImagingTokens.h"

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;
using Ptv::Module::ColorRGBA;
using UsdFixture::path;

namespace {

// An empty optional compares as false, so a missing colour fails the expectation instead of being
// dereferenced. The components are compared exactly, which suits only values that reach the result
// without rounding arithmetic.
bool sameColor(const std::optional<ColorRGBA>& color, const ColorRGBA& expected)
{
    return color && color->r == expected.r && color->g == expected.g && color->b == expected.b
        && color->a == expected.a;
}

/// A material whose surface shader of the id has the colour input.
UsdShadeMaterial colouredMaterial(const UsdStageRefPtr& stage, const std::string& at, const TfToken& shaderId,
                                  const char* input, const VtValue& color)
{
    const UsdShadeMaterial material = UsdFixture::material(stage, at);
    const std::optional<UsdShadeShader> shader = createUSDSurfaceShader(stage, material.GetPath(), shaderId);
    EXPECT_TRUE(shader);
    // This connection is how USD gets from a material to its surface shader; without it the colour
    // input would hang on a shader that the material doesn't use.
    material.CreateOutput(TfToken("surface"), SdfValueTypeNames->Token)
        .ConnectToSource(shader->ConnectableAPI(), TfToken("surface"));
    // An empty value leaves the input uncreated. Callers use this to get a shader without colour,
    // or to create the input themselves with another type.
    if (!color.IsEmpty())
        shader->CreateInput(TfToken(input), SdfValueTypeNames->Color3f).Set(color);
    return material;
}

void setDisplayColors(const UsdGeomMesh& mesh, const SdfValueTypeName& type, const VtValue& colors)
{
    // No interpolation is authored, so USD's fallback, constant, applies even to arrays of several
    // colours. The type is a parameter so that a test can author one that the reader refuses.
    UsdGeomPrimvarsAPI(mesh).CreatePrimvar(TfToken("displayColor"), type).GetAttr().Set(colors);
}

TEST(USDMeshMaterialInfoTest, WholeMeshBindings)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh unbound = UsdFixture::quadRow(stage, "/root/Unbound", 1);
    // The red is there to be ignored: without a bound material the result carries no display
    // colour, although the mesh has one.
    setDisplayColors(unbound, SdfValueTypeNames->Color3fArray, VtValue(VtArray<GfVec3f>{GfVec3f(1, 0, 0)}));
    const USDMeshMaterialInfo none = collectUSDMeshMaterialInfo(unbound.GetPrim());
    EXPECT_TRUE(none.material.name.empty());
    EXPECT_FALSE(none.material.displayColor);
    EXPECT_TRUE(none.materialName.empty());
    // An unbound mesh still gets its one entry, with its own path and an empty material path, so
    // the list also tells which prims lack a material.
    ASSERT_EQ(none.primMaterials.size(), 1u);
    EXPECT_EQ(none.primMaterials[0].primPath, unbound.GetPath());
    EXPECT_TRUE(none.primMaterials[0].material.path.IsEmpty());

    // The shader colour differs from the primvar colours set below, so a mix-up of displayColor
    // and materialColor would show.
    const UsdShadeMaterial material = colouredMaterial(stage, "/root/Looks/Wood", UsdImagingTokens->UsdPreviewSurface,
                                                       "diffuseColor", VtValue(GfVec3f(0.5f, 0.25f, 0.125f)));
    material.GetPrim().SetDisplayName("Oak wood");
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/root/Mesh", 2);
    UsdFixture::bind(mesh.GetPrim(), material);
    // Only the first element counts: of the two colours, (0.2, 0.4, 0.6) is reported and the red
    // is not. Color3f has no alpha, so the result is filled up with 1.
    setDisplayColors(mesh, SdfValueTypeNames->Color3fArray,
                     VtValue(VtArray<GfVec3f>{GfVec3f(0.2f, 0.4f, 0.6f), GfVec3f(1, 0, 0)}));
    const USDMeshMaterialInfo info = collectUSDMeshMaterialInfo(mesh.GetPrim());
    EXPECT_EQ(info.material.name, "Wood");
    EXPECT_EQ(info.materialName, "Wood");
    EXPECT_EQ(info.material.path, material.GetPath());
    EXPECT_EQ(info.material.displayName, "Oak wood");
    EXPECT_TRUE(sameColor(info.material.displayColor, ColorRGBA(0.2f, 0.4f, 0.6f, 1.0f)));
    EXPECT_TRUE(sameColor(info.material.materialColor, ColorRGBA(0.5f, 0.25f, 0.125f, 1.0f)));
    EXPECT_TRUE(info.subsetMaterials.empty());
    ASSERT_EQ(info.primMaterials.size(), 1u);
    EXPECT_EQ(info.primMaterials[0].material.name, "Wood");

    // Other primvar types or an empty array give no display colour.
    setDisplayColors(mesh, SdfValueTypeNames->Color3fArray, VtValue(VtArray<GfVec3f>()));
    EXPECT_FALSE(getUSDDisplayColor(UsdGeomPrimvarsAPI(mesh), UsdTimeCode::Default()));
    const UsdGeomMesh other = UsdFixture::quadRow(stage, "/root/Other", 1);
    // The array holds a valid white, so the refusal comes from the Color4f type alone and not from
    // a missing value.
    setDisplayColors(other, SdfValueTypeNames->Color4fArray, VtValue(VtArray<GfVec4f>{GfVec4f(1, 1, 1, 1)}));
    EXPECT_FALSE(getUSDDisplayColor(UsdGeomPrimvarsAPI(other), UsdTimeCode::Default()));
}

// Four faces are split on purpose into three groups: 0 and 1 in a bound subset, 2 in a subset
// without material, and 3 in no subset. Each group has to turn up in a different part of the
// result.
TEST(USDMeshMaterialInfoTest, SubsetBindings)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdShadeMaterial red = UsdFixture::material(stage, "/root/Looks/Red");
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/root/Mesh", 4);
    const UsdGeomSubset bound = UsdFixture::subset(mesh, "bound", {0, 1}, "materialBind");
    const UsdGeomSubset unboundSubset = UsdFixture::subset(mesh, "unbound", {2}, "materialBind");
    UsdFixture::bind(bound.GetPrim(), red);

    // The elements are all zero, so what this array tells is its length, the four faces of the
    // mesh. Face 3 can only be reported as unassigned when that number is known.
    const VtArray<int> faces(4);
    // Both caches belong to the caller and are handed over by pointer, so they have to outlive the
    // call.
    UsdShadeMaterialBindingAPI::BindingsCache bindings;
    UsdShadeMaterialBindingAPI::CollectionQueryCache queries;
    const USDMeshMaterialInfo info = collectUSDMeshMaterialInfo(mesh.GetPrim(), faces, &bindings, &queries);
    // A binding on a subset doesn't count as a binding of the mesh itself.
    EXPECT_TRUE(info.material.name.empty());
    // Here only subsets with a material are listed, while primMaterials below keeps both, the
    // unbound one with an empty name.
    ASSERT_EQ(info.subsetMaterials.size(), 1u);
    EXPECT_EQ(info.subsetMaterials[0].materialName, "Red");
    EXPECT_EQ(info.subsetMaterials[0].faceIndices, (VtArray<int>{0, 1}));
    ASSERT_EQ(info.primMaterials.size(), 2u);
    EXPECT_EQ(info.primMaterials[0].primPath, bound.GetPath());
    EXPECT_EQ(info.primMaterials[0].material.name, "Red");
    EXPECT_EQ(info.primMaterials[1].primPath, unboundSubset.GetPath());
    EXPECT_TRUE(info.primMaterials[1].material.name.empty());
    // Face 3 is in no subset: not a partition.
    EXPECT_FALSE(info.subsetsValidationReason.empty());
    // Face 2 is not in the list: membership in a subset is enough to count as assigned, even if
    // that subset has no material.
    EXPECT_EQ(info.unassignedFaceIndices, (VtArray<int>{3}));
    // Counts the subsets whether or not a material is bound to them, hence 2 and not 1.
    EXPECT_EQ(getMaterialBindSubsetCount(mesh.GetPrim()), 2u);

    // Without a face count (as the material manager asks) nothing is unassigned.
    EXPECT_TRUE(collectUSDMeshMaterialInfo(mesh.GetPrim()).unassignedFaceIndices.empty());
}

TEST(USDMeshMaterialInfoTest, DisplayColoursAndDefinitions)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    // This shader id keeps its colour in baseColor, whereas the preview surface uses diffuseColor;
    // the lookup has to choose the input by the id.
    const UsdShadeMaterial standard =
        colouredMaterial(stage, "/root/Looks/Standard", USDMaterialTokens->OstrelStandardMaterial_4_0, "baseColor",
                         VtValue(GfVec3f(0.1f, 0.2f, 0.3f)));
    EXPECT_TRUE(sameColor(getUSDMaterialDisplayColor(standard), ColorRGBA(0.1f, 0.2f, 0.3f, 1.0f)));
    const UsdShadeMaterial rgba = colouredMaterial(stage, "/root/Looks/Rgba", UsdImagingTokens->UsdPreviewSurface,
                                                   "diffuseColor", VtValue());
    // The helper was given an empty value, so the input doesn't exist yet and can be created here
    // as Float4. The fourth component then becomes the alpha, 0.4 instead of the 1 filled in for
    // three components.
    findUSDSurfaceShader(rgba)->CreateInput(TfToken("diffuseColor"), SdfValueTypeNames->Float4)
        .Set(GfVec4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(sameColor(getUSDMaterialDisplayColor(rgba), ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f)));
    const UsdShadeMaterial plain = colouredMaterial(stage, "/root/Looks/Plain", UsdImagingTokens->UsdPreviewSurface,
                                                    "diffuseColor", VtValue());
    // Two ways to have no colour: here the shader lacks the input, and on the next line no shader
    // was added to the material at all.
    EXPECT_FALSE(getUSDMaterialDisplayColor(plain));
    EXPECT_FALSE(getUSDMaterialDisplayColor(UsdFixture::material(stage, "/root/Looks/Bare")));
    // An invalid material gives an empty name, so callers need no check of their own before
    // asking.
    EXPECT_TRUE(getUSDMaterialDisplayName(UsdShadeMaterial()).empty());

    // The id comes from the prim name. With neither colour nor display name in the description,
    // the definition keeps a default-constructed colour and an empty label.
    const std::shared_ptr<UserMaterialDefinition> defaults = UserMaterialDefinition::create(getUSDMaterialDescription(plain));
    EXPECT_EQ(defaults->getId(), "Plain");
    EXPECT_EQ(defaults->getColor(), MaterialColor());
    EXPECT_TRUE(defaults->getLabel().isEmpty());
    USDMaterialDescription described = getUSDMaterialDescription(standard);
    // The prim has no display name of its own, so the label checked below can only have come from
    // the description.
    described.displayName = "Standard look";
    const std::shared_ptr<UserMaterialDefinition> definition = UserMaterialDefinition::create(described);
    EXPECT_EQ(definition->getLabel(), QStringLiteral("Standard look"));
    EXPECT_EQ(definition->getColor(), (MaterialColor{0.1f, 0.2f, 0.3f, 1.0f}));
}

} // namespace
