/*
 * Checks the free functions that read and edit shader prims, using shaders defined on a fixture
 * stage. Three of the four shared shaders carry an id and one does not, because the id decides
 * which registry types, texture encodings and transform edits apply. The tests author through a
 * setter and read back through the matching getter or straight from the prim, so both directions
 * are covered. Scales, biases and inputs that were not authored read as empty results, and edits
 * refused for the wrong kind of shader must leave the prim untouched.
 */
#include "scene/sync/USDShaderInputs.h"

#include "scene/sync/OSMInputTokens.h"
#include "scene/sync/USDMaterialTokens.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/UsdImagingTokens.h"
#include "platform/usd/UsdShadeMaterial.h"

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

// An empty id leaves the id attribute unauthored, so the helper can also make a shader that a
// lookup by id cannot resolve.
UsdShadeShader shaderWithId(const UsdStageRefPtr& stage, const std::string& at, const TfToken& id)
{
    const UsdShadeShader shader = UsdShadeShader::Define(stage, path(at));
    if (!id.IsEmpty())
        shader.CreateIdAttr(VtValue(id));
    return shader;
}

// GoogleTest constructs the fixture anew for each test, so these initializers run every time. The
// stage has to be declared first: members are initialized in declaration order, and the shaders
// are defined on it.
class USDShaderInputsTest : public ::testing::Test
{
protected:
    UsdStageRefPtr stage = UsdFixture::stage();
    UsdShadeShader surface = shaderWithId(stage, "/Mat/Surface", UsdImagingTokens->UsdPreviewSurface);
    UsdShadeShader texture = shaderWithId(stage, "/Mat/Surface/Texture", UsdImagingTokens->UsdUVTexture);
    UsdShadeShader transform = shaderWithId(stage, "/Mat/Surface/Transform", UsdImagingTokens->UsdTransform2d);
    UsdShadeShader anonymous = shaderWithId(stage, "/Mat/Anonymous", TfToken());
};

TEST_F(USDShaderInputsTest, IdentifiersAndRegistryInputs)
{
    EXPECT_EQ(getUSDShaderId(surface), UsdImagingTokens->UsdPreviewSurface);
    EXPECT_TRUE(getUSDShaderId(anonymous).IsEmpty());
    EXPECT_TRUE(getUSDShaderId(UsdShadeShader()).IsEmpty());
    EXPECT_TRUE(isUSDUVTextureShader(texture));
    EXPECT_FALSE(isUSDUVTextureShader(transform));
    EXPECT_TRUE(isUSDTransform2dShader(transform));
    EXPECT_FALSE(isUSDTransform2dShader(anonymous));

    // No input has been authored on the prim yet, so the types come from the node that the id
    // stands for. A name the node lacks, such as baseColor, or a shader without an id gives an
    // invalid type name, which converts to false.
    EXPECT_EQ(getSdrShaderInputType(surface, TfToken("diffuseColor")), SdfValueTypeNames->Color3f);
    EXPECT_EQ(getSdrShaderInputType(surface, TfToken("normal")), SdfValueTypeNames->Normal3f);
    EXPECT_FALSE(getSdrShaderInputType(surface, TfToken("baseColor")));
    EXPECT_FALSE(getSdrShaderInputType(anonymous, TfToken("diffuseColor")));

    std::vector<TfToken> names;
    forAllSdrShaderInputNames(surface, [&names](const SdrShaderNode* node, const TfToken& name) {
        EXPECT_NE(node, nullptr);
        names.push_back(name);
        return true;
    });
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), TfToken("clearcoat"));
    int visits = 0;
    // Returning false ends the walk. The first call makes visits 1, and 1 < 2 goes on; the second
    // makes it 2 and stops.
    forAllSdrShaderInputNames(surface, [&visits](const SdrShaderNode*, const TfToken&) { return ++visits < 2; });
    EXPECT_EQ(visits, 2);
    // Without an id there is no node to walk, so the callback does not run and the counter keeps
    // its 2.
    forAllSdrShaderInputNames(anonymous, [&visits](const SdrShaderNode*, const TfToken&) { return ++visits > 0; });
    EXPECT_EQ(visits, 2);
}

