#pragma once

#include <array>

#include "module/Matrix3f.h"

namespace Ptv::Module {

/// Payload of a "Transform" value: a 3x3 matrix part followed by a
/// three-float vector part. A new transform is the identity with a zero
/// vector.
struct Transform
{
    Transform() = default;
    /// Every one of the twelve floats set to `all`.
    explicit Transform(float all)
        : matrix(all)
        , vector{all, all, all}
    {
    }
    Transform(const Matrix3f& matrix, const std::array<float, 3>& vector)
        : matrix(matrix)
        , vector(vector)
    {
    }

    friend bool operator==(const Transform&, const Transform&) = default;

    Matrix3f matrix;
    std::array<float, 3> vector{0, 0, 0};
};

} // namespace Ptv::Module
