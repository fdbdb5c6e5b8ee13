/*
 * Checks how two segments are classified, where their lines cross, and how points are ordered by
 * distance from a reference point.
 */
#include "scene/entities/SegmentIntersection.h"

#include <gtest/gtest.h>

using namespace Ptv::Maths;

namespace {

TEST(SegmentIntersectionTest, OutcomesAndCrossings)
{
    struct Case
    {
        Point2d p1, p2, q1, q2;
        SegmentIntersection result;
        Point2d crossing;
    };
    // A value none of the crossings has, so a parallel outcome can be seen to leave the output
    // point unwritten.
    const Point2d untouched(-7, -7);
    // Outside still yields the crossing of the extended lines: y = x meets x = 3 at (3, 3).
    // Touching at an end point, as at (1, 0), counts as Inside.
    const std::vector<Case> cases = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, SegmentIntersection::Inside, {1, 1}},
        {{0, 0}, {1, 1}, {3, 0}, {3, 1}, SegmentIntersection::Outside, {3, 3}},
        {{0, 0}, {1, 0}, {1, -1}, {1, 1}, SegmentIntersection::Inside, {1, 0}},
        {{0, 0}, {1, 0}, {2, -1}, {2, -0.5}, SegmentIntersection::Outside, {2, 0}},
        {{0, 0}, {1, 1}, {0, 1}, {1, 2}, SegmentIntersection::Parallel, untouched},
        {{0, 0}, {0, 0}, {0, 1}, {1, 2}, SegmentIntersection::Parallel, untouched},
        {{0, 0}, {1e30, 0}, {0, 0}, {0, 1e30}, SegmentIntersection::Parallel, untouched},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Point2d crossing = untouched;
        EXPECT_EQ(intersectSegments(c.p1, c.p2, c.q1, c.q2, &crossing), c.result) << "case " << i;
        EXPECT_NEAR(crossing.x(), c.crossing.x(), 1e-12) << "case " << i;
        EXPECT_NEAR(crossing.y(), c.crossing.y(), 1e-12) << "case " << i;
        // The crossing is optional; the outcome must not depend on asking for it.
        EXPECT_EQ(intersectSegments(c.p1, c.p2, c.q1, c.q2, nullptr), c.result) << "case " << i;
    }
}

TEST(SegmentIntersectionTest, SortByDistanceKeysSquaredDistances)
{
    // The keys start at 0 and are filled by the sort: 3² + 4² = 25, 1² = 1 and 2² = 4.
    std::vector<KeyedPoint2d> points = {{3, 4, 0}, {1, 0, 0}, {0, 2, 0}};
    sortByDistance(points, Point2d(0, 0));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 1);
    EXPECT_EQ(points[1].y, 2);
    EXPECT_EQ(points[2].x, 3);
    EXPECT_EQ(points[0].key, 1);
    EXPECT_EQ(points[1].key, 4);
    EXPECT_EQ(points[2].key, 25);
}

} // namespace
