#include "scene/entities/EntityComponent.h"

#include "core/LifeGuard.h"

namespace Ptv::SceneGraph {

EntityComponent::EntityComponent()
    : QObject(nullptr)
{
}

EntityComponent::~EntityComponent() = default;

void EntityComponent::runWhileAlive(std::initializer_list<std::function<void()>> steps)
{
    const Ptv::Core::LifeGuard alive(this);
    for (const std::function<void()>& step : steps) {
        if (!alive)
            return;
        step();
    }
}

} // namespace Ptv::SceneGraph
