/*
 * Holds four colours and a shininess as plain values with defaults, so that a new material is
 * complete before any setter runs.
 */
#pragma once

#include "platform/usd/GfVec.h"

namespace Ptv::Usd {

/// The fixed-function material of a viewer: colours and shininess.
class GlfSimpleMaterial
{
public:
    const GfVec4f& GetAmbient() const { return m_ambient; }
    void SetAmbient(const GfVec4f& value) { m_ambient = value; }
    const GfVec4f& GetDiffuse() const { return m_diffuse; }
    void SetDiffuse(const GfVec4f& value) { m_diffuse = value; }
    const GfVec4f& GetSpecular() const { return m_specular; }
    void SetSpecular(const GfVec4f& value) { m_specular = value; }
    const GfVec4f& GetEmission() const { return m_emission; }
    void SetEmission(const GfVec4f& value) { m_emission = value; }
    double GetShininess() const { return m_shininess; }
    void SetShininess(double value) { m_shininess = value; }

    friend bool operator==(const GlfSimpleMaterial& a, const GlfSimpleMaterial& b)
    {
        // Compares exactly, without a tolerance: two shininess values that differ in the last bit
        // make the materials unequal, and a NaN component makes a material unequal even to itself.
        return a.m_ambient == b.m_ambient && a.m_diffuse == b.m_diffuse && a.m_specular == b.m_specular
            && a.m_emission == b.m_emission && a.m_shininess == b.m_shininess;
    }

private:
    // The fourth component is 1 in these defaults; a setter replaces all four, so its caller
    // supplies that one too.
    GfVec4f m_ambient{0.2f, 0.2f, 0.2f, 1.0f};
    GfVec4f m_diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    GfVec4f m_specular{0.5f, 0.5f, 0.5f, 1.0f};
    GfVec4f m_emission{0.0f, 0.0f, 0.0f, 1.0f};
    double m_shininess = 32.0;
};

} // namespace Ptv::Usd
