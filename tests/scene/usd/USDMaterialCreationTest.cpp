/*
 * Checks how materials are built on a USD stage and how values are then assigned to the inputs of
 * their surface shader. The fixture gives each test a new stage and a new texture file record; a
 * test creates a material, looks up its shader and usually passes values through
 * setUSDMaterialShaderInputValue. Results are read back by following connections on the stage, so
 * wiring and reuse are tested along with values. Some tests assign to the same input more than
 * once, and there the order of calls matters, because each one starts from the network the last
 * one left.
 */
#include "scene/usd/USDMaterialCreation.h"
#include "scene/usd/USDMaterialShaderInput.h"

#include "scene/sync/USDShaderGraph.h"
#include "scene/sync/USDShaderInputs.h"
#include "scene/sync/USDTextureNetwork.h"
#include "scene/usdtools/CustomData.h"

#include "scene/SceneLogRecorder.h"
#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/UsdImagingTokens.h"

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

// The encoding is the default one; a test that needs a normal map format, a tiling or a swap sets
// it on the returned value before assigning it.
ShaderInputValue constantValue(const VtValue& value)
{
    return ShaderInputValue(value, TextureEncoding());
}

// No image is written for the name, since the tests look at the authored network and not at
// pixels.
ShaderInputValue textureValue(const std::string& file)
{
    return ShaderInputValue(SdfAssetPath(file), TextureEncoding(), std::nullopt, false);
}

class USDMaterialCreationTest : public ::testing::Test
{
protected:
    // The materials of these tests are made below /root, so it has to exist before a test body
    // runs.
    void SetUp() override { stage->SetDefaultPrim(stage->DefinePrim(path("/root"))); }

    /// A standard material at /root/Mat_0 without inputs.
    std::pair<UsdShadeMaterial, UsdShadeShader> standardMaterial()
    {
        // No instance is given, yet the result is dereferenced without a check: the helper relies
        // on creation falling back to the standard surface shader. The name is free on the new
        // stage, so the suffix is 0.
        const UsdShadeMaterial material = createUSDShadeMaterial(stage, "Mat", path("/root"), std::nullopt, true);
        return {material, *findUSDSurfaceShader(material)};
    }
    std::vector<UsdShadeShader> texturesOf(const UsdShadeShader& shader, const char* input) const
    {
        // Starts from the shader input and follows its connections, so a texture prim that is
        // still on the stage but no longer connected is not counted.
        return findUVTextureUSDShadeShaders(shader.GetInput(TfToken(input)));
    }

    UsdStageRefPtr stage = UsdFixture::stage();
    // Handed to the assignments of a test as shared state between calls. One test swaps in an
    // empty one to show that reuse also works without it.
    USDTextureFileInputs textureFiles;
};

