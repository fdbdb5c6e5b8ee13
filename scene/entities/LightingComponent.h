#pragma once

#include <cstdint>

#include "module/ColorRGBA.h"
#include "scene/entities/EntityComponent.h"

namespace Ptv::SceneGraph {

/// The light of an entity: its type (0 point light, 1 ambient light; any
/// integer is kept), colour and intensity.
class LightingComponent : public EntityComponent
{
    Q_OBJECT
public:
    enum ParameterId : std::int32_t
    {
        Color = 0,
        Intensity = 1,
        LightType = 2
    };

    LightingComponent();
    ~LightingComponent() override;

    std::int32_t getLightType() const { return m_lightType; }
    const Ptv::Module::ColorRGBA& getColor() const { return m_color; }
    float getIntensity() const { return m_intensity; }

    /// Each setter stores a different value and announces it; a NaN always
    /// counts as different.
    void setLightType(std::int32_t type);
    void setColor(const Ptv::Module::ColorRGBA& color);
    void setIntensity(float intensity);

    /// Light type, colour, intensity, in this order.
    void copyFrom(const EntityComponent* other) override;
    std::uint64_t hash() const override;

    static const char* getParameterName(ParameterId id);

Q_SIGNALS:
    void parameterChanged(Ptv::SceneGraph::LightingComponent::ParameterId id);

private:
    std::int32_t m_lightType = 0;
    Ptv::Module::ColorRGBA m_color{0.0f, 0.0f, 0.0f, 0.0f};
    float m_intensity = 1.0f;
};

} // namespace Ptv::SceneGraph

Q_DECLARE_METATYPE(Ptv::SceneGraph::LightingComponent::ParameterId)
