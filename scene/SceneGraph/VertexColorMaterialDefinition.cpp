/*
 * Makes vertex colour definitions, either a new one per `create` call or the shared one.
 */
#include "scene/SceneGraph/VertexColorMaterialDefinition.h"

namespace Ptv::SceneGraph {

VertexColorMaterialDefinition::~VertexColorMaterialDefinition() = default;

std::shared_ptr<VertexColorMaterialDefinition> VertexColorMaterialDefinition::create()
{
    return std::make_shared<VertexColorMaterialDefinition>();
}

const std::shared_ptr<VertexColorMaterialDefinition>& VertexColorMaterialDefinition::getShared()
{
    // Initialised once, on the first call, even when threads race to it.
    static const std::shared_ptr<VertexColorMaterialDefinition> shared = create();
    return shared;
}

} // namespace Ptv::SceneGraph
