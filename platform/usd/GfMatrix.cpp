// Rotation members of GfMatrix, compiled once here for the four matrix
// types: the Eigen geometry and decomposition headers they need would cost
// every source that includes GfMatrix.h a second's parsing.

#include "platform/usd/GfMatrix.h"

#include <Eigen/Geometry>
#include <Eigen/SVD>

namespace Ptv::Usd {

namespace Detail {

/// The matrix that rotates row vectors as the rotation says: the transpose
/// of the column-vector rotation Eigen computes.
inline Eigen::Matrix3d rowVectorRotation(const GfRotation& rotation)
{
    const GfQuatd q = rotation.GetQuat();
    const Eigen::Quaterniond eq(q.GetReal(), q.GetImaginary()[0], q.GetImaginary()[1], q.GetImaginary()[2]);
    return eq.normalized().toRotationMatrix().transpose();
}

} // namespace Detail

template <class T, int N>
GfMatrix<T, N>& GfMatrix<T, N>::SetRotate(const GfRotation& rotation)
{
    SetIdentity();
    return SetRotateOnly(rotation);
}

template <class T, int N>
GfMatrix<T, N>& GfMatrix<T, N>::SetRotateOnly(const GfRotation& rotation)
{
    m_m.template topLeftCorner<3, 3>() = Detail::rowVectorRotation(rotation).template cast<T>();
    return *this;
}

template <class T, int N>
GfQuatd GfMatrix<T, N>::ExtractRotationQuaternion() const
{
    const Eigen::Matrix3d rowRotation = m_m.template topLeftCorner<3, 3>().template cast<double>();
    const Eigen::Quaterniond q(Eigen::Matrix3d(rowRotation.transpose()));
    return GfQuatd(q.w(), GfVec3d(q.x(), q.y(), q.z()));
}

template <class T, int N>
bool GfMatrix<T, N>::Orthonormalize(bool)
{
    const Eigen::Matrix3d block = m_m.template topLeftCorner<3, 3>().template cast<double>();
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(block, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::Matrix3d nearest = svd.matrixU() * svd.matrixV().transpose();
    m_m.template topLeftCorner<3, 3>() = nearest.template cast<T>();
    return nearest.allFinite();
}

template class GfMatrix<double, 3>;
template class GfMatrix<float, 3>;
template class GfMatrix<double, 4>;
template class GfMatrix<float, 4>;

} // namespace Ptv::Usd