// The stage is changed step by step, and each expected name depends on the prims left by the steps
// before it.
TEST_F(USDMaterialCreationTest, MaterialsAreCreatedUnderUniqueNames)
{
    const UsdShadeMaterial wood = createUSDShadeMaterial(stage, "wood", path("/root"), USDMaterialInstance(), true);
    ASSERT_TRUE(wood);
    EXPECT_EQ(wood.GetPath(), path("/root/wood_0"));
    EXPECT_TRUE(Ptv::USDTools::isPredefined(wood.GetPrim()));
    const std::optional<UsdShadeShader> shader = findUSDSurfaceShader(wood);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->GetPath(), path("/root/wood_0/SurfaceShader_OstrelStandardMaterial_4_0"));
    EXPECT_TRUE(shader->GetInputs(true).empty());

    // The extra attribute is a marker. The second call returns the same path without it, so a
    // predefined material of that name is rebuilt in place and does not get the next number.
    wood.GetPrim().CreateAttribute(TfToken("leftOver"), SdfValueTypeNames->Float);
    const UsdShadeMaterial again = createUSDShadeMaterial(stage, "wood", path("/root"), USDMaterialInstance(), true);
    EXPECT_EQ(again.GetPath(), path("/root/wood_0"));
    EXPECT_FALSE(again.GetPrim().HasAttribute(TfToken("leftOver")));

    // An untyped prim without the predefined mark now holds the name. It must not be overwritten,
    // so the counter moves on from wood_0 to wood_1.
    stage->RemovePrim(path("/root/wood_0"));
    stage->DefinePrim(path("/root/wood_0"));
    EXPECT_EQ(createUSDShadeMaterial(stage, "wood", path("/root"), std::nullopt, true).GetPath(),
              path("/root/wood_1"));
    // An empty name becomes "default". With the last argument true the prim gets a number and the
    // predefined mark; with false it gets neither.
    EXPECT_EQ(createUSDShadeMaterial(stage, "", path("/root"), std::nullopt, true).GetPath(), path("/root/default_0"));
    EXPECT_EQ(createUSDShadeMaterial(stage, "", path("/root"), std::nullopt, false).GetPath(), path("/root/default"));
    EXPECT_FALSE(Ptv::USDTools::isPredefined(stage->GetPrimAtPath(path("/root/default"))));

    USDMaterialInstance preview;
    preview.shaderId = UsdImagingTokens->UsdPreviewSurface.GetString();
    preview.inputs.addShaderInputValue("roughness", constantValue(VtValue(0.25f)));
    // UsdPreviewSurface has no input of this name. It is skipped, while the valid roughness beside
    // it is still written and the material is still created.
    preview.inputs.addShaderInputValue("notAnInput", constantValue(VtValue(1.0f)));
    const UsdShadeMaterial previewMaterial = createUSDShadeMaterial(stage, "p", path("/root"), preview, true);
    const UsdShadeShader previewShader = *findUSDSurfaceShader(previewMaterial, UsdImagingTokens->UsdPreviewSurface);
    EXPECT_EQ(getUSDShadeShaderInputValue(previewShader, TfToken("roughness"))->Get<float>(), 0.25f);
    EXPECT_FALSE(previewShader.GetInput(TfToken("notAnInput")).IsDefined());

    USDMaterialInstance unknown;
    // An identifier that names no known shader still yields a valid material, but one without a
    // surface shader, so callers must check the optional before using it.
    unknown.shaderId = "NoSuchShader";
    const UsdShadeMaterial bare = createUSDShadeMaterial(stage, "bare", path("/root"), unknown, true);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(findUSDSurfaceShader(bare));
}

// Three textured inputs name two files, so the material should expose two file inputs: one shared
// by baseColor and roughness, one for metallic.
TEST_F(USDMaterialCreationTest, TexturesOfOneFileShareOneMaterialInput)
{
    USDMaterialInstance instance;
    instance.inputs.addShaderInputValue("baseColor", textureValue("wood.png"));
    instance.inputs.addShaderInputValue("roughness", textureValue("wood.png"));
    instance.inputs.addShaderInputValue("metallic", textureValue("metal.png"));
    const UsdShadeMaterial material = createUSDShadeMaterial(stage, "wood", path("/root"), instance, true);
    const std::vector<UsdShadeInput> materialInputs = material.GetInputs(true);
    ASSERT_EQ(materialInputs.size(), 2u);
    const UsdShadeShader shader = *findUSDSurfaceShader(material);
    for (const char* input : {"baseColor", "roughness"}) {
        const std::vector<UsdShadeShader> textures = texturesOf(shader, input);
        ASSERT_EQ(textures.size(), 1u) << input;
        // Resolving leads from the file input of the texture shader to the attribute that holds
        // the path. That is the material's baseColor input even when the walk starts at roughness,
        // so one edit there changes both textures.
        const std::optional<USDResolvedInputValue> file =
            resolveUSDShadeInputValue(textures[0].GetInput(TfToken("file")));
        ASSERT_TRUE(file) << input;
        EXPECT_EQ(file->attribute.GetPrim().GetPath(), material.GetPath()) << input;
        EXPECT_EQ(file->attribute.GetName(), TfToken("inputs:baseColor")) << input;
    }
}

