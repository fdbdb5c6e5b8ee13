#pragma once

#include <utility>

#include <QString>

namespace Ptv::SceneGraph {

/// Colour of a material definition: four floats (red, green, blue, alpha).
/// The default is all zero, not opaque black.
struct MaterialColor
{
    float r = 0.f;
    float g = 0.f;
    float b = 0.f;
    float a = 0.f;

    friend bool operator==(const MaterialColor&, const MaterialColor&) = default;
};

/// How the scene shows the surface of a prim: the base of the material
/// definitions, with the material's tag colour and display label.
class MaterialDefinition
{
public:
    MaterialDefinition() = default;
    virtual ~MaterialDefinition();

    const MaterialColor& getColor() const { return m_color; }
    /// Replaces the four components at once.
    void setColor(const MaterialColor& color) { m_color = color; }
    const QString& getLabel() const { return m_label; }
    void setLabel(QString label) { m_label = std::move(label); }

private:
    MaterialColor m_color;
    QString m_label;
};

} // namespace Ptv::SceneGraph
