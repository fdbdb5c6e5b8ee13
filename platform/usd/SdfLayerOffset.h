#pragma once

#include <cstddef>
#include <functional>

namespace Ptv::Usd {

/// Time offset and scale of a sublayer, reference or payload. Recorded on
/// arcs; composition does not apply it.
class SdfLayerOffset
{
public:
    explicit SdfLayerOffset(double offset = 0.0, double scale = 1.0)
        : m_offset(offset)
        , m_scale(scale)
    {
    }

    double GetOffset() const { return m_offset; }
    double GetScale() const { return m_scale; }
    void SetOffset(double offset) { m_offset = offset; }
    void SetScale(double scale) { m_scale = scale; }
    bool IsIdentity() const { return m_offset == 0.0 && m_scale == 1.0; }

    /// A hash that equal offsets share (-0 and 0 alike, as they compare).
    size_t GetHash() const
    {
        const auto hashOf = [](double value) { return std::hash<double>()(value == 0.0 ? 0.0 : value); };
        return hashOf(m_offset) * 31 + hashOf(m_scale);
    }

    friend bool operator==(const SdfLayerOffset& a, const SdfLayerOffset& b)
    {
        return a.m_offset == b.m_offset && a.m_scale == b.m_scale;
    }
    friend bool operator!=(const SdfLayerOffset& a, const SdfLayerOffset& b) { return !(a == b); }

private:
    double m_offset;
    double m_scale;
};

} // namespace Ptv::Usd