TEST_F(USDShaderInputsTest, ExpectedTextureEncodingsComeFromThePredefinedDescriptions)
{
    const UsdShadeShader standard =
        shaderWithId(stage, "/Mat/Standard", USDMaterialTokens->OstrelStandardMaterial_4_0);
    EXPECT_TRUE(getUSDShaderInputTextureEncoding(standard, OSMInputTokens->normal).normalMapFormat);
    EXPECT_FALSE(getUSDShaderInputTextureEncoding(standard, OSMInputTokens->baseColor).normalMapFormat);
    // A shader without an id and an input unknown to the material both give a default-constructed
    // encoding, so callers get a usable value in either case.
    EXPECT_EQ(getUSDShaderInputTextureEncoding(anonymous, OSMInputTokens->normal), TextureEncoding());
    EXPECT_EQ(getUSDShaderInputTextureEncoding(standard, TfToken("noSuchInput")), TextureEncoding());
}

TEST_F(USDShaderInputsTest, InputsAndOutputsOfAnyShader)
{
    const TfToken name("amount");
    const UsdShadeInput created = getOrCreateUSDShadeShaderInput(anonymous, name, SdfValueTypeNames->Float);
    ASSERT_TRUE(created.IsDefined());
    created.Set(0.5f);
    // Asking again for the same name returns the existing input, and the 0.5 set before is still
    // there.
    EXPECT_EQ(getOrCreateUSDShadeShaderInput(anonymous, name, SdfValueTypeNames->Float), created);
    EXPECT_EQ(getUSDShadeShaderInputValue(anonymous, name)->Get<float>(), 0.5f);
    EXPECT_TRUE(getOrCreateUSDShadeShaderInput(anonymous, TfToken("other"), SdfValueTypeNames->Int).IsDefined());
    EXPECT_EQ(anonymous.GetInput(TfToken("other")).GetTypeName(), SdfValueTypeNames->Int);

    EXPECT_TRUE(removeUSDShadeShaderInput(anonymous, name));
    EXPECT_FALSE(anonymous.GetInput(name).IsDefined());
    EXPECT_FALSE(getUSDShadeShaderInputValue(anonymous, name));
    // Removing an input that does not exist counts as success: the result says that the input is
    // absent afterwards, not that something was deleted.
    EXPECT_TRUE(removeUSDShadeShaderInput(anonymous, TfToken("neverThere")));

    // The getter does not create anything: rgb is missing until an output is authored, whatever
    // the shader's id is.
    EXPECT_FALSE(getUSDShadeShaderOutput(texture, TfToken("rgb")));
    const std::optional<UsdShadeOutput> output =
        createUSDShadeShaderOutput(texture, {TfToken("rgb"), SdfValueTypeNames->Float3});
    ASSERT_TRUE(output && output->IsDefined());
    EXPECT_EQ(getUSDShadeShaderOutput(texture, TfToken("rgb"))->GetAttr(), output->GetAttr());

    EXPECT_EQ(castVtValueToType(VtValue(2), TfType::Find<float>()).Get<float>(), 2.0f);
    // A string has no conversion to float, so the value comes back unchanged and still holds the
    // string. Callers have to check the held type before they read a float from it.
    EXPECT_EQ(castVtValueToType(VtValue(std::string("x")), TfType::Find<float>()).Get<std::string>(), "x");
    EXPECT_EQ(castVtValueToType(VtValue(1.5f), TfType::Find<float>()).Get<float>(), 1.5f);
}

