#pragma once

#include "module/SquareMatrix.h"

namespace Ptv::Module {

/// Payload of a "Matrix4d" value: 16 doubles, 4 rows of 4 stored row by row,
/// in the element order of the USD 4x4 double matrix. A new matrix is the
/// identity.
struct Matrix4d : SquareMatrix<double, 4>
{
    using SquareMatrix::SquareMatrix;
    friend bool operator==(const Matrix4d&, const Matrix4d&) = default;
};

} // namespace Ptv::Module
