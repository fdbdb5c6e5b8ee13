#pragma once

#include "platform/usd/GfQuat.h"
#include "platform/usd/GfRotation.h"
#include "platform/usd/GfVec.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <type_traits>

namespace Ptv::Usd {

/// A square matrix of USD (GfMatrix3d, GfMatrix4d, GfMatrix4f), stored row
/// by row. USD matrices transform row vectors: a point p becomes p * M, the
/// translation sits in the last row, and A * B applies A first.
template <class T, int N>
class GfMatrix
{
public:
    using ScalarType = T;
    using RowType = GfVec<T, N>;
    static constexpr int numRows = N;

    GfMatrix() = default;
    /// The matrix with the value on its diagonal (1 gives the identity).
    explicit GfMatrix(T diagonal) { SetDiagonal(diagonal); }
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
    explicit GfMatrix(const GfMatrix<U, N>& other)
    {
        for (int i = 0; i < N * N; ++i)
            m_m[i] = static_cast<T>(other.data()[i]);
    }
    /// A 4x4 matrix that rotates, then translates.
    template <int M = N, class = std::enable_if_t<M == 4>>
    GfMatrix(const GfRotation& rotation, const GfVec<T, 3>& translation)
    {
        SetRotate(rotation);
        SetTranslateOnly(translation);
    }

    static GfMatrix Identity() { return GfMatrix(T(1)); }

    T* operator[](int row) { return m_m + row * N; }
    const T* operator[](int row) const { return m_m + row * N; }
    T* data() { return m_m; }
    const T* data() const { return m_m; }
    const T* GetArray() const { return m_m; }

    GfMatrix& SetIdentity() { return SetDiagonal(T(1)); }
    GfMatrix& SetZero()
    {
        for (T& value : m_m)
            value = T(0);
        return *this;
    }
    GfMatrix& SetDiagonal(T value)
    {
        SetZero();
        for (int i = 0; i < N; ++i)
            m_m[i * N + i] = value;
        return *this;
    }
    GfMatrix& Set(const T* values)
    {
        for (int i = 0; i < N * N; ++i)
            m_m[i] = values[i];
        return *this;
    }
    RowType GetRow(int row) const { return RowType(m_m + row * N); }
    void SetRow(int row, const RowType& v)
    {
        for (int j = 0; j < N; ++j)
            m_m[row * N + j] = v[j];
    }

    GfMatrix GetTranspose() const
    {
        GfMatrix result;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                result.m_m[j * N + i] = m_m[i * N + j];
        return result;
    }
    double GetDeterminant() const;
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
        return Inverse();
    }

    /// Scale matrix (4x4: homogeneous part 1).
    GfMatrix& SetScale(T s)
    {
        SetDiagonal(s);
        if constexpr (N == 4)
            m_m[15] = 1;
        return *this;
    }
    GfMatrix& SetScale(const GfVec<T, 3>& s)
    {
        SetIdentity();
        for (int i = 0; i < 3; ++i)
            m_m[i * N + i] = s[i];
        return *this;
    }
    /// Rotation only (4x4: no translation).
    GfMatrix& SetRotate(const GfRotation& rotation);
    GfMatrix& SetRotate(const GfQuatd& quat) { return SetRotate(GfRotation(quat)); }
    /// Sets the rotation part, keeping the translation (4x4).
    GfMatrix& SetRotateOnly(const GfRotation& rotation);
    template <int M = N, class = std::enable_if_t<M == 4>>
    GfMatrix& SetTranslate(const GfVec<T, 3>& t)
    {
        SetIdentity();
        return SetTranslateOnly(t);
    }
    template <int M = N, class = std::enable_if_t<M == 4>>
    GfMatrix& SetTranslateOnly(const GfVec<T, 3>& t)
    {
        for (int i = 0; i < 3; ++i)
            m_m[12 + i] = t[i];
        return *this;
    }
    template <int M = N, class = std::enable_if_t<M == 4>>
    GfVec<T, 3> ExtractTranslation() const
    {
        return GfVec<T, 3>(m_m[12], m_m[13], m_m[14]);
    }
    /// The upper-left 3x3 block of a 4x4 matrix.
    GfMatrix<T, 3> ExtractRotationMatrix() const
    {
        GfMatrix<T, 3> result;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                result[i][j] = m_m[i * N + j];
        return result;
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
        static_assert(N == 4, "a point goes through a 4x4 matrix");
        double r[4];
        TransformRow({double(p[0]), double(p[1]), double(p[2]), 1.0}, r);
        const double w = r[3] != 0 ? r[3] : 1.0;
        return GfVec<U, 3>(static_cast<U>(r[0] / w), static_cast<U>(r[1] / w), static_cast<U>(r[2] / w));
    }
    template <class U>
    GfVec<U, 3> TransformDir(const GfVec<U, 3>& d) const
    {
        static_assert(N == 4, "a direction goes through a 4x4 matrix");
        double r[4];
        TransformRow({double(d[0]), double(d[1]), double(d[2]), 0.0}, r);
        return GfVec<U, 3>(static_cast<U>(r[0]), static_cast<U>(r[1]), static_cast<U>(r[2]));
    }

    GfMatrix& operator*=(const GfMatrix& o) { return *this = Product(*this, o); }
    friend GfMatrix operator*(const GfMatrix& a, const GfMatrix& b) { return Product(a, b); }
    friend bool operator==(const GfMatrix& a, const GfMatrix& b)
    {
        for (int i = 0; i < N * N; ++i)
            if (!(a.m_m[i] == b.m_m[i]))
                return false;
        return true;
    }
    friend bool operator!=(const GfMatrix& a, const GfMatrix& b) { return !(a == b); }

private:
    // The members that compute with Eigen are compiled once, in
    // GfMatrix.cpp: Eigen's headers would cost every source that includes
    // this one a large share of its parsing.
    static GfMatrix Product(const GfMatrix& a, const GfMatrix& b);
    GfMatrix Inverse() const;
    /// The row vector `row` times the matrix, in double (4x4).
    void TransformRow(const double (&row)[4], double (&result)[4]) const;

    T m_m[N * N] = {};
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
