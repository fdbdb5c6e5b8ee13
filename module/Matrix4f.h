#pragma once

#include "module/SquareMatrix.h"

namespace Ptv::Module {

/// Payload of a "Matrix4f" value: 16 floats, 4 rows of 4 stored row by row. A new
/// matrix is the identity.
struct Matrix4f : SquareMatrix<float, 4>
{
    using SquareMatrix::SquareMatrix;
    friend bool operator==(const Matrix4f&, const Matrix4f&) = default;
};

} // namespace Ptv::Module
