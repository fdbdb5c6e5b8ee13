#pragma once

#include "platform/usd/GfQuat.h"
#include "platform/usd/GfRotation.h"
#include "platform/usd/GfVec.h"

#include <Eigen/Core>
#include <Eigen/LU>

#include <cmath>
#include <limits>
#include <ostream>

namespace Ptv::Usd {

/// A square matrix of USD (GfMatrix3d, GfMatrix4d, GfMatrix4f), stored row
/// by row. USD matrices transform row vectors: a point p becomes p * M, the
/// translation sits in the last row, and A * B applies A first.
template <class T, int N>
class GfMatrix
{
public:
    using ScalarType = T;
    using EigenType = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    using RowType = GfVec<T, N>;
    static constexpr int numRows = N;

    GfMatrix()
        : m_m(EigenType::Zero())
    {
    }
    /// The matrix with the value on its diagonal (1 gives the identity).
    explicit GfMatrix(T diagonal) { SetDiagonal(diagonal); }
    explicit GfMatrix(const EigenType& m)
        : m_m(m)
    {
    }
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
    explicit GfMatrix(const GfMatrix<U, N>& other)
        : m_m(other.GetEigen().template cast<T>())
    {
    }
    /// A 4x4 matrix that rotates, then translates.
    template <int M = N, class = std::enable_if_t<M == 4>>
    GfMatrix(const GfRotation& rotation, const GfVec<T, 3>& translation)
    {
        SetRotate(rotation);
        SetTranslateOnly(translation);
    }

    static GfMatrix Identity() { return GfMatrix(T(1)); }

    T* operator[](int row) { return m_m.data() + row * N; }
    const T* operator[](int row) const { return m_m.data() + row * N; }
    T* data() { return m_m.data(); }
    const T* data() const { return m_m.data(); }
    const T* GetArray() const { return m_m.data(); }
    const EigenType& GetEigen() const { return m_m; }
    EigenType& GetEigen() { return m_m; }

    GfMatrix& SetIdentity() { return SetDiagonal(T(1)); }
    GfMatrix& SetZero()
    {
        m_m.setZero();
        return *this;
    }
    GfMatrix& SetDiagonal(T value)
    {
        m_m.setZero();
        m_m.diagonal().setConstant(value);
        return *this;
    }
    GfMatrix& Set(const T* values)
    {
        for (int i = 0; i < N * N; ++i)
            m_m.data()[i] = values[i];
        return *this;
    }
    RowType GetRow(int row) const { return RowType(m_m.data() + row * N); }
    void SetRow(int row, const RowType& v)
    {
        for (int j = 0; j < N; ++j)
            m_m(row, j) = v[j];
    }

    GfMatrix GetTranspose() const { return GfMatrix(EigenType(m_m.transpose())); }
    double GetDeterminant() const { return static_cast<double>(m_m.determinant()); }
    /// The inverse; a matrix whose determinant is within eps of zero gives
    /// the matrix scaled to the largest finite value, as USD does.
    GfMatrix GetInverse(double* det = nullptr, double eps = 0) const
    {
        const double d = GetDeterminant();
        if (det)
            *det = d;
        if (std::abs(d) <= eps) {
            GfMatrix result;
            result.SetDiagonal(std::numeric_limits<T>::max());
            return result;
        }
        return GfMatrix(EigenType(m_m.inverse()));
    }

