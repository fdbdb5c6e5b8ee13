#pragma once

// Double-precision 2D geometry: segment intersection and ordering points by
// distance.

#include <Eigen/Core>

#include <cstdint>
#include <vector>

namespace Ptv::Maths {

using Point2d = Eigen::Vector2d;

/// A 2D point with a key (the squared distance after `sortByDistance`).
struct KeyedPoint2d
{
    double x = 0;
    double y = 0;
    double key = 0;
};

enum class SegmentIntersection : int32_t
{
    /// The lines are parallel or coincide (or too close to it to invert).
    Parallel = 0,
    /// The segments meet (end points included).
    Inside = 1,
    /// The lines meet outside at least one of the segments.
    Outside = 2
};

/// Segment p1-p2 against segment q1-q2. Unless they are parallel, the
/// meeting point of the two lines goes to `crossing` (when not null), also
/// when it lies outside the segments.
SegmentIntersection intersectSegments(const Point2d& p1, const Point2d& p2, const Point2d& q1, const Point2d& q2,
                                      Point2d* crossing);
/// Sets each key to the squared distance to the origin and sorts by it
/// (points at equal distance in no set order).
void sortByDistance(std::vector<KeyedPoint2d>& points, const Point2d& origin);

} // namespace Ptv::Maths
