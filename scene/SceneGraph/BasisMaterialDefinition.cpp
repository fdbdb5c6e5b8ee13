/*
 * Hands out default materials: `create` makes a separate one at each call, `getShared` returns the
 * same one each time.
 */
#include "scene/SceneGraph/BasisMaterialDefinition.h"

namespace Ptv::SceneGraph {

BasisMaterialDefinition::~BasisMaterialDefinition() = default;

std::shared_ptr<BasisMaterialDefinition> BasisMaterialDefinition::create()
{
    return std::make_shared<BasisMaterialDefinition>();
}

const std::shared_ptr<BasisMaterialDefinition>& BasisMaterialDefinition::getShared()
{
    // Built at the first call; the language lets just one thread initialise it.
    static const std::shared_ptr<BasisMaterialDefinition> shared = create();
    return shared;
}

} // namespace Ptv::SceneGraph
