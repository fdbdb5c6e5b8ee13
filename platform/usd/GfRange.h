/*
 * Holds minimum and maximum bounds in one, two and three dimensions. The 3D and 1D ranges mark
 * emptiness by a minimum above the maximum, starting from opposite float limits; in 3D,
 * `UnionWith` grows from that state without a special case for the first point. Constructors and
 * setters don't reorder bounds, so swapped ones read as empty in those two.
 */
#pragma once

#include "platform/usd/GfVec.h"

#include <algorithm>
#include <limits>
#include <ostream>

namespace Ptv::Usd {

/// An axis-aligned range of 3D points; the default range is empty (its
/// minimum above its maximum).
template <class T>
class GfRange3
{
public:
    using PointType = GfVec<T, 3>;

    GfRange3() { SetEmpty(); }
    GfRange3(const PointType& min, const PointType& max)
        : m_min(min)
        , m_max(max)
    {
    }
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
    explicit GfRange3(const GfRange3<U>& other)
        : m_min(PointType(other.GetMin()))
        , m_max(PointType(other.GetMax()))
    {
        // Rounding to float could make slightly inverted double bounds equal, and the range would
        // stop being empty, so emptiness is taken from the source.
        if (other.IsEmpty())
            SetEmpty();
    }

    void SetEmpty()
    {
        m_min = PointType(std::numeric_limits<float>::max());
        m_max = PointType(-std::numeric_limits<float>::max());
    }
    // One inverted axis is enough; a single point, with equal bounds, isn't empty.
    bool IsEmpty() const { return m_min[0] > m_max[0] || m_min[1] > m_max[1] || m_min[2] > m_max[2]; }
    const PointType& GetMin() const { return m_min; }
    const PointType& GetMax() const { return m_max; }
    void SetMin(const PointType& p) { m_min = p; }
    void SetMax(const PointType& p) { m_max = p; }
    PointType GetSize() const { return m_max - m_min; }

    GfRange3& UnionWith(const PointType& p)
    {
        for (int i = 0; i < 3; ++i) {
            // On an empty range the first point replaces both limits: (1, 2, 3) becomes minimum
            // and maximum alike.
            m_min[i] = std::min(m_min[i], p[i]);
            m_max[i] = std::max(m_max[i], p[i]);
        }
        return *this;
    }
    GfRange3& UnionWith(const GfRange3& r)
    {
        // Without this test an empty range's inverted bounds would be added as two points and
        // could stretch this one to the float limits.
        if (r.IsEmpty())
            return *this;
        UnionWith(r.m_min);
        return UnionWith(r.m_max);
    }

    // Compares bounds, not emptiness, so two empty ranges with different bounds are unequal.
    friend bool operator==(const GfRange3& a, const GfRange3& b) { return a.m_min == b.m_min && a.m_max == b.m_max; }
    friend bool operator!=(const GfRange3& a, const GfRange3& b) { return !(a == b); }

private:
    PointType m_min;
    PointType m_max;
};

template <class T>
std::ostream& operator<<(std::ostream& out, const GfRange3<T>& r)
{
    return out << '[' << r.GetMin() << "..." << r.GetMax() << ']';
}

using GfRange3f = GfRange3<float>;
using GfRange3d = GfRange3<double>;

/// A closed interval of numbers (clipping ranges).
template <class T>
class GfRange1
{
public:
    GfRange1() = default;
    GfRange1(T min, T max)
        : m_min(min)
        , m_max(max)
    {
    }
    T GetMin() const { return m_min; }
    T GetMax() const { return m_max; }
    void SetMin(T min) { m_min = min; }
    void SetMax(T max) { m_max = max; }
    bool IsEmpty() const { return m_min > m_max; }
    friend bool operator==(const GfRange1& a, const GfRange1& b) { return a.m_min == b.m_min && a.m_max == b.m_max; }
    friend bool operator!=(const GfRange1& a, const GfRange1& b) { return !(a == b); }

private:
    // Starts empty, and setting one end may not change that: `SetMin(1)` alone leaves the maximum
    // at the negative float limit.
    T m_min = std::numeric_limits<float>::max();
    T m_max = -std::numeric_limits<float>::max();
};

using GfRange1f = GfRange1<float>;
using GfRange1d = GfRange1<double>;

/// A rectangle of the plane (camera windows).
class GfRange2d
{
public:
    GfRange2d() = default;
    GfRange2d(const GfVec2d& min, const GfVec2d& max)
        : m_min(min)
        , m_max(max)
    {
    }
    const GfVec2d& GetMin() const { return m_min; }
    const GfVec2d& GetMax() const { return m_max; }
    friend bool operator==(const GfRange2d& a, const GfRange2d& b) { return a.m_min == b.m_min && a.m_max == b.m_max; }

private:
    GfVec2d m_min;
    GfVec2d m_max;
};

} // namespace Ptv::Usd
