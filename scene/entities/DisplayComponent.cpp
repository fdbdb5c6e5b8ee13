/*
 * Keeps the visibility flag shared by display components and looks up the placement of the owning
 * entity. A visibility change is stored first and then announced, while transforms are not held
 * here but read from the entity's location component on each call.
 */
#include "scene/entities/DisplayComponent.h"

#include "scene/SceneGraph/Entity.h"
#include "scene/entities/LocationComponent.h"

namespace Ptv::SceneGraph {

namespace {

const int displayParameterIdType =
    qRegisterMetaType<DisplayComponent::ParameterId>("Ptv::SceneGraph::DisplayComponent::ParameterId");

} // namespace

DisplayComponent::DisplayComponent()
{
    Q_UNUSED(displayParameterIdType);
}

DisplayComponent::~DisplayComponent() = default;

const char* DisplayComponent::getParameterName(ParameterId id)
{
    switch (id) {
    case All:
        return "all";
    case IsVisible:
        return "is_visible";
    }
    return "";
}

void DisplayComponent::setVisible(bool visible)
{
    // Setting the current value again emits nothing, so listeners hear real changes only.
    if (visible == m_visible)
        return;
    m_visible = visible;
    Q_EMIT parameterChanged(IsVisible);
}

void DisplayComponent::copyFrom(const EntityComponent* other)
{
    // The cast yields null for a null pointer or a component of another kind, and the flag then
    // stays.
    if (const auto* display = dynamic_cast<const DisplayComponent*>(other))
        setVisible(display->m_visible);
}

std::uint64_t DisplayComponent::hash() const
{
    return m_visible ? 1 : 0;
}

const std::vector<Eigen::Matrix4f>& DisplayComponent::getGlobalTransforms() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<Eigen::Matrix4f> none;
    const Entity* entity = getEntity();
    const LocationComponent* location = entity ? entity->getLocationComponent() : nullptr;
    return location ? location->getGlobalTransforms(true) : none;
}

Eigen::Matrix4f DisplayComponent::getGlobalTransform() const
{
    const std::vector<Eigen::Matrix4f>& transforms = getGlobalTransforms();
    return transforms.empty() ? Eigen::Matrix4f::Identity() : transforms.front();
}

} // namespace Ptv::SceneGraph
