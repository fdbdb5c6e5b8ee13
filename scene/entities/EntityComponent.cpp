#include "scene/entities/EntityComponent.h"

namespace Ptv::SceneGraph {

EntityComponent::EntityComponent()
    : QObject(nullptr)
{
}

EntityComponent::~EntityComponent() = default;

} // namespace Ptv::SceneGraph
