#pragma once

#include "module/SquareMatrix.h"

namespace Ptv::Module {

/// Payload of a "Matrix3f" value: 9 floats, 3 rows of 3 stored row by row. A new
/// matrix is the identity.
struct Matrix3f : SquareMatrix<float, 3>
{
    using SquareMatrix::SquareMatrix;
    friend bool operator==(const Matrix3f&, const Matrix3f&) = default;
};

} // namespace Ptv::Module