TEST_F(USDMaterialCreationTest, ConstantsAreAdjustedByScaleBiasAndTiling)
{
    const auto [material, shader] = standardMaterial();
    ShaderInputValue normal = constantValue(VtValue(GfVec3f(0.5f, 1.0f, 0.0f)));
    // This format stores components in 0 to 1, which are remapped by scale 2 and bias -1: 0.5 * 2
    // - 1 = 0, 1 * 2 - 1 = 1 and 0 * 2 - 1 = -1.
    normal.textureEncoding.normalMapFormat = NormalMapFormat{0, 1};
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "normal", normal, textureFiles));
    EXPECT_EQ(getUSDShadeShaderInputValue(shader, TfToken("normal"))->Get<GfVec3f>(), GfVec3f(0.0f, 1.0f, -1.0f));

    ShaderInputValue height = constantValue(VtValue(1.0f));
    // The height is divided by the smaller of the two tiling factors: 1.0 / min(4, 2) = 0.5.
    height.textureScale = GfVec2f(4, 2);
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "heightScale", height, textureFiles));
    EXPECT_EQ(getUSDShadeShaderInputValue(shader, TfToken("heightScale"))->Get<float>(), 0.5f);
    // A factor of zero would divide by zero, so the divisor is held at 1e-4 or above: min(0, 3) =
    // 0 becomes 1e-4 and the height 10000.
    height.textureScale = GfVec2f(0, 3);
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "heightScale", height, textureFiles));
    EXPECT_FLOAT_EQ(getUSDShadeShaderInputValue(shader, TfToken("heightScale"))->Get<float>(), 1.0f / 1e-4f);
    // Tiling leaves other inputs alone.
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "roughness", height, textureFiles));
    EXPECT_EQ(getUSDShadeShaderInputValue(shader, TfToken("roughness"))->Get<float>(), 1.0f);

    // Three ways to be refused by return value: a value with neither constant nor texture, an
    // input the shader does not declare, and an invalid shader.
    EXPECT_FALSE(setUSDMaterialShaderInputValue(material, shader, "roughness", ShaderInputValue(), textureFiles));
    EXPECT_FALSE(setUSDMaterialShaderInputValue(material, shader, "noSuchInput", height, textureFiles));
    EXPECT_FALSE(setUSDMaterialShaderInputValue(material, UsdShadeShader(), "roughness", height, textureFiles));
}

TEST_F(USDMaterialCreationTest, ARefusedConstantIsReportedAsAFailure)
{
    const auto [material, shader] = standardMaterial();
    // Recording starts after the material is made, so the exact comparisons below cover the
    // messages of the assignments alone.
    SceneLogRecorder log(QStringLiteral("SceneGraph"));
    EXPECT_FALSE(setUSDMaterialShaderInputValue(material, shader, "roughness", constantValue(VtValue(std::string("x"))),
                                                textureFiles));
    EXPECT_EQ(log.lines(), QStringList{"1 Fail to assign value on ShaderNode input '/root/Mat_0[roughness]'"});

    // A refused constant leaves the input as it was: still fed by its texture.
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "baseColor", textureValue("wood.png"), textureFiles));
    // Kept to compare with the state after the refusal; an equal path later shows that the network
    // was not taken down and wired anew under another name.
    const std::vector<UsdShadeShader> before = texturesOf(shader, "baseColor");
    ASSERT_EQ(before.size(), 1u);
    // Without this the next comparison would also see the message about roughness.
    log.clear();
    EXPECT_FALSE(setUSDMaterialShaderInputValue(material, shader, "baseColor",
                                                constantValue(VtValue(std::string("red"))), textureFiles));
    EXPECT_EQ(log.lines(), QStringList{"1 Fail to assign value on ShaderNode input '/root/Mat_0[baseColor]'"});
    const std::vector<UsdShadeShader> after = texturesOf(shader, "baseColor");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].GetPath(), before[0].GetPath());
    // The type is checked because an assignment may retype an input to suit its value; a string
    // that was refused must not leave such a trace.
    EXPECT_EQ(shader.GetInput(TfToken("baseColor")).GetTypeName(), SdfValueTypeNames->Color3f);
}

