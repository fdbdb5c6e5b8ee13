#include "scene/usd/USDMaterialReading.h"

#include "scene/SceneGraph/BasisMaterialDefinition.h"
#include "scene/SceneGraph/UniformColorMaterialDefinition.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/sync/USDTextureNetwork.h"
#include "scene/usd/USDMaterialCreation.h"
#include "scene/usd/USDMaterialDisplay.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/UsdImagingTokens.h"

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

class USDMaterialReadingTest : public ::testing::Test
{
protected:
    void SetUp() override { stage->SetDefaultPrim(stage->DefinePrim(path("/root"))); }

    UsdStageRefPtr stage = UsdFixture::stage();
};

TEST_F(USDMaterialReadingTest, CreatedMaterialsReadBack)
{
    USDMaterialInstance created;
    ShaderInputValue texture;
    texture.texturePath = SdfAssetPath("wood.png");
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
    EXPECT_FALSE(baseColor.value);
    ASSERT_TRUE(baseColor.texturePath);
    EXPECT_EQ(baseColor.texturePath->GetAssetPath(), "wood.png");
    ASSERT_TRUE(baseColor.textureOutput);
    EXPECT_EQ(baseColor.textureOutput->first, TfToken("rgb"));
    EXPECT_EQ(baseColor.textureOutput->second, SdfValueTypeNames->Color3f);
    EXPECT_EQ(baseColor.scaleBias, texture.scaleBias);
    ASSERT_TRUE(baseColor.sourceShaderInput);
    EXPECT_EQ(baseColor.sourceShaderInput->second, TfToken("baseColor"));
    EXPECT_EQ(read.inputs.getShaderInputValue("roughness").value->Get<float>(), 0.25f);
    EXPECT_FALSE(read.inputs.getShaderInputValue("roughness").scaleBias);

    EXPECT_TRUE(readUSDMaterialInstance(UsdFixture::material(stage, "/root/Bare")).shaderId.empty());
}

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
    EXPECT_EQ(findPreferredUSDShadeShader(getUSDMaterialSurfaceShaders(material))->GetPath(), standard.GetPath());
    EXPECT_EQ(findPreferredUSDShadeShader({preview})->GetPath(), preview.GetPath());
    EXPECT_FALSE(findPreferredUSDShadeShader({}));
}

TEST_F(USDMaterialReadingTest, RecordsOfDefinitions)
{
    const USDMaterialInstance grey =
        createUSDMaterialInstance(std::optional<Ptv::Module::ColorRGBA>(Ptv::Module::ColorRGBA(0.5f, 0.5f, 0.5f, 1)));
    EXPECT_EQ(grey.shaderId, "OstrelStandardMaterial_4_0");
    EXPECT_EQ(grey.inputs.getShaderInputNames(), std::vector<std::string>{"baseColor"});
    const ShaderInputValue& baseColor = grey.inputs.getShaderInputValue("baseColor");
    EXPECT_EQ(baseColor.value->Get<GfVec4f>(), GfVec4f(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(baseColor.textureEncoding.colorSpace, 2);

    const USDMaterialInstance red = createUSDMaterialInstance(
        std::shared_ptr<MaterialDefinition>(UniformColorMaterialDefinition::getRed()));
    EXPECT_EQ(red.inputs.getShaderInputValue("baseColor").value->Get<GfVec4f>(), GfVec4f(1, 0, 0, 1));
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
    shader.CreateInput(TfToken("diffuseColor"), SdfValueTypeNames->Color3f).Set(GfVec3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(getUSDMaterialDisplayColor(material)->a, 1.0f);

    const GlfSimpleMaterial fixed = createDefaultGlfSimpleMaterial();
    EXPECT_EQ(fixed.GetAmbient(), GfVec4f(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(fixed.GetSpecular(), GfVec4f(0.7f, 0.7f, 0.7f, 1));
    EXPECT_EQ(fixed.GetShininess(), 32.0);
}

TEST_F(USDMaterialReadingTest, NodeGraphInputsAreRetyped)
{
    const UsdShadeMaterial material = UsdFixture::material(stage, "/root/M");
    const UsdShadeInput created = getOrCreateUSDShadeNodeGraphInput(material, TfToken("file"), SdfValueTypeNames->Asset);
    EXPECT_EQ(getOrCreateUSDShadeNodeGraphInput(material, TfToken("file"), SdfValueTypeNames->Asset), created);
    EXPECT_TRUE(getOrCreateUSDShadeNodeGraphInput(material, TfToken("other"), SdfValueTypeNames->Float).IsDefined());
}

} // namespace
