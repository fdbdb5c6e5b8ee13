/*
 * Checks the record kept for one shader input and the collection that stores such records by name.
 * A record is made either from a constant value or from a texture path, and the tests read back
 * which fields each form fills and which stay empty. The collection is checked for lookups of
 * absent names, for repeated names, and for listing and visiting. The tests share no state, as
 * each builds its own records and collections.
 */
#include "scene/sync/ShaderInputValues.h"

#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Ptv::SceneGraph;

namespace {

// The short form for tests that only need some value: default encoding, with the optional
// arguments left out.
ShaderInputValue constant(float value)
{
    return ShaderInputValue(VtValue(value), TextureEncoding());
}

TEST(ShaderInputValuesTest, UnknownNamesShareOneEmptyRecord)
{
    ShaderInputValues values;
    values.addShaderInputValue("roughness", constant(0.5f));
    const ShaderInputValue& missing = values.getShaderInputValue("metallic");
    // Addresses are compared, not contents: each miss has to return a reference to the same
    // record.
    EXPECT_EQ(&missing, &values.getShaderInputValue("opacity"));
    // This collection is a temporary, so the empty record cannot live inside one collection; it
    // has to be shared by all of them.
    EXPECT_EQ(&missing, &ShaderInputValues().getShaderInputValue("metallic"));
    EXPECT_FALSE(missing.value);
    EXPECT_FALSE(missing.texturePath);
    EXPECT_EQ(missing.textureEncoding, TextureEncoding());
    EXPECT_EQ(missing.textureEncoding.colorSpace, 0);
    EXPECT_FALSE(missing.textureEncoding.normalMapFormat);
    EXPECT_FALSE(missing.sourceShaderInput);
    EXPECT_FALSE(missing.swapRedBlue);
    EXPECT_FALSE(missing.textureScale);
    EXPECT_FALSE(missing.textureOutput);
    EXPECT_FALSE(missing.scaleBias);
    // The lookups above must not have inserted the name they failed to find.
    EXPECT_FALSE(values.hasShaderInput("metallic"));
}

TEST(ShaderInputValuesTest, TheConstantAndTheTextureFormFillTheirOwnFields)
{
    const UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdShadeShader shader = UsdShadeShader::Define(stage, SdfPath("/Shader"));
    TextureEncoding normal;
    normal.colorSpace = 1;
    normal.normalMapFormat = NormalMapFormat{1, 1};

    // From here on this local hides the helper function of the same name.
    const ShaderInputValue constant(VtValue(0.5f), normal, ShaderInputValue::Source(shader, TfToken("roughness")),
                                    GfVec2f(2, 3));
    ASSERT_TRUE(constant.value);
    EXPECT_EQ(constant.value->Get<float>(), 0.5f);
    EXPECT_FALSE(constant.texturePath);
    EXPECT_EQ(constant.textureEncoding, normal);
    ASSERT_TRUE(constant.sourceShaderInput);
    EXPECT_EQ(constant.sourceShaderInput->first.GetPath(), SdfPath("/Shader"));
    EXPECT_EQ(constant.sourceShaderInput->second, TfToken("roughness"));
    EXPECT_FALSE(constant.swapRedBlue);
    EXPECT_EQ(constant.textureScale, GfVec2f(2, 3));
    EXPECT_FALSE(constant.textureOutput);
    EXPECT_FALSE(constant.scaleBias);
    // Arguments left out stay empty optionals; they do not turn into a default such as a scale of
    // (1, 1).
    const ShaderInputValue bare(VtValue(1), TextureEncoding());
    EXPECT_FALSE(bare.sourceShaderInput);
    EXPECT_FALSE(bare.textureScale);

    const ScaleBias scaleBias{GfVec4f(2, 2, 2, 1), GfVec4f(-1, -1, -1, 0)};
    const ShaderInputValue texture(SdfAssetPath("wood.png", "/maps/wood.png"), normal, std::nullopt, true,
                                   GfVec2f(4, 4), ShaderInputValue::TextureOutput(TfToken("r"), SdfValueTypeNames->Float),
                                   scaleBias);
    EXPECT_FALSE(texture.value);
    ASSERT_TRUE(texture.texturePath);
    // Equality of SdfAssetPath covers the authored and the resolved path, so both must be carried
    // over.
    EXPECT_EQ(*texture.texturePath, SdfAssetPath("wood.png", "/maps/wood.png"));
    EXPECT_EQ(texture.textureEncoding, normal);
    EXPECT_FALSE(texture.sourceShaderInput);
    EXPECT_TRUE(texture.swapRedBlue);
    EXPECT_EQ(texture.textureScale, GfVec2f(4, 4));
    ASSERT_TRUE(texture.textureOutput);
    EXPECT_EQ(texture.textureOutput->first, TfToken("r"));
    EXPECT_EQ(texture.textureOutput->second, SdfValueTypeNames->Float);
    EXPECT_EQ(texture.scaleBias, scaleBias);
    const ShaderInputValue plainTexture(SdfAssetPath("a.png"), TextureEncoding(), std::nullopt, false);
    EXPECT_FALSE(plainTexture.textureScale);
    EXPECT_FALSE(plainTexture.textureOutput);
    EXPECT_FALSE(plainTexture.scaleBias);
}

TEST(ShaderInputValuesTest, TheFirstRecordOfANameStays)
{
    ShaderInputValues values;
    values.addShaderInputValue("roughness", constant(0.25f));
    values.addShaderInputValue("roughness", constant(0.75f));
    ASSERT_TRUE(values.hasShaderInput("roughness"));
    // The second add under a taken name is dropped: 0.25 stays, 0.75 is lost, and the name is
    // listed once.
    EXPECT_EQ(values.getShaderInputValue("roughness").value->Get<float>(), 0.25f);
    EXPECT_EQ(values.getShaderInputNames(), std::vector<std::string>{"roughness"});
}

TEST(ShaderInputValuesTest, NamesAreListedAndVisited)
{
    ShaderInputValues values;
    EXPECT_TRUE(values.getShaderInputNames().empty());
    const std::vector<std::string> added{"baseColor", "roughness", "normal", "opacity"};
    for (const std::string& name : added)
        values.addShaderInputValue(name, constant(1.0f));
    const std::vector<std::string> names = values.getShaderInputNames();
    // Compared as sets because the order of the names is left open. The size check after it
    // catches a name listed twice, which a set would hide.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), std::set<std::string>(added.begin(), added.end()));
    EXPECT_EQ(names.size(), added.size());

    int visits = 0;
    values.forAllShaderInputNames([&visits](const std::string&) {
        ++visits;
        // Returning false ends the visit, so with four names stored the count stops at 1.
        return false;
    });
    EXPECT_EQ(visits, 1);
    // An empty callback is an error, not a visit without effect.
    EXPECT_THROW(values.forAllShaderInputNames(std::function<bool(const std::string&)>()), std::bad_function_call);
}

} // namespace
