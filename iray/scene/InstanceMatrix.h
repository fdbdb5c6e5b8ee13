#pragma once

// The 4×4 matrices of instance transforms: row-major doubles, points as row
// vectors (translation in elements 12 to 14).

#include <array>

namespace Ptv::IRay::InstanceMatrix {

using Matrix = std::array<double, 16>;
using Vector = std::array<float, 3>;

Matrix identity();
Matrix fromFloats(const float* values);
/// Inverts in place by LU decomposition with implicit partial pivoting;
/// false (the matrix untouched) when it is singular.
bool invert(Matrix& matrix);
/// The rotation of Euler angles x, y, z (radians); an angle of magnitude
/// up to 0.00024 is its own sine with a cosine of 1.
Matrix rotation(float x, float y, float z);
/// The viewing (world-to-object) matrix of a camera at `position` looking
/// at `target`.
Matrix lookAt(const Vector& position, const Vector& target, const Vector& up);

} // namespace Ptv::IRay::InstanceMatrix
