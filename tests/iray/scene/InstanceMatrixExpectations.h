#pragma once

// Comparison of the 4x4 matrices of instance transforms in tests.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace RendererTest {

/// Expects each element within 1e-9 of the expected one.
inline void expectMatrix(const std::array<double, 16>& actual, const std::array<double, 16>& expected)
{
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "element " << i;
}

} // namespace RendererTest
