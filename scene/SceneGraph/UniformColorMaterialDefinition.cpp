/*
 * Makes uniform colour definitions in two ways: `create` returns a new object on each call, while
 * the three colour getters each return one object that the whole process shares.
 */
#include "scene/SceneGraph/UniformColorMaterialDefinition.h"

namespace Ptv::SceneGraph {

UniformColorMaterialDefinition::UniformColorMaterialDefinition(const Module::ColorRGBA& uniformColor)
    : m_uniformColor(uniformColor)
{
}

UniformColorMaterialDefinition::~UniformColorMaterialDefinition() = default;

std::shared_ptr<UniformColorMaterialDefinition> UniformColorMaterialDefinition::create(
    const Module::ColorRGBA& uniformColor)
{
    return std::make_shared<UniformColorMaterialDefinition>(uniformColor);
}

const std::shared_ptr<UniformColorMaterialDefinition>& UniformColorMaterialDefinition::getRed()
{
    // Made on the first call, and just once even when several threads arrive together. All callers
    // get the same object, so a change made through one pointer shows everywhere.
    static const std::shared_ptr<UniformColorMaterialDefinition> red = create(Module::ColorRGBA(1, 0, 0, 1));
    return red;
}

const std::shared_ptr<UniformColorMaterialDefinition>& UniformColorMaterialDefinition::getGreen()
{
    // Built on first use, independently of the red and blue instances.
    static const std::shared_ptr<UniformColorMaterialDefinition> green = create(Module::ColorRGBA(0, 1, 0, 1));
    return green;
}

const std::shared_ptr<UniformColorMaterialDefinition>& UniformColorMaterialDefinition::getBlue()
{
    static const std::shared_ptr<UniformColorMaterialDefinition> blue = create(Module::ColorRGBA(0, 0, 1, 1));
    return blue;
}

} // namespace Ptv::SceneGraph
