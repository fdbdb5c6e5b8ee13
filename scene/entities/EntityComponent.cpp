/*
 * Runs a component's update steps one after another, stopping early once a step has destroyed the
 * component.
 */
#include "scene/entities/EntityComponent.h"

#include "core/FirstFailure.h"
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
    Ptv::Core::FirstFailure failure;
    for (const std::function<void()>& step : steps) {
        if (!alive)
            break;
        failure.run(step);
    }
    // Touches only a local, so it works even when the component is gone.
    failure.rethrow();
}

} // namespace Ptv::SceneGraph