TEST_F(USDMaterialCreationTest, NormalTexturesGetTheScaleBiasTheirInputExpects)
{
    const auto [material, shader] = standardMaterial();
    struct Case
    {
        NormalMapFormat declared;
        ScaleBias expected;
    };
    // With {0, 0} the green channel is flipped: a stored green of 1 gives 1 * -2 + 1 = -1, where
    // {0, 1} gives 1 * 2 - 1 = 1. Red and blue are remapped alike in both, and alpha is left as it
    // is.
    const Case cases[] = {{{0, 1}, {{2, 2, 2, 1}, {-1, -1, -1, 0}}}, {{0, 0}, {{2, -2, 2, 1}, {-1, 1, -1, 0}}}};
    // Both passes assign the same file to the same input, so the second also shows that scale and
    // bias follow the newly declared format while one texture stays connected.
    for (const Case& c : cases) {
        ShaderInputValue value = textureValue("normal.png");
        value.textureEncoding = TextureEncoding{1, c.declared};
        ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "normal", value, textureFiles));
        const std::vector<UsdShadeShader> textures = texturesOf(shader, "normal");
        ASSERT_EQ(textures.size(), 1u);
        EXPECT_EQ(getUSDUVTextureScaleBias(textures[0]), c.expected);
        // Normals are vectors and not colours; a "raw" source is read without a colour conversion
        // that would bend them.
        EXPECT_EQ(getUSDShadeShaderInputValue(textures[0], TfToken("sourceColorSpace"))->Get<TfToken>(),
                  TfToken("raw"));
    }

    // Data already in the expected encoding, without a transform: warned.
    SceneLogRecorder log(QStringLiteral("SceneGraph"));
    ShaderInputValue expected = textureValue("coat.png");
    // Unlike the formats above, {1, 1} needs no remapping, so no scale or bias is authored. The
    // assignment succeeds all the same and the message is a mere warning.
    expected.textureEncoding = TextureEncoding{1, NormalMapFormat{1, 1}};
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "coatNormal", expected, textureFiles));
    const std::vector<UsdShadeShader> textures = texturesOf(shader, "coatNormal");
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(log.lines(), QStringList{"1 No 'scale' or 'bias' defined on the UsdUVTexture shader '" +
                                       QString::fromStdString(textures[0].GetPath().GetString()) +
                                       "' (the rendering may be incorrect)"});
}

