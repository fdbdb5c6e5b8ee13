/*
 * Solves p1 + t * dP = q1 + s * dQ with 2D cross products, and orders points by squared distance.
 */
#include "scene/entities/SegmentIntersection.h"

#include <algorithm>

namespace Ptv::Maths {

SegmentIntersection intersectSegments(const Point2d& p1, const Point2d& p2, const Point2d& q1, const Point2d& q2,
                                      Point2d* crossing)
{
    constexpr double largestFloat = 3.4028234663852886e38;
    const Point2d dP = p2 - p1;
    const Point2d dQ = q2 - q1;
    const double den = dQ.x() * dP.y() - dQ.y() * dP.x();
    // A zero-length segment also lands here, and crossing stays untouched.
    if (den == 0.0 || den <= -largestFloat || den >= largestFloat)
        return SegmentIntersection::Parallel;
    const double inv = 1.0 / den;
    const Point2d w = p1 - q1;
    // For (0,0)-(2,2) against (0,2)-(2,0), den is 8, t = 4 / 8 = 0.5 and the crossing (1, 1).
    const double t = (w.x() * dQ.y() - w.y() * dQ.x()) * inv;
    if (crossing)
        *crossing = p1 + dP * t;
    if (t < 0.0 || t > 1.0)
        return SegmentIntersection::Outside;
    const double s = (w.x() * dP.y() - w.y() * dP.x()) * inv;
    if (s < 0.0 || s > 1.0)
        return SegmentIntersection::Outside;
    return SegmentIntersection::Inside;
}

void sortByDistance(std::vector<KeyedPoint2d>& points, const Point2d& origin)
{
    // Keys are overwritten first, so the comparison just reads them; NaN coordinates would break
    // its ordering.
    for (KeyedPoint2d& point : points) {
        const double dx = point.x - origin.x();
        const double dy = point.y - origin.y();
        point.key = dx * dx + dy * dy;
    }
    std::sort(points.begin(), points.end(), [](const KeyedPoint2d& a, const KeyedPoint2d& b) { return a.key < b.key; });
}

} // namespace Ptv::Maths
