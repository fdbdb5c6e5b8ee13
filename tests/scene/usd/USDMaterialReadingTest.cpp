/*
 * Checks the way back from a USD material to a USDMaterialInstance record, the records made from
 * colours and material definitions, and the copying of whole materials between places and stages.
 * Materials are mostly built with the creation functions or by hand, then read or copied, and the
 * result is compared with what went in. The copy test runs one routine over a table of cases, each
 * on stages of its own, and expects either a complete copy or an unchanged destination. Source
 * data is recorded before each copy, since a copy can replace the prim that holds its source.
 */
#include "scene/usd/USDMaterialReading.h"

#include "scene/SceneGraph/BasisMaterialDefinition.h"
#include "scene/SceneGraph/UniformColorMaterialDefinition.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/sync/USDShaderGraph.h"
#include "scene/sync/USDTextureNetwork.h"
#include "scene/usd/USDMaterialCreation.h"
#include "scene/usd/USDMaterialDisplay.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/UsdImagingTokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

// Each test gets its own stage with /root as default prim, so prims made by one test cannot be met
// by another.
class USDMaterialReadingTest : public ::testing::Test
{
protected:
    void SetUp() override { stage->SetDefaultPrim(stage->DefinePrim(path("/root"))); }

    UsdStageRefPtr stage = UsdFixture::stage();
};

// Writes a record to the stage and reads it back. Fields left unset in the first record, such as
// the shader identifier and the texture output, come back filled from the prims.
TEST_F(USDMaterialReadingTest, CreatedMaterialsReadBack)
{
    USDMaterialInstance created;
    ShaderInputValue texture;
    texture.texturePath = SdfAssetPath("wood.png");
    // Set explicitly, so that a match after reading shows that the transform was stored on the
    // texture and found there again.
    texture.scaleBias = ScaleBias{{2, 2, 2, 1}, {-1, -1, -1, 0}};
    created.inputs.addShaderInputValue("baseColor", texture);
    ShaderInputValue roughness;
    roughness.value = VtValue(0.25f);
    created.inputs.addShaderInputValue("roughness", roughness);
    const UsdShadeMaterial material = createUSDShadeMaterial(stage, "wood", path("/root"), created, true);

    const USDMaterialInstance read = readUSDMaterialInstance(material);
    EXPECT_EQ(read.shaderId, "OstrelStandardMaterial_4_0");
    ASSERT_TRUE(read.inputs.hasShaderInput("baseColor"));
    const ShaderInputValue& baseColor = read.inputs.getShaderInputValue("baseColor");
    // A textured input reads back with a path and no constant; roughness below is the opposite,
    // with a value and no scale or bias.
    EXPECT_FALSE(baseColor.value);
    ASSERT_TRUE(baseColor.texturePath);
    EXPECT_EQ(baseColor.texturePath->GetAssetPath(), "wood.png");
    // No output was asked for at creation. The record names the one in use, "rgb" as a colour, so
    // a later assignment can ask for the same.
    ASSERT_TRUE(baseColor.textureOutput);
    EXPECT_EQ(baseColor.textureOutput->first, TfToken("rgb"));
    EXPECT_EQ(baseColor.textureOutput->second, SdfValueTypeNames->Color3f);
    EXPECT_EQ(baseColor.scaleBias, texture.scaleBias);
    ASSERT_TRUE(baseColor.sourceShaderInput);
    EXPECT_EQ(baseColor.sourceShaderInput->second, TfToken("baseColor"));
    EXPECT_EQ(read.inputs.getShaderInputValue("roughness").value->Get<float>(), 0.25f);
    EXPECT_FALSE(read.inputs.getShaderInputValue("roughness").scaleBias);

    // A material with no surface shader gives an empty record and not an error.
    EXPECT_TRUE(readUSDMaterialInstance(UsdFixture::material(stage, "/root/Bare")).shaderId.empty());
}

