/*
 * Makes wireframe definitions, either a new one per `create` call or the shared one.
 */
#include "scene/SceneGraph/WireframeMaterialDefinition.h"

namespace Ptv::SceneGraph {

WireframeMaterialDefinition::~WireframeMaterialDefinition() = default;

std::shared_ptr<WireframeMaterialDefinition> WireframeMaterialDefinition::create()
{
    return std::make_shared<WireframeMaterialDefinition>();
}

const std::shared_ptr<WireframeMaterialDefinition>& WireframeMaterialDefinition::getShared()
{
    // Initialised once, on the first call, even when threads race to it.
    static const std::shared_ptr<WireframeMaterialDefinition> shared = create();
    return shared;
}

} // namespace Ptv::SceneGraph
