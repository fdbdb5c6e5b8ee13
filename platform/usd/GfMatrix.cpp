// The members of GfMatrix that compute with Eigen, compiled once here for
// the four matrix types: Eigen's headers would cost every source that
// includes GfMatrix.h most of a second's parsing.

#include "platform/usd/GfMatrix.h"

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/LU>
#include <Eigen/SVD>

namespace Ptv::Usd {

namespace Detail {

/// The matrix that rotates row vectors as the rotation says: the transpose
/// of the column-vector rotation Eigen computes.
inline Eigen::Matrix3d rowVectorRotation(const GfRotation& rotation)
{
    // Eigen's constructor takes the real part first. Normalizing keeps scale out of the block, and
    // the transpose makes a quarter turn about z send row (1, 0, 0) to (0, 1, 0).
    const GfQuatd q = rotation.GetQuat();
    const Eigen::Quaterniond eq(q.GetReal(), q.GetImaginary()[0], q.GetImaginary()[1], q.GetImaginary()[2]);
    return eq.normalized().toRotationMatrix().transpose();
}

/// The matrix's values as the row-major Eigen matrix they are.
template <class T, int N>
using RowMajor = Eigen::Matrix<T, N, N, Eigen::RowMajor>;

// A view, not a copy: assigning to it writes into `m`, and it must not outlive `m`.
template <class T, int N>
Eigen::Map<RowMajor<T, N>> eigen(GfMatrix<T, N>& m)
{
    return Eigen::Map<RowMajor<T, N>>(m.data());
}

template <class T, int N>
Eigen::Map<const RowMajor<T, N>> eigen(const GfMatrix<T, N>& m)
{
    return Eigen::Map<const RowMajor<T, N>>(m.data());
}

} // namespace Detail

template <class T, int N>
double GfMatrix<T, N>::GetDeterminant() const
{
    // Computed in `T` and only then widened, so a float matrix gets a float-precision determinant.
    return static_cast<double>(Detail::RowMajor<T, N>(Detail::eigen(*this)).determinant());
}

// Does no singularity test of its own; `GetInverse` compares the determinant with its eps first.
template <class T, int N>
GfMatrix<T, N> GfMatrix<T, N>::Inverse() const
{
    GfMatrix result;
    Detail::eigen(result) = Detail::RowMajor<T, N>(Detail::RowMajor<T, N>(Detail::eigen(*this)).inverse());
    return result;
}

template <class T, int N>
GfMatrix<T, N> GfMatrix<T, N>::Product(const GfMatrix& a, const GfMatrix& b)
{
    GfMatrix result;
    Detail::eigen(result) =
        Detail::RowMajor<T, N>(Detail::RowMajor<T, N>(Detail::eigen(a)) * Detail::RowMajor<T, N>(Detail::eigen(b)));
    return result;
}

template <class T, int N>
void GfMatrix<T, N>::TransformRow(const double (&row)[4], double (&result)[4]) const
{
    // Explicit instantiation compiles this member for 3x3 too, where a row of four can't be
    // multiplied; that branch just copies the row.
    if constexpr (N == 4) {
        const Eigen::Matrix<double, 1, 4> in(row[0], row[1], row[2], row[3]);
        const Eigen::Matrix<double, 1, 4> r = in * Detail::RowMajor<T, N>(Detail::eigen(*this)).template cast<double>();
        for (int i = 0; i < 4; ++i)
            result[i] = r(i);
    } else {
        for (int i = 0; i < 4; ++i)
            result[i] = row[i];
    }
}

template <class T, int N>
GfMatrix<T, N>& GfMatrix<T, N>::SetRotate(const GfRotation& rotation)
{
    // Clears the translation and the last column, which `SetRotateOnly` would keep.
    SetIdentity();
    return SetRotateOnly(rotation);
}

template <class T, int N>
GfMatrix<T, N>& GfMatrix<T, N>::SetRotateOnly(const GfRotation& rotation)
{
    Detail::eigen(*this).template topLeftCorner<3, 3>() = Detail::rowVectorRotation(rotation).template cast<T>();
    return *this;
}

template <class T, int N>
GfQuatd GfMatrix<T, N>::ExtractRotationQuaternion() const
{
    const Eigen::Matrix3d rowRotation = Detail::eigen(*this).template topLeftCorner<3, 3>().template cast<double>();
    // Transposes back to the column convention, undoing `rowVectorRotation`; the block must be a
    // pure rotation for the quaternion to have unit length.
    const Eigen::Quaterniond q(Eigen::Matrix3d(rowRotation.transpose()));
    return GfQuatd(q.w(), GfVec3d(q.x(), q.y(), q.z()));
}

template <class T, int N>
bool GfMatrix<T, N>::Orthonormalize(bool)
{
    const Eigen::Matrix3d block = Detail::eigen(*this).template topLeftCorner<3, 3>().template cast<double>();
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(block, Eigen::ComputeFullU | Eigen::ComputeFullV);
    // With the block written as U * S * V^T, dropping S leaves the nearest orthogonal matrix:
    // diag(2, 3, -4) becomes diag(1, 1, -1), so a mirror stays a mirror.
    const Eigen::Matrix3d nearest = svd.matrixU() * svd.matrixV().transpose();
    Detail::eigen(*this).template topLeftCorner<3, 3>() = nearest.template cast<T>();
    return nearest.allFinite();
}

// Must follow the definitions above; a new element type or size needs a line here plus its
// `extern` twin in the header.
template class GfMatrix<double, 3>;
template class GfMatrix<float, 3>;
template class GfMatrix<double, 4>;
template class GfMatrix<float, 4>;

} // namespace Ptv::Usd