TEST_F(USDMaterialCreationTest, TexturesAreReusedAndTiledFromTheirInitialScale)
{
    const auto [material, shader] = standardMaterial();
    ShaderInputValue value = textureValue("wood.png");
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "baseColor", value, textureFiles));
    // An empty record knows nothing of wood.png, so the single material input found below comes
    // from recognising the network already on the stage.
    USDTextureFileInputs fresh;
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "baseColor", value, fresh));
    std::vector<UsdShadeShader> textures = texturesOf(shader, "baseColor");
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(material.GetInputs(true).size(), 1u);
    EXPECT_EQ(shader.GetInput(TfToken("baseColor")).GetConnectedSources()[0].sourceName, TfToken("rgb"));

    // A transform already scaled (3, 3) without initial scale.
    const std::optional<UsdShadeShader> transform =
        createUSDTransform2dShader(stage, shader.GetPath(), TfToken("baseColor"));
    ASSERT_TRUE(transform);
    // Without this metadata nothing tells which part of the scale is the starting one, so the next
    // assignment has to take the current (3, 3) for it.
    transform->ClearSdrMetadataByKey(TfToken("initial_scale"));
    setUSDTransform2dScale(*transform, GfVec2f(3, 3));
    ASSERT_TRUE(insertUSDTransform2dShader(textures[0], *transform));

    value.textureScale = GfVec2f(2, 2);
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "baseColor", value, fresh));
    // The first tiling stores (3, 3) as the initial scale and then writes 3 * 2 = 6.
    EXPECT_EQ(getUSDTransform2dMetadata(*transform), GfVec2f(3, 3));
    EXPECT_EQ(getUSDTransform2dScale(*transform), GfVec2f(6, 6));
    value.textureScale = GfVec2f(4, 4);
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "baseColor", value, fresh));
    // The factor is applied to the stored initial scale, 3 * 4 = 12, and not to the current one,
    // which would give 6 * 4 = 24. Repeated assignments therefore do not pile up.
    EXPECT_EQ(getUSDTransform2dScale(*transform), GfVec2f(12, 12));
    EXPECT_EQ(texturesOf(shader, "baseColor").size(), 1u);

    // A texture without transform gets one.
    ShaderInputValue tiled = textureValue("rough.png");
    tiled.textureScale = GfVec2f(2, 5);
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "roughness", tiled, fresh));
    // at(0) throws if no texture is connected, which ends the test as a failure instead of reading
    // past the end.
    const std::optional<UsdShadeShader> added = getUSDTextureTransform2dShader(texturesOf(shader, "roughness").at(0));
    ASSERT_TRUE(added);
    EXPECT_EQ(getUSDTransform2dScale(*added), GfVec2f(2, 5));
}

TEST_F(USDMaterialCreationTest, SwappedChannelsAndConstantsOverTextures)
{
    const auto [material, shader] = standardMaterial();
    ShaderInputValue swapped = textureValue("bgr.png");
    swapped.swapRedBlue = true;
    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "baseColor", swapped, textureFiles));
    const std::vector<UsdShadeShader> textures = texturesOf(shader, "baseColor");
    ASSERT_EQ(textures.size(), 1u);
    // The swap is made by connecting to another output of the texture shader, "bgr" in place of
    // "rgb".
    EXPECT_EQ(shader.GetInput(TfToken("baseColor")).GetConnectedSources()[0].sourceName, TfToken("bgr"));

    ASSERT_TRUE(setUSDMaterialShaderInputValue(material, shader, "baseColor",
                                               constantValue(VtValue(GfVec3f(1, 0, 0))), textureFiles));
    // In UsdShade a connected source wins over a value on the input, so the constant would have no
    // effect while the connection stood. The texture prim is disconnected but stays on the stage.
    EXPECT_FALSE(shader.GetInput(TfToken("baseColor")).HasConnectedSource());
    EXPECT_TRUE(textures[0].GetPrim().IsValid());
}

TEST_F(USDMaterialCreationTest, AnInputNoNetworkCanFeedKeepsItsOldOne)
{
    const auto [material, shader] = standardMaterial();
    // The network is built by hand because the input "custom" is not part of the standard shader,
    // so the regular assignment could not make it.
    const UsdShadeShader texture = UsdShadeShader::Define(stage, path("/root/Mat_0/Old"));
    texture.CreateIdAttr(VtValue(UsdImagingTokens->UsdUVTexture));
    shader.CreateInput(TfToken("custom"), SdfValueTypeNames->Float3)
        .ConnectToSource(texture.ConnectableAPI(), TfToken("rgb"), UsdShadeAttributeType::Output);
    // Another output is asked for: the network is not reused, and the shader
    // does not declare the input, so no new one could be built.
    ShaderInputValue value = textureValue("x.png");
    value.textureOutput = USDTextureOutput(TfToken("a"), SdfValueTypeNames->Float);
    EXPECT_FALSE(setUSDMaterialShaderInputValue(material, shader, "custom", value, textureFiles));
    // The old network may be given up only once a replacement exists; a failed assignment must
    // leave both the prim and its connection.
    EXPECT_TRUE(texture.GetPrim().IsValid());
    EXPECT_TRUE(shader.GetInput(TfToken("custom")).HasConnectedSource());
}

} // namespace
