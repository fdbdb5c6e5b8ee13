/*
 * Checks the inversion, rotation and look-at functions of InstanceMatrix as plain arithmetic, with
 * no renderer fixture. Matrices are 16 doubles stored row by row with the translation in elements
 * 12 to 14. Results that may carry rounding error are compared with a tolerance, while values that
 * must come out unchanged are compared exactly.
 */
#include "InstanceMatrixExpectations.h"

#include "iray/scene/InstanceMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Ptv::IRay;
using RendererTest::expectMatrix;

namespace {

TEST(InstanceMatrixTest, Inversion)
{
    auto translation = InstanceMatrix::identity();
    translation[12] = 1;
    translation[13] = 2;
    translation[14] = 3;
    ASSERT_TRUE(InstanceMatrix::invert(translation));
    auto expected = InstanceMatrix::identity();
    expected[12] = -1;
    expected[13] = -2;
    expected[14] = -3;
    expectMatrix(translation, expected);

    // A general matrix times its inverse is the identity.
    const InstanceMatrix::Matrix general = {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 5, -2, 7, 1};
    auto inverse = general;
    ASSERT_TRUE(InstanceMatrix::invert(inverse));
    InstanceMatrix::Matrix product{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                product[std::size_t(r * 4 + c)] += general[std::size_t(r * 4 + k)] * inverse[std::size_t(k * 4 + c)];
    expectMatrix(product, InstanceMatrix::identity());

    InstanceMatrix::Matrix zeros{};
    EXPECT_FALSE(InstanceMatrix::invert(zeros));
    // The second row is twice the first, so no inverse exists; the copy shows that a refused
    // inversion leaves its argument untouched.
    InstanceMatrix::Matrix rankTwo = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    const auto kept = rankTwo;
    EXPECT_FALSE(InstanceMatrix::invert(rankTwo));
    EXPECT_EQ(rankTwo, kept);
}

TEST(InstanceMatrixTest, RotationAndLookAt)
{
    expectMatrix(InstanceMatrix::rotation(0, 0, 0), InstanceMatrix::identity());
    const auto small = InstanceMatrix::rotation(0.0001f, 0, 0);
    // These exact values pin single precision: the cosine of 0.0001 is about 1 - 5e-9, which
    // rounds to 1 as a float but not as a double.
    EXPECT_EQ(small[6], double(0.0001f));
    EXPECT_EQ(small[10], 1.0);
    const auto quarter = InstanceMatrix::rotation(0, 0, float(M_PI / 2));
    EXPECT_NEAR(quarter[1], 1.0, 1e-7);
    EXPECT_NEAR(quarter[4], -1.0, 1e-7);

    auto expected = InstanceMatrix::identity();
    expected[14] = -5;
    expectMatrix(InstanceMatrix::lookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0}), expected);
    // Eye and target coincide, so there is no view direction; its column must be zero, not NaN.
    const auto degenerate = InstanceMatrix::lookAt({1, 1, 1}, {1, 1, 1}, {0, 1, 0});
    EXPECT_EQ(degenerate[2], 0.0);
    EXPECT_EQ(degenerate[6], 0.0);
    EXPECT_EQ(degenerate[10], 0.0);
}

} // namespace
