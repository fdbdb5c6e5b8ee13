/*
 * Holds a light as three values that change through their setters. Each setter ignores an equal
 * value, stores a new one and only then signals, so a listener that reads the component back sees
 * the new state. Copying goes through the same setters, so it announces just the values that
 * really differ.
 */
#include "scene/entities/LightingComponent.h"

#include "scene/entities/ComponentHash.h"

namespace Ptv::SceneGraph {

namespace {

// Registered under the fully qualified name that the signal's parameter uses, so that Qt can carry
// the value through queued connections.
const int lightingParameterIdType =
    qRegisterMetaType<LightingComponent::ParameterId>("Ptv::SceneGraph::LightingComponent::ParameterId");

} // namespace

LightingComponent::LightingComponent()
{
    Q_UNUSED(lightingParameterIdType);
}

LightingComponent::~LightingComponent() = default;

const char* LightingComponent::getParameterName(ParameterId id)
{
    switch (id) {
    case Color:
        return "color";
    case Intensity:
        return "intensity";
    case LightType:
        return "light_type";
    }
    return "";
}

void LightingComponent::setLightType(std::int32_t type)
{
    if (type == m_lightType)
        return;
    m_lightType = type;
    Q_EMIT parameterChanged(LightType);
}

void LightingComponent::setColor(const Ptv::Module::ColorRGBA& color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT parameterChanged(Color);
}

void LightingComponent::setIntensity(float intensity)
{
    if (intensity == m_intensity)
        return;
    m_intensity = intensity;
    Q_EMIT parameterChanged(Intensity);
}

void LightingComponent::copyFrom(const EntityComponent* other)
{
    const auto* lighting = dynamic_cast<const LightingComponent*>(other);
    if (!lighting)
        return;
    // All three values are read before the first setter runs: a listener called by one of them may
    // change or destroy the source.
    const std::int32_t type = lighting->m_lightType;
    const Ptv::Module::ColorRGBA color = lighting->m_color;
    const float intensity = lighting->m_intensity;
    runWhileAlive({[&] { setLightType(type); }, [&] { setColor(color); }, [&] { setIntensity(intensity); }});
}

std::uint64_t LightingComponent::hash() const
{
    std::uint64_t h = hashCombine(0, hashInt32(m_lightType));
    h = hashCombine(h, hashColor(m_color));
    return hashCombine(h, hashFloat(m_intensity));
}

} // namespace Ptv::SceneGraph
