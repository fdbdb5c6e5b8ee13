#include "scene/sync/ShaderInputValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Ptv::SceneGraph;

namespace {

ShaderInputValue constant(float value)
{
    ShaderInputValue input;
    input.value = VtValue(value);
    return input;
}

TEST(ShaderInputValuesTest, UnknownNamesShareOneEmptyRecord)
{
    ShaderInputValues values;
    values.addShaderInputValue("roughness", constant(0.5f));
    const ShaderInputValue& missing = values.getShaderInputValue("metallic");
    EXPECT_EQ(&missing, &values.getShaderInputValue("opacity"));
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
    EXPECT_FALSE(values.hasShaderInput("metallic"));
}

TEST(ShaderInputValuesTest, TheFirstRecordOfANameStays)
{
    ShaderInputValues values;
    values.addShaderInputValue("roughness", constant(0.25f));
    values.addShaderInputValue("roughness", constant(0.75f));
    ASSERT_TRUE(values.hasShaderInput("roughness"));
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
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), std::set<std::string>(added.begin(), added.end()));
    EXPECT_EQ(names.size(), added.size());

    int visits = 0;
    values.forAllShaderInputNames([&visits](const std::string&) {
        ++visits;
        return false;
    });
    EXPECT_EQ(visits, 1);
    EXPECT_THROW(values.forAllShaderInputNames(std::function<bool(const std::string&)>()), std::bad_function_call);
}

} // namespace
