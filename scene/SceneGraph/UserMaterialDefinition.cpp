/*
 * Turns a USD material description into a definition whose id is the description's name.
 */
#include "scene/SceneGraph/UserMaterialDefinition.h"

#include "scene/usd/USDMeshMaterialInfo.h"

namespace Ptv::SceneGraph {

UserMaterialDefinition::UserMaterialDefinition(std::string id)
    : m_id(std::move(id))
{
}

UserMaterialDefinition::~UserMaterialDefinition() = default;

std::shared_ptr<UserMaterialDefinition> UserMaterialDefinition::create(const USDMaterialDescription& description)
{
    auto definition = std::make_shared<UserMaterialDefinition>(description.name);
    // An empty display name sets no label, leaving the one the definition was constructed with.
    if (!description.displayName.empty())
        definition->setLabel(QString::fromStdString(description.displayName));
    // Tests whether a colour is present, not its value: black or fully transparent is still set.
    if (const auto& color = description.materialColor)
        definition->setColor(MaterialColor{color->r, color->g, color->b, color->a});
    return definition;
}

} // namespace Ptv::SceneGraph
