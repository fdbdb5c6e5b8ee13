/*
 * Builds texture networks below a preview surface shader and checks the prims, inputs and
 * connections that result. A network runs from a primvar reader, through an optional 2D transform,
 * to a UV texture whose output feeds one input of the surface. The fixture prepares a material
 * with a connected surface shader, and the tests add their networks to it. Node names are made of
 * the input name and a suffix for the kind of node, which lets shaderAt find them again by path.
 */
#include "scene/sync/USDTextureNetwork.h"

#include "scene/sync/USDShaderInputs.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/UsdImagingTokens.h"
#include "platform/usd/UsdShadeMaterial.h"

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

const TfToken diffuseColor("diffuseColor");
// The texture output to connect, as name and type. The name comes back as the source name when the
// surface input's connection is read.
const USDTextureOutput rgbOutput{TfToken("rgb"), SdfValueTypeNames->Float3};

/// The shader the input's only connection comes from, with the source name.
std::pair<SdfPath, TfToken> onlySource(const UsdShadeInput& input)
{
    // The size is tested twice on purpose: EXPECT_EQ records the failure but carries on, and
    // ASSERT_EQ cannot be used in a function that returns a value. The plain test then keeps
    // sources[0] from being read when the list is empty.
    const std::vector<UsdShadeConnectionSourceInfo> sources = input.GetConnectedSources();
    EXPECT_EQ(sources.size(), 1u) << input.GetAttr().GetPath().GetString();
    if (sources.size() != 1)
        return {};
    return {sources[0].source.GetPath(), sources[0].sourceName};
}

// gtest makes a new instance for each test, so each one starts with its own stage, on which /Mat
// and its surface shader are freshly defined.
class USDTextureNetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        material = UsdShadeMaterial::Define(stage, path("/Mat"));
        const std::optional<UsdShadeShader> created =
            createUSDSurfaceShader(stage, material.GetPath(), UsdImagingTokens->UsdPreviewSurface);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use surface
        // without checking it first.
        ASSERT_TRUE(created);
        surface = *created;
        // findUSDSurfaceShader starts from this output. Without the connection it would find
        // nothing, as the /Bare material shows.
        material.CreateOutput(TfToken("surface"), SdfValueTypeNames->Token)
            .ConnectToSource(surface.ConnectableAPI(), TfToken("surface"));
    }

    // Get creates nothing: where there is no prim it returns an invalid shader, so callers look at
    // GetPrim().IsValid().
    UsdShadeShader shaderAt(const std::string& at) const { return UsdShadeShader::Get(stage, path(at)); }

    UsdStageRefPtr stage = UsdFixture::stage();
    UsdShadeMaterial material;
    UsdShadeShader surface;
};

TEST_F(USDTextureNetworkTest, SurfaceShadersAreNamedAfterTheirIdAndReplaced)
{
    EXPECT_EQ(surface.GetPath(), path("/Mat/SurfaceShader_UsdPreviewSurface"));
    EXPECT_EQ(getUSDShaderId(surface), UsdImagingTokens->UsdPreviewSurface);

    // Serves as a marker. If the second call reused the prim already there, the authored 0.25
    // would survive; its absence shows that the shader was made anew.
    surface.CreateInput(TfToken("roughness"), SdfValueTypeNames->Float).Set(0.25f);
    const std::optional<UsdShadeShader> again =
        createUSDSurfaceShader(stage, material.GetPath(), UsdImagingTokens->UsdPreviewSurface);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->GetInput(TfToken("roughness")).IsDefined());

    // An unknown id has to be refused without a trace, so the path that its name would lead to is
    // checked as well.
    EXPECT_FALSE(createUSDSurfaceShader(stage, material.GetPath(), TfToken("NoSuchShader")));
    EXPECT_FALSE(stage->GetPrimAtPath(path("/Mat/SurfaceShader_NoSuchShader")).IsValid());
}