// Both shaders are connected, each to a material output of its own, so the choice between them
// rests on the shader and not on which one happens to be wired.
TEST_F(USDMaterialReadingTest, TheStandardMaterialIsPreferred)
{
    const UsdShadeMaterial material = UsdFixture::material(stage, "/root/Two");
    const UsdShadeShader preview =
        *createUSDSurfaceShader(stage, material.GetPath(), UsdImagingTokens->UsdPreviewSurface);
    const UsdShadeShader standard =
        *createUSDSurfaceShader(stage, material.GetPath(), TfToken("OstrelStandardMaterial_4_0"));
    material.CreateOutput(TfToken("surface"), SdfValueTypeNames->Token)
        .ConnectToSource(preview.ConnectableAPI(), TfToken("surface"));
    material.CreateOutput(TfToken("ostrel:surface"), SdfValueTypeNames->Token)
        .ConnectToSource(standard.ConnectableAPI(), TfToken("surface"));
    EXPECT_EQ(getUSDMaterialSurfaceShaders(material).size(), 2u);
    // The standard shader wins although the preview shader feeds the plain "surface" output. A
    // preview shader is returned when it is the sole candidate, and an empty list gives no shader.
    EXPECT_EQ(findPreferredUSDShadeShader(getUSDMaterialSurfaceShaders(material))->GetPath(), standard.GetPath());
    EXPECT_EQ(findPreferredUSDShadeShader({preview})->GetPath(), preview.GetPath());
    EXPECT_FALSE(findPreferredUSDShadeShader({}));
}

