/*
 * Checks the material definition kinds through their shared base pointer and their accessors. One
 * test builds a mix of created, directly constructed and shared definitions and expects default
 * tag data on each; the other covers the shared instances, comparing colours by value and
 * instances by pointer identity.
 */
#include "scene/SceneGraph/BasisMaterialDefinition.h"
#include "scene/SceneGraph/UniformColorMaterialDefinition.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/SceneGraph/VertexColorMaterialDefinition.h"
#include "scene/SceneGraph/WireframeMaterialDefinition.h"

#include <gtest/gtest.h>

#include <array>

using namespace Ptv::SceneGraph;

namespace {

// Packs the channels in r, g, b, a order into an array, so that one EXPECT_EQ compares all four
// exactly, without a tolerance.
std::array<float, 4> components(const Ptv::Module::ColorRGBA& color)
{
    return {color.r, color.g, color.b, color.a};
}

TEST(MaterialDefinitionTest, NewDefinitionsHaveNoTagColourAndNoLabel)
{
    const std::shared_ptr<MaterialDefinition> definitions[] = {
        BasisMaterialDefinition::create(), VertexColorMaterialDefinition::create(),
        WireframeMaterialDefinition::create(), UniformColorMaterialDefinition::create({0.5f, 0.5f, 0.5f, 1}),
        std::make_shared<UserMaterialDefinition>("wood"), BasisMaterialDefinition::getShared(),
        UniformColorMaterialDefinition::getRed()};
    for (const auto& definition : definitions) {
        EXPECT_EQ(definition->getColor(), MaterialColor());
        // The user material built with "wood" is in the list too, so its constructor argument must
        // not show up as the label.
        EXPECT_TRUE(definition->getLabel().isEmpty());
    }
}

TEST(MaterialDefinitionTest, SharedInstances)
{
    // The parentheses around the expected array keep the macro from splitting its braced list at
    // the commas.
    EXPECT_EQ(components(UniformColorMaterialDefinition::getRed()->getUniformColor()), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(components(UniformColorMaterialDefinition::getGreen()->getUniformColor()),
              (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(components(UniformColorMaterialDefinition::getBlue()->getUniformColor()), (std::array<float, 4>{0, 0, 1, 1}));
    // Comparing shared pointers compares addresses, so repeated calls must hand out one object,
    // while create() below must give a different one.
    EXPECT_EQ(UniformColorMaterialDefinition::getRed(), UniformColorMaterialDefinition::getRed());
    EXPECT_EQ(WireframeMaterialDefinition::getShared(), WireframeMaterialDefinition::getShared());
    EXPECT_NE(BasisMaterialDefinition::getShared(), BasisMaterialDefinition::create());

    // The built-in kinds are neither uniform colours nor user materials.
    const std::shared_ptr<MaterialDefinition> builtIns[] = {BasisMaterialDefinition::getShared(),
                                                            VertexColorMaterialDefinition::getShared(),
                                                            WireframeMaterialDefinition::getShared()};
    for (const auto& definition : builtIns) {
        // The cast yields a null pointer for an unrelated dynamic type, which is what counts as
        // false here.
        EXPECT_FALSE(std::dynamic_pointer_cast<UniformColorMaterialDefinition>(definition));
        EXPECT_FALSE(std::dynamic_pointer_cast<UserMaterialDefinition>(definition));
    }
}

} // namespace