TEST_F(USDTextureNetworkTest, SurfaceShadersAreFoundThroughTheSurfaceOutput)
{
    EXPECT_EQ(findUSDSurfaceShader(material)->GetPath(), surface.GetPath());
    EXPECT_EQ(findUSDSurfaceShader(material, UsdImagingTokens->UsdPreviewSurface)->GetPath(), surface.GetPath());
    // The id acts as a filter on the connected shader: a surface is there, but it is no texture,
    // so the result is empty.
    EXPECT_FALSE(findUSDSurfaceShader(material, UsdImagingTokens->UsdUVTexture));
    const UsdShadeMaterial bare = UsdShadeMaterial::Define(stage, path("/Bare"));
    EXPECT_FALSE(findUSDSurfaceShader(bare));
}

TEST_F(USDTextureNetworkTest, ANetworkFeedsTheInput)
{
    // The first nullopt leaves out scale and bias, the second the UV transform, so the reader
    // connects straight to the texture.
    ASSERT_TRUE(setUSDTextureShaderInput(surface, diffuseColor, std::nullopt, rgbOutput, std::nullopt));
    const std::string base = surface.GetPath().GetString() + "/diffuseColor_";
    const UsdShadeShader reader = shaderAt(base + "PrimvarReader");
    const UsdShadeShader texture = shaderAt(base + "UVTexture");
    ASSERT_TRUE(reader.GetPrim().IsValid());
    ASSERT_TRUE(texture.GetPrim().IsValid());
    EXPECT_FALSE(shaderAt(base + "Transform2d").GetPrim().IsValid());

    EXPECT_EQ(getUSDShaderId(reader), UsdImagingTokens->UsdPrimvarReader_float2);
    EXPECT_EQ(getUSDShadeShaderInputValue(reader, TfToken("varname"))->Get<TfToken>(), TfToken("st"));
    EXPECT_EQ(getUSDShaderId(texture), UsdImagingTokens->UsdUVTexture);
    EXPECT_EQ(getUSDShadeShaderInputValue(texture, TfToken("wrapS"))->Get<TfToken>(), TfToken("repeat"));
    EXPECT_EQ(getUSDShadeShaderInputValue(texture, TfToken("wrapT"))->Get<TfToken>(), TfToken("repeat"));
    EXPECT_EQ(getUSDShadeShaderInputValue(texture, TfToken("fallback"))->Get<GfVec4f>(), GfVec4f(1, 0.2f, 0.7f, 1));
    // Without a ScaleBias the two inputs are not created at all, rather than written with neutral
    // values.
    EXPECT_FALSE(texture.GetInput(TfToken("scale")).IsDefined());
    EXPECT_FALSE(texture.GetInput(TfToken("bias")).IsDefined());
    EXPECT_EQ(onlySource(texture.GetInput(TfToken("st"))), std::make_pair(reader.GetPath(), TfToken("result")));

    const UsdShadeInput input = surface.GetInput(diffuseColor);
    // The type is Color3f although rgbOutput is Float3, so it is not simply copied from the
    // texture output.
    EXPECT_EQ(input.GetTypeName(), SdfValueTypeNames->Color3f);
    EXPECT_EQ(onlySource(input), std::make_pair(texture.GetPath(), TfToken("rgb")));
    EXPECT_FALSE(getUSDTextureTransform2dShader(texture));

    // A second network gets the next free names and takes over the input.
    ASSERT_TRUE(setUSDTextureShaderInput(surface, diffuseColor, std::nullopt, rgbOutput, std::nullopt));
    // The plain name is taken by the first network, so the new nodes get a 0 appended.
    EXPECT_TRUE(shaderAt(base + "PrimvarReader0").GetPrim().IsValid());
    EXPECT_EQ(onlySource(surface.GetInput(diffuseColor)), std::make_pair(path(base + "UVTexture0"), TfToken("rgb")));
    // The first texture stays on the stage, merely disconnected. onlySource would have failed had
    // its connection been kept beside the new one.
    EXPECT_TRUE(texture.GetPrim().IsValid());
}

