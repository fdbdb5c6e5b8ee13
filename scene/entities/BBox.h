#pragma once

#include "platform/usd/GfRange.h"

#include <array>
#include <limits>

namespace Ptv::Maths {

/// An axis-aligned box of floats. The default box is empty: its minimum
/// components are the largest float and its maximum components the lowest.
/// A box is empty when a minimum component exceeds the matching maximum.
struct BBox
{
    std::array<float, 3> min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::max()};
    std::array<float, 3> max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max()};

    BBox() = default;
    /// The empty box extended by both points.
    BBox(const std::array<float, 3>& a, const std::array<float, 3>& b)
    {
        extend(a);
        extend(b);
    }
    /// The box of a range narrowed to float; an empty range gives the empty
    /// box.
    static BBox fromRange(const Ptv::Usd::GfRange3d& range)
    {
        if (range.IsEmpty())
            return BBox();
        const auto& lo = range.GetMin();
        const auto& hi = range.GetMax();
        return BBox({static_cast<float>(lo[0]), static_cast<float>(lo[1]), static_cast<float>(lo[2])},
                    {static_cast<float>(hi[0]), static_cast<float>(hi[1]), static_cast<float>(hi[2])});
    }

    bool isEmpty() const { return min[0] > max[0] || min[1] > max[1] || min[2] > max[2]; }
    /// The midpoint of the corners; the origin for an empty box.
    std::array<float, 3> getCenter() const
    {
        if (isEmpty())
            return {0.0f, 0.0f, 0.0f};
        return {(min[0] + max[0]) * 0.5f, (min[1] + max[1]) * 0.5f, (min[2] + max[2]) * 0.5f};
    }
    void extend(const std::array<float, 3>& point)
    {
        for (int i = 0; i < 3; ++i) {
            min[i] = point[i] < min[i] ? point[i] : min[i];
            max[i] = point[i] > max[i] ? point[i] : max[i];
        }
    }
    /// Takes in another box; an empty one changes nothing.
    void extend(const BBox& other)
    {
        if (other.isEmpty())
            return;
        extend(other.min);
        extend(other.max);
    }

    friend bool operator==(const BBox& a, const BBox& b) { return a.min == b.min && a.max == b.max; }
    friend bool operator!=(const BBox& a, const BBox& b) { return !(a == b); }
};

} // namespace Ptv::Maths