TEST_F(USDMaterialReadingTest, RecordsOfDefinitions)
{
    // The optional is spelled out to pick the overload for colours; the one for definitions takes
    // a shared pointer.
    const USDMaterialInstance grey =
        createUSDMaterialInstance(std::optional<Ptv::Module::ColorRGBA>(Ptv::Module::ColorRGBA(0.5f, 0.5f, 0.5f, 1)));
    EXPECT_EQ(grey.shaderId, "OstrelStandardMaterial_4_0");
    EXPECT_EQ(grey.inputs.getShaderInputNames(), std::vector<std::string>{"baseColor"});
    const ShaderInputValue& baseColor = grey.inputs.getShaderInputValue("baseColor");
    // The colour is kept with its alpha as four floats, even though the input created from a
    // baseColor elsewhere is a three-component colour.
    EXPECT_EQ(baseColor.value->Get<GfVec4f>(), GfVec4f(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(baseColor.textureEncoding.colorSpace, 2);

    const USDMaterialInstance red = createUSDMaterialInstance(
        std::shared_ptr<MaterialDefinition>(UniformColorMaterialDefinition::getRed()));
    EXPECT_EQ(red.inputs.getShaderInputValue("baseColor").value->Get<GfVec4f>(), GfVec4f(1, 0, 0, 1));
    // These hold no uniform colour to carry over: a user material, the shared basis material and a
    // null pointer. Each gives a record without shader or inputs. The elements are converted to
    // one pointer type because the braced list needs it.
    for (const std::shared_ptr<MaterialDefinition>& empty :
         {std::shared_ptr<MaterialDefinition>(std::make_shared<UserMaterialDefinition>("wood")),
          std::shared_ptr<MaterialDefinition>(BasisMaterialDefinition::getShared()),
          std::shared_ptr<MaterialDefinition>()}) {
        const USDMaterialInstance instance = createUSDMaterialInstance(empty);
        EXPECT_TRUE(instance.shaderId.empty());
        EXPECT_TRUE(instance.inputs.getShaderInputNames().empty());
    }
    EXPECT_TRUE(createUSDMaterialInstance(std::optional<Ptv::Module::ColorRGBA>()).inputs.getShaderInputNames().empty());

    // A float3 diffuse colour shows with alpha 1.
    const UsdShadeMaterial material = UsdFixture::material(stage, "/root/Diffuse");
    const UsdShadeShader shader =
        *createUSDSurfaceShader(stage, material.GetPath(), UsdImagingTokens->UsdPreviewSurface);
    material.CreateOutput(TfToken("surface"), SdfValueTypeNames->Token)
        .ConnectToSource(shader.ConnectableAPI(), TfToken("surface"));
    // The input has three components, so there is no alpha to read and the display colour has to
    // supply 1 itself.
    shader.CreateInput(TfToken("diffuseColor"), SdfValueTypeNames->Color3f).Set(GfVec3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(getUSDMaterialDisplayColor(material)->a, 1.0f);

    // Pins the fixed values of the default material, so a change to them shows up here.
    const GlfSimpleMaterial fixed = createDefaultGlfSimpleMaterial();
    EXPECT_EQ(fixed.GetAmbient(), GfVec4f(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(fixed.GetSpecular(), GfVec4f(0.7f, 0.7f, 0.7f, 1));
    EXPECT_EQ(fixed.GetShininess(), 32.0);
}

TEST_F(USDMaterialReadingTest, NodeGraphInputsAreRetyped)
{
    const UsdShadeMaterial material = UsdFixture::material(stage, "/root/M");
    const UsdShadeInput created = getOrCreateUSDShadeNodeGraphInput(material, TfToken("file"), SdfValueTypeNames->Asset);
    // Asking again with the same name and type gives back the existing input, so callers can
    // repeat the request without making duplicates.
    EXPECT_EQ(getOrCreateUSDShadeNodeGraphInput(material, TfToken("file"), SdfValueTypeNames->Asset), created);
    EXPECT_TRUE(getOrCreateUSDShadeNodeGraphInput(material, TfToken("other"), SdfValueTypeNames->Float).IsDefined());
}

} // namespace

namespace {

/// A material at the path whose "surface" output feeds a shader without
/// identifier, which cannot be copied.
UsdShadeMaterial materialWithBrokenShader(const UsdStageRefPtr& stage, const std::string& materialPath)
{
    const UsdShadeMaterial material = UsdFixture::material(stage, materialPath);
    // Define gives the prim its Shader type but no identifier, and none is set afterwards. The
    // material looks properly connected, so the fault shows only when the shader itself is
    // examined.
    const UsdShadeShader broken = UsdShadeShader::Define(stage, path(materialPath + "/Broken"));
    broken.CreateOutput(TfToken("surface"), SdfValueTypeNames->Token);
    material.CreateSurfaceOutput().ConnectToSource(broken.ConnectableAPI(), TfToken("surface"),
                                                   UsdShadeAttributeType::Output);
    return material;
}

} // namespace

// A copy must be complete or not happen at all. The table combines occupied and empty
// destinations, one stage and two, and sources that fail at once or halfway.
TEST_F(USDMaterialReadingTest, MaterialsAreCopiedOrLeaveTheDestinationAlone)
{
    USDMaterialInstance textured;
    textured.inputs.addShaderInputValue(
        "baseColor", ShaderInputValue(SdfAssetPath("wood.png"), TextureEncoding(), std::nullopt, false));
    textured.inputs.addShaderInputValue("roughness", ShaderInputValue(VtValue(0.25f), TextureEncoding()));
    // The path is split into name and parent, and the last argument false keeps the name without a
    // number, so the material ends up exactly at the given path.
    const auto standard = [&](const UsdStageRefPtr& s, const std::string& at) {
        return createUSDShadeMaterial(s, SdfPath(at).GetName(), SdfPath(at).GetParentPath(), textured, false);
    };
    // Here the surface output is fed by a node graph and not by a shader. The copy is expected to
    // succeed with its output but without children.
    const auto nodeGraphFed = [](const UsdStageRefPtr& s, const std::string& at) {
        const UsdShadeMaterial material = UsdFixture::material(s, at);
        const UsdShadeNodeGraph graph = UsdShadeNodeGraph::Define(s, path(at + "/Graph"));
        const UsdShadeOutput out = graph.CreateOutput(TfToken("out"), SdfValueTypeNames->Token);
        material.CreateSurfaceOutput().ConnectToSource(out);
        return material;
    };
    const auto broken = [](const UsdStageRefPtr& s, const std::string& at) {
        return materialWithBrokenShader(s, at);
    };
    const auto brokenSecond = [&](const UsdStageRefPtr& s, const std::string& at) {
        // The first output copies; the second fails after it.
        const UsdShadeMaterial material = standard(s, at);
        // Like the broken material above, this shader has no identifier, but it feeds the
        // displacement output while the surface output is sound.
        const UsdShadeShader shader = UsdShadeShader::Define(s, path(at + "/NoId"));
        shader.CreateOutput(TfToken("displacement"), SdfValueTypeNames->Token);
        material.CreateDisplacementOutput().ConnectToSource(shader.ConnectableAPI(), TfToken("displacement"),
                                                            UsdShadeAttributeType::Output);
        return material;
    };
    // One row of the table: how to build the source and where, whether the target is the same
    // stage, and where to copy to. "occupied" puts a prim at the destination first, "copies" tells
    // whether success is expected, and "children" lists the exact child names of a good copy.
    struct Case
    {
        const char* name;
        std::function<UsdShadeMaterial(const UsdStageRefPtr&, const std::string&)> make;
        std::string sourcePath;
        bool sameStage;
        std::string destination;
        bool occupied;
        bool copies;
        TfTokenVector children;
    };
    const TfToken surfaceShader("SurfaceShader_OstrelStandardMaterial_4_0");
    // The parent case is the delicate one: replacing /root/group also removes the source at
    // /root/group/wood, so the source has to be taken over before the destination is cleared.
    const std::vector<Case> cases = {
        {"over a prim", standard, "/root/wood", true, "/root/copy", true, true, {surfaceShader}},
        {"to another stage", standard, "/root/wood", false, "/looks/wood", false, true, {surfaceShader}},
        {"onto its own parent", standard, "/root/group/wood", true, "/root/group", true, true, {surfaceShader}},
        {"node graph source", nodeGraphFed, "/root/graphed", true, "/root/copy", false, true, {}},
        {"shader without id, over a prim", broken, "/root/broken", true, "/root/copy", true, false, {}},
        {"shader without id, empty place", broken, "/root/broken", false, "/root/copy", false, false, {}},
        {"second output fails", brokenSecond, "/root/half", true, "/root/copy", true, false, {}},
    };
    // One case per call, so that a failed assertion ends only its case.
    const auto check = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        // New stages for each case, since several rows use /root/copy and would otherwise find the
        // result of an earlier row.
        const UsdStageRefPtr source = UsdFixture::stage();
        const UsdShadeMaterial material = c.make(source, c.sourcePath);
        const UsdStageRefPtr target = c.sameStage ? source : UsdFixture::stage();
        const SdfPath destination = path(c.destination);
        if (c.occupied) {
            // The source already exists at this point. In the parent case this turns its parent
            // into an Xform and keeps the source below it.
            const UsdPrim occupant = target->DefinePrim(destination, TfToken("Xform"));
            occupant.CreateAttribute(TfToken("keep"), SdfValueTypeNames->Int).Set(7);
        }
        // Read before copying, together with the input names below: in the parent case the source
        // prim is gone afterwards and could no longer be compared.
        const USDMaterialInstance sourceRecord = readUSDMaterialInstance(material);
        std::set<TfToken> sourceMaterialInputs;
        for (const UsdShadeInput& input : material.GetInputs(true))
            sourceMaterialInputs.insert(input.GetBaseName());

        const std::optional<UsdShadeMaterial> copy = copyUSDShadeMaterial(material, target, destination);
        const UsdPrim atDestination = target->GetPrimAtPath(destination);
        if (!c.copies) {
            EXPECT_FALSE(copy);
            // A failed copy leaves an empty place empty and an occupied one occupied; the checks
            // below show that it is still the same prim.
            EXPECT_EQ(atDestination.IsValid(), c.occupied);
            if (c.occupied) {
                EXPECT_EQ(atDestination.GetTypeName(), TfToken("Xform")) << "the destination is left as it was";
                int kept = 0;
                EXPECT_TRUE(atDestination.GetAttribute(TfToken("keep")).Get(&kept));
                EXPECT_EQ(kept, 7);
                EXPECT_TRUE(atDestination.GetChildrenNames().empty()) << "nothing half built is left";
            }
            return;
        }
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetPath(), destination);
        EXPECT_TRUE(atDestination.IsA<UsdShadeMaterial>());
        EXPECT_FALSE(atDestination.HasAttribute(TfToken("keep"))) << "the old prim is replaced";
        EXPECT_TRUE(atDestination.IsDefined());
        // The exact list also shows that nothing of the old prim survives: in the parent case the
        // child "wood" must be gone.
        EXPECT_EQ(atDestination.GetChildrenNames(), c.children);
        ASSERT_EQ(copy->GetOutputs(true).size(), 1u);
        // A connection that still led to the source would make the copy change or break with it.
        // The path prefix alone cannot tell them apart in the parent case, where the child list
        // does.
        for (const UsdShadeConnectionSourceInfo& connected : copy->GetOutputs(true).front().GetConnectedSources())
            EXPECT_TRUE(connected.source.GetPath().HasPrefix(destination)) << "connected inside the copy";
        const USDMaterialInstance copied = readUSDMaterialInstance(*copy);
        EXPECT_EQ(copied.shaderId, sourceRecord.shaderId);
        // The copy reads back the inputs of the source, textures included
        // (each reads its file from an input of the material).
        std::vector<std::string> names = copied.inputs.getShaderInputNames();
        std::vector<std::string> sourceNames = sourceRecord.inputs.getShaderInputNames();
        // Both lists are sorted because the order of the names is not part of what is promised.
        std::sort(names.begin(), names.end());
        std::sort(sourceNames.begin(), sourceNames.end());
        EXPECT_EQ(names, sourceNames);
        for (const std::string& name : sourceNames) {
            const ShaderInputValue& expected = sourceRecord.inputs.getShaderInputValue(name);
            const ShaderInputValue& read = copied.inputs.getShaderInputValue(name);
            EXPECT_EQ(read.texturePath, expected.texturePath) << name;
            // Constants are compared by presence alone, while texture paths are compared in full.
            EXPECT_EQ(read.value.has_value(), expected.value.has_value()) << name;
        }
        for (const UsdShadeInput& input : copy->GetInputs(true))
            EXPECT_TRUE(sourceMaterialInputs.count(input.GetBaseName())) << "only inputs of the source";
        // The node graph case has no children and so no shader to look up.
        if (!c.children.empty()) {
            const std::optional<UsdShadeShader> shader = findUSDSurfaceShader(*copy);
            ASSERT_TRUE(shader);
            const std::vector<UsdShadeShader> textures =
                findUVTextureUSDShadeShaders(shader->GetInput(TfToken("baseColor")));
            ASSERT_EQ(textures.size(), 1u) << "the texture network comes along";
            EXPECT_TRUE(textures.front().GetPath().HasPrefix(destination));
        }
    };
    for (const Case& c : cases)
        check(c);

    const UsdShadeMaterial wood = standard(stage, "/root/wood");
    // A missing target stage and an invalid source are both refused by an empty result, and
    // neither leaves a prim at the destination.
    EXPECT_FALSE(copyUSDShadeMaterial(wood, UsdStageRefPtr(), path("/root/copy")));
    EXPECT_FALSE(copyUSDShadeMaterial(UsdShadeNodeGraph(), stage, path("/root/copy")));
    EXPECT_FALSE(stage->GetPrimAtPath(path("/root/copy")).IsValid());
}

TEST_F(USDMaterialReadingTest, ACopyIsConnectedToTheShaderOutputTheSourceConnectionNames)
{
    // This local stage hides the fixture's member of the same name, so /root is not set as a
    // default prim here.
    const UsdStageRefPtr stage = UsdFixture::stage();
    const UsdShadeMaterial material = UsdFixture::material(stage, "/root/Look");
    const UsdShadeShader shader = UsdShadeShader::Define(stage, path("/root/Look/Surface"));
    shader.CreateIdAttr(VtValue(UsdImagingTokens->UsdPreviewSurface));
    // The shader output is called "out" and the material output "surface". With different names, a
    // copy that connected by the material's name would be found out.
    material.CreateSurfaceOutput().ConnectToSource(shader.CreateOutput(TfToken("out"), SdfValueTypeNames->Token));

    const std::optional<UsdShadeMaterial> copy = copyUSDShadeMaterial(material, stage, path("/root/Copy"));
    ASSERT_TRUE(copy);
    const std::vector<UsdShadeConnectionSourceInfo> sources = copy->GetSurfaceOutput().GetConnectedSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].source.GetPath(), path("/root/Copy/Surface"));
    EXPECT_EQ(sources[0].sourceName, TfToken("out"));
    EXPECT_EQ(sources[0].sourceType, UsdShadeAttributeType::Output);
    // The connection makes no output named like the material's.
    const UsdShadeShader copied(stage->GetPrimAtPath(path("/root/Copy/Surface")));
    EXPECT_TRUE(copied.GetOutput(TfToken("out")));
    EXPECT_FALSE(copied.GetOutput(TfToken("surface")));
}
