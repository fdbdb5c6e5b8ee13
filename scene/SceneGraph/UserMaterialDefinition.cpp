#include "scene/SceneGraph/UserMaterialDefinition.h"

namespace Ptv::SceneGraph {

UserMaterialDefinition::UserMaterialDefinition(std::string id)
    : m_id(std::move(id))
{
}

UserMaterialDefinition::~UserMaterialDefinition() = default;

} // namespace Ptv::SceneGraph