TEST_F(USDTextureNetworkTest, ATransformScaleAddsATransformNode)
{
    // Scale 2 and bias -1 map 0 to 1 onto -1 to 1 in the first three channels, so 0.5 becomes 0.
    // Scale 1 and bias 0 leave the fourth unchanged.
    const ScaleBias scaleBias{{2, 2, 2, 1}, {-1, -1, -1, 0}};
    ASSERT_TRUE(setUSDTextureShaderInput(surface, diffuseColor, scaleBias, rgbOutput, GfVec2f(4, 2)));
    const std::string base = surface.GetPath().GetString() + "/diffuseColor_";
    const UsdShadeShader reader = shaderAt(base + "PrimvarReader");
    const UsdShadeShader transform = shaderAt(base + "Transform2d");
    const UsdShadeShader texture = shaderAt(base + "UVTexture");
    ASSERT_TRUE(isUSDTransform2dShader(transform));
    EXPECT_EQ(getUSDTransform2dScale(transform), GfVec2f(4, 2));
    // The metadata is kept apart from the scale input: it reads (1, 1) while the node itself
    // scales by (4, 2).
    EXPECT_EQ(getUSDTransform2dMetadata(transform), GfVec2f(1, 1));
    EXPECT_EQ(onlySource(transform.GetInput(TfToken("in"))), std::make_pair(reader.GetPath(), TfToken("result")));
    EXPECT_EQ(onlySource(texture.GetInput(TfToken("st"))), std::make_pair(transform.GetPath(), TfToken("result")));
    EXPECT_EQ(getUSDTextureTransform2dShader(texture)->GetPath(), transform.GetPath());
    EXPECT_EQ(getUSDUVTextureScaleBias(texture), scaleBias);
}

TEST_F(USDTextureNetworkTest, UndeclaredInputsAreRefusedAfterBuilding)
{
    EXPECT_FALSE(setUSDTextureShaderInput(surface, TfToken("baseColor"), std::nullopt, rgbOutput, std::nullopt));
    const std::string base = surface.GetPath().GetString() + "/baseColor_";
    // The nodes are built before the input is refused, so false does not mean that the stage is
    // unchanged: reader and texture remain, connected to no surface input.
    EXPECT_TRUE(shaderAt(base + "PrimvarReader").GetPrim().IsValid());
    EXPECT_TRUE(shaderAt(base + "UVTexture").GetPrim().IsValid());
    EXPECT_FALSE(surface.GetInput(TfToken("baseColor")).IsDefined());
    EXPECT_FALSE(setUSDTextureShaderInput(UsdShadeShader(), diffuseColor, std::nullopt, rgbOutput, std::nullopt));
}

TEST_F(USDTextureNetworkTest, TransformsAreInsertedBetweenReaderAndTexture)
{
    // Makes the pieces one by one instead of through setUSDTextureShaderInput: a reader, a texture
    // fed by it, and a transform that is not connected to anything yet.
    const UsdShadeShader reader = createUSDPrimvarReaderShader(stage, surface.GetPath(), diffuseColor);
    const UsdShadeShader texture =
        createUSDUVTextureShader(stage, surface.GetPath(), diffuseColor, reader, std::nullopt, rgbOutput);
    const std::optional<UsdShadeShader> transform = createUSDTransform2dShader(stage, surface.GetPath(), diffuseColor);
    ASSERT_TRUE(transform);

    // With an invalid reader the texture's st has no source, so there is no link to insert into.
    // The refusal must leave the transform untouched, because the same node is used again below.
    const UsdShadeShader unfed = createUSDUVTextureShader(stage, surface.GetPath(), TfToken("x"), UsdShadeShader(),
                                                          std::nullopt, rgbOutput);
    EXPECT_FALSE(insertUSDTransform2dShader(unfed, *transform));
    EXPECT_FALSE(transform->GetInput(TfToken("in")).IsDefined());

    // Two links change together: the reader moves to the transform's in, and the transform takes
    // its place at the texture's st. If the first were left out, the texture would lose its
    // coordinates.
    ASSERT_TRUE(insertUSDTransform2dShader(texture, *transform));
    EXPECT_EQ(onlySource(texture.GetInput(TfToken("st"))), std::make_pair(transform->GetPath(), TfToken("result")));
    EXPECT_EQ(onlySource(transform->GetInput(TfToken("in"))), std::make_pair(reader.GetPath(), TfToken("result")));
    EXPECT_EQ(getUSDTextureTransform2dShader(texture)->GetPath(), transform->GetPath());
}

} // namespace
