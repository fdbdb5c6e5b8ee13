/*
 * Stores a quaternion as a real part and an imaginary vector, and compares, prints, measures and
 * normalizes it. Values are kept as given: nothing is normalized until `GetNormalized` is called,
 * which divides by `GetLength`.
 */
#pragma once

#include "platform/usd/GfVec.h"

#include <ostream>

namespace Ptv::Usd {

/// A quaternion of USD's quatf/quatd value types: real part and imaginary
/// vector.
template <class T>
class GfQuat
{
public:
    using ScalarType = T;
    using ImaginaryType = GfVec<T, 3>;

    // Leaves the real part 0, so this isn't the identity rotation; `GetIdentity` gives that.
    GfQuat() = default;
    explicit GfQuat(T real)
        : m_real(real)
    {
    }
    GfQuat(T real, T i, T j, T k)
        : m_real(real)
        , m_imaginary(i, j, k)
    {
    }
    GfQuat(T real, const ImaginaryType& imaginary)
        : m_real(real)
        , m_imaginary(imaginary)
    {
    }
    // Widening from float to double is implicit, while narrowing from double to float must be
    // spelled out.
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
    explicit(sizeof(U) > sizeof(T)) GfQuat(const GfQuat<U>& other)
        : m_real(static_cast<T>(other.GetReal()))
        , m_imaginary(ImaginaryType(other.GetImaginary()))
    {
    }

    static GfQuat GetIdentity() { return GfQuat(1); }

    T GetReal() const { return m_real; }
    const ImaginaryType& GetImaginary() const { return m_imaginary; }
    void SetReal(T real) { m_real = real; }
    void SetImaginary(const ImaginaryType& imaginary) { m_imaginary = imaginary; }

    double GetLength() const
    {
        return std::sqrt(static_cast<double>(m_real) * m_real + m_imaginary * m_imaginary);
    }
    GfQuat GetNormalized(double eps = 1e-10) const
    {
        const double length = GetLength();
        // A near-zero length would blow up the division, so the identity is returned: (0, 0, 0, 0)
        // gives (1, 0, 0, 0), while (0, 0, 0, 2) gives (0, 0, 0, 1).
        if (length < eps)
            return GetIdentity();
        return GfQuat(static_cast<T>(m_real / length), ImaginaryType(m_imaginary / length));
    }

    // Exact comparison by component: q and -q describe the same rotation but are unequal.
    friend bool operator==(const GfQuat& a, const GfQuat& b)
    {
        return a.m_real == b.m_real && a.m_imaginary == b.m_imaginary;
    }
    friend bool operator!=(const GfQuat& a, const GfQuat& b) { return !(a == b); }

private:
    T m_real = 0;
    ImaginaryType m_imaginary;
};

template <class T>
std::ostream& operator<<(std::ostream& out, const GfQuat<T>& q)
{
    const auto& i = q.GetImaginary();
    return out << '(' << q.GetReal() << ", " << i[0] << ", " << i[1] << ", " << i[2] << ')';
}

using GfQuatf = GfQuat<float>;
using GfQuatd = GfQuat<double>;
/// The double quaternion of the older Gf interface.
using GfQuaternion = GfQuat<double>;

} // namespace Ptv::Usd
