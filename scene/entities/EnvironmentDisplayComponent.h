#pragma once

#include <array>
#include <cstdint>

#include <QString>

#include "scene/entities/DisplayComponent.h"

namespace Ptv::SceneGraph {

/// The display component of the environment entity: the environment's
/// intensity, the keys of its panorama and environment textures, the colour
/// space of the environment image and the dome's shape and placement.
class EnvironmentDisplayComponent : public DisplayComponent
{
    Q_OBJECT
public:
    using Vector = std::array<float, 3>;

    enum ParameterId : std::int32_t
    {
        Intensity = 0,
        PanoramaTextureName = 1,
        EnvironmentTextureName = 2,
        EnvironmentColorspace = 3,
        DomeMode = 4,
        DomePosition = 5,
        DomeRadius = 6,
        DomeWidth = 7,
        DomeHeight = 8,
        DomeDepth = 9,
        DomeRotationAxis = 10,
        DomeRotationAngle = 11,
        DomeVisualize = 12
    };

    EnvironmentDisplayComponent();
    ~EnvironmentDisplayComponent() override;

    float getIntensity() const { return m_intensity; }
    const QString& getPanoramaTextureName() const { return m_panoramaTextureName; }
    const QString& getEnvironmentTextureName() const { return m_environmentTextureName; }
    const QString& getEnvironmentColorspace() const { return m_environmentColorspace; }
    std::int32_t getDomeMode() const { return m_domeMode; }
    const Vector& getDomePosition() const { return m_domePosition; }
    float getDomeRadius() const { return m_domeRadius; }
    float getDomeWidth() const { return m_domeWidth; }
    float getDomeHeight() const { return m_domeHeight; }
    float getDomeDepth() const { return m_domeDepth; }
    const Vector& getDomeRotationAxis() const { return m_domeRotationAxis; }
    float getDomeRotationAngle() const { return m_domeRotationAngle; }
    bool getDomeVisualize() const { return m_domeVisualize; }

    /// Each setter stores a different value and announces it (texts compare
    /// as QString: null equals empty; a NaN always differs).
    void setIntensity(float value);
    void setPanoramaTextureName(const QString& value);
    void setEnvironmentTextureName(const QString& value);
    void setEnvironmentColorspace(const QString& value);
    void setDomeMode(std::int32_t value);
    void setDomePosition(const Vector& value);
    void setDomeRadius(float value);
    void setDomeWidth(float value);
    void setDomeHeight(float value);
    void setDomeDepth(float value);
    void setDomeRotationAxis(const Vector& value);
    void setDomeRotationAngle(float value);
    void setDomeVisualize(bool value);

    /// Every parameter back to its default except the colour space; the
    /// visibility stays.
    void reset();

    /// The visibility, then the thirteen parameters in id order.
    void copyFrom(const EntityComponent* other) override;
    std::uint64_t hash() const override;
    /// Environments have no visitor entry: nothing is called.
    void accept(SceneVisitor& visitor) override;

    static const char* getParameterName(ParameterId id);

Q_SIGNALS:
    void parameterChanged(Ptv::SceneGraph::EnvironmentDisplayComponent::ParameterId id);

private:
    /// Takes every parameter of `other` in id order, the colour space only
    /// when asked.
    void takeParameters(const EnvironmentDisplayComponent& other, bool withColorspace);

    float m_intensity = 0.0f;
    QString m_panoramaTextureName;
    QString m_environmentTextureName;
    QString m_environmentColorspace;
    std::int32_t m_domeMode = 0;
    Vector m_domePosition{0.0f, 0.0f, 0.0f};
    float m_domeRadius = 5000.0f;
    float m_domeWidth = 1000.0f;
    float m_domeHeight = 1000.0f;
    float m_domeDepth = 1000.0f;
    Vector m_domeRotationAxis{0.0f, 1.0f, 0.0f};
    float m_domeRotationAngle = 0.0f;
    bool m_domeVisualize = false;
};

} // namespace Ptv::SceneGraph

Q_DECLARE_METATYPE(Ptv::SceneGraph::EnvironmentDisplayComponent::ParameterId)