    /// Scale matrix (4x4: homogeneous part 1).
    GfMatrix& SetScale(T s)
    {
        SetDiagonal(s);
        if constexpr (N == 4)
            m_m(3, 3) = 1;
        return *this;
    }
    GfMatrix& SetScale(const GfVec<T, 3>& s)
    {
        SetIdentity();
        for (int i = 0; i < 3; ++i)
            m_m(i, i) = s[i];
        return *this;
    }
    /// Rotation only (4x4: no translation).
    GfMatrix& SetRotate(const GfRotation& rotation);
    GfMatrix& SetRotate(const GfQuatd& quat) { return SetRotate(GfRotation(quat)); }
    /// Sets the rotation part, keeping the translation (4x4).
    GfMatrix& SetRotateOnly(const GfRotation& rotation);
    GfMatrix& SetTranslate(const GfVec<T, 3>& t)
    {
        SetIdentity();
        return SetTranslateOnly(t);
    }
    GfMatrix& SetTranslateOnly(const GfVec<T, 3>& t)
    {
        for (int i = 0; i < 3; ++i)
            m_m(3, i) = t[i];
        return *this;
    }
    GfVec<T, 3> ExtractTranslation() const { return GfVec<T, 3>(m_m(3, 0), m_m(3, 1), m_m(3, 2)); }
    /// The upper-left 3x3 block of a 4x4 matrix.
    GfMatrix<T, 3> ExtractRotationMatrix() const
    {
        return GfMatrix<T, 3>(typename GfMatrix<T, 3>::EigenType(m_m.template topLeftCorner<3, 3>()));
    }
    /// The rotation of a 3x3 rotation matrix as a unit quaternion.
    GfQuatd ExtractRotationQuaternion() const;
    GfRotation ExtractRotation() const { return GfRotation(ExtractRotationQuaternion()); }
    /// Makes the rows orthonormal (the nearest rotation or mirror); true on
    /// success.
    bool Orthonormalize(bool issueWarning = true);

    /// A point through a 4x4 matrix (row vector, divided by w).
    template <class U>
    GfVec<U, 3> Transform(const GfVec<U, 3>& p) const
    {
        Eigen::Matrix<double, 1, 4> row(p[0], p[1], p[2], 1.0);
        const Eigen::Matrix<double, 1, 4> r = row * m_m.template cast<double>();
        const double w = r(3) != 0 ? r(3) : 1.0;
        return GfVec<U, 3>(static_cast<U>(r(0) / w), static_cast<U>(r(1) / w), static_cast<U>(r(2) / w));
    }
    template <class U>
    GfVec<U, 3> TransformDir(const GfVec<U, 3>& d) const
    {
        Eigen::Matrix<double, 1, 4> row(d[0], d[1], d[2], 0.0);
        const Eigen::Matrix<double, 1, 4> r = row * m_m.template cast<double>();
        return GfVec<U, 3>(static_cast<U>(r(0)), static_cast<U>(r(1)), static_cast<U>(r(2)));
    }

    GfMatrix& operator*=(const GfMatrix& o)
    {
        m_m = EigenType(m_m * o.m_m);
        return *this;
    }
    friend GfMatrix operator*(const GfMatrix& a, const GfMatrix& b) { return GfMatrix(EigenType(a.m_m * b.m_m)); }
    friend bool operator==(const GfMatrix& a, const GfMatrix& b) { return a.m_m == b.m_m; }
    friend bool operator!=(const GfMatrix& a, const GfMatrix& b) { return !(a == b); }

private:
    EigenType m_m;
};

template <class T, int N>
std::ostream& operator<<(std::ostream& out, const GfMatrix<T, N>& m)
{
    out << '(';
    for (int i = 0; i < N; ++i) {
        out << (i ? ", (" : "(");
        for (int j = 0; j < N; ++j)
            out << (j ? ", " : "") << m[i][j];
        out << ')';
    }
    return out << ')';
}

using GfMatrix3d = GfMatrix<double, 3>;
using GfMatrix3f = GfMatrix<float, 3>;
using GfMatrix4d = GfMatrix<double, 4>;
using GfMatrix4f = GfMatrix<float, 4>;

// Compiled once, in GfMatrix.cpp, with the rotation members.
extern template class GfMatrix<double, 3>;
extern template class GfMatrix<float, 3>;
extern template class GfMatrix<double, 4>;
extern template class GfMatrix<float, 4>;

} // namespace Ptv::Usd