TEST_F(USDShaderInputsTest, TextureScaleBiasAndColourSpace)
{
    EXPECT_FALSE(getUSDUVTextureScaleBias(texture));
    ASSERT_TRUE(setUSDUVTextureBias(texture, GfVec4f(0, 1, 0, 0)));
    EXPECT_FALSE(getUSDUVTextureScale(texture));
    // With just the bias authored, the combined getter fills the missing scale with ones, while
    // the single scale getter still reports none. With neither authored the combined result is
    // empty.
    EXPECT_EQ(getUSDUVTextureScaleBias(texture), (ScaleBias{{1, 1, 1, 1}, {0, 1, 0, 0}}));

    // Scale 2 and bias -1 map [0, 1] to [-1, 1]: 0 gives -1, 0.5 gives 0 and 1 gives 1. The fourth
    // channel passes through with scale 1 and bias 0.
    const ScaleBias scaleBias{{2, 2, 2, 1}, {-1, -1, -1, 0}};
    ASSERT_TRUE(setUSDUVTextureScaleBias(texture, scaleBias));
    EXPECT_EQ(getUSDUVTextureScaleBias(texture), scaleBias);
    EXPECT_EQ(texture.GetInput(TfToken("scale")).GetTypeName(), SdfValueTypeNames->Float4);
    EXPECT_FALSE(setUSDUVTextureScaleBias(UsdShadeShader(), scaleBias));

    struct Case
    {
        int code;
        const char* token;
    };
    // Codes other than 1 and 2 give auto instead of failing. The cases share one texture, so each
    // call also has to overwrite the token left by the one before.
    for (const Case& c : {Case{1, "raw"}, Case{2, "sRGB"}, Case{0, "auto"}, Case{7, "auto"}, Case{-1, "auto"}}) {
        ASSERT_TRUE(setUSDUVTextureSourceColorSpace(texture, c.code)) << c.code;
        EXPECT_EQ(getUSDShadeShaderInputValue(texture, TfToken("sourceColorSpace"))->Get<TfToken>(), TfToken(c.token))
            << c.code;
    }
}

TEST_F(USDShaderInputsTest, TextureFileIsConnectedOnce)
{
    const UsdShadeMaterial material = UsdShadeMaterial::Get(stage, path("/Mat"));
    const UsdShadeMaterial defined = material ? material : UsdShadeMaterial::Define(stage, path("/Mat"));
    const UsdShadeInput materialInput = defined.CreateInput(TfToken("baseColor_file"), SdfValueTypeNames->Asset);
    materialInput.Set(SdfAssetPath("wood.png"));

    EXPECT_TRUE(connectUSDUVTextureFile(texture, materialInput));
    // Connecting the same input again succeeds without adding a second source, so the call can be
    // repeated.
    EXPECT_TRUE(connectUSDUVTextureFile(texture, materialInput));
    const std::vector<UsdShadeConnectionSourceInfo> sources = texture.GetInput(TfToken("file")).GetConnectedSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].sourceName, TfToken("baseColor_file"));
    // A source matches on attribute kind, prim path and name together; each negative check below
    // changes one of these and keeps the rest.
    EXPECT_TRUE(hasUSDConnectedSource(sources, UsdShadeAttributeType::Input, path("/Mat"), TfToken("baseColor_file")));
    EXPECT_FALSE(hasUSDConnectedSource(sources, UsdShadeAttributeType::Output, path("/Mat"), TfToken("baseColor_file")));
    EXPECT_FALSE(hasUSDConnectedSource(sources, UsdShadeAttributeType::Input, path("/Other"), TfToken("baseColor_file")));
}

TEST_F(USDShaderInputsTest, TransformScaleAndInitialScale)
{
    // A texture has an input named scale too, of type Float4, so a two-component write meant for a
    // transform must be refused and leave nothing behind.
    EXPECT_FALSE(setUSDTransform2dScale(texture, GfVec2f(2, 2)));
    EXPECT_FALSE(texture.GetInput(TfToken("scale")).IsDefined());
    EXPECT_FALSE(setUSDTransform2dMetadata(texture, GfVec2f(2, 2)));
    EXPECT_FALSE(texture.HasSdrMetadataByKey(TfToken("initial_scale")));

    EXPECT_FALSE(getUSDTransform2dScale(transform));
    ASSERT_TRUE(setUSDTransform2dScale(transform, GfVec2f(4, 2)));
    EXPECT_EQ(getUSDTransform2dScale(transform), GfVec2f(4, 2));

    // The initial scale lives in shader metadata, apart from the scale input: the input already
    // holds (4, 2) and the metadata is still absent.
    EXPECT_FALSE(getUSDTransform2dMetadata(transform));
    ASSERT_TRUE(setUSDTransform2dMetadata(transform, GfVec2f(3, 0.25f)));
    EXPECT_EQ(getUSDTransform2dMetadata(transform), GfVec2f(3, 0.25f));
    // Text that does not read as a float2 gives nothing.
    transform.SetSdrMetadataByKey(TfToken("initial_scale"), "string(\"x\")");
    EXPECT_FALSE(getUSDTransform2dMetadata(transform));
    transform.SetSdrMetadataByKey(TfToken("initial_scale"), "garbage");
    EXPECT_FALSE(getUSDTransform2dMetadata(transform));
}

} // namespace
