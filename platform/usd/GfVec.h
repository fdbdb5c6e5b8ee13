/*
 * Provides one templated implementation for small numeric vectors, with aliases for the int, float
 * and double sizes in use. The compound operators change the components in place, and the binary
 * ones take an operand by value, apply the compound form to that copy and return it. Scaling
 * computes in double and casts back to the component type, so integer vectors drop the fraction.
 * Lengths come from the dot product, which is summed in the component type.
 */
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <type_traits>

namespace Ptv::Usd {

/// A small fixed-size vector of USD (GfVec2f, GfVec3d, ...): components by
/// index, componentwise arithmetic, dot product and length.
template <class T, int N>
class GfVec
{
public:
    using ScalarType = T;
    static constexpr size_t dimension = N;

    constexpr GfVec()
        : m_data{}
    {
    }
    constexpr explicit GfVec(T value)
    {
        m_data.fill(value);
    }
    // Takes part only when the argument count equals N and N exceeds 1, so a single value goes to
    // the explicit fill constructor instead. Arguments are cast to T, which lets a float vector be
    // written with integer literals.
    template <class... Args, class = std::enable_if_t<sizeof...(Args) == N && (N > 1)>>
    constexpr GfVec(Args... values)
        : m_data{static_cast<T>(values)...}
    {
    }
    /// Widening (f to d, i to f) is implicit, narrowing explicit, as in USD.
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
    explicit(sizeof(U) > sizeof(T) || (std::is_floating_point_v<U> && !std::is_floating_point_v<T>))
        GfVec(const GfVec<U, N>& other)
    {
        for (int i = 0; i < N; ++i)
            m_data[i] = static_cast<T>(other[i]);
    }
    explicit GfVec(const T* values)
    {
        for (int i = 0; i < N; ++i)
            m_data[i] = values[i];
    }

    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* data() { return m_data.data(); }
    const T* data() const { return m_data.data(); }
    const T* GetArray() const { return m_data.data(); }

    GfVec& operator+=(const GfVec& o)
    {
        for (int i = 0; i < N; ++i)
            m_data[i] += o[i];
        return *this;
    }
    GfVec& operator-=(const GfVec& o)
    {
        for (int i = 0; i < N; ++i)
            m_data[i] -= o[i];
        return *this;
    }
    GfVec& operator*=(double s)
    {
        for (int i = 0; i < N; ++i)
            m_data[i] = static_cast<T>(m_data[i] * s);
        return *this;
    }
    // Divides once and multiplies by the reciprocal, so a result may differ in its last bit from
    // dividing the components directly.
    GfVec& operator/=(double s) { return *this *= 1.0 / s; }
    friend GfVec operator+(GfVec a, const GfVec& b) { return a += b; }
    friend GfVec operator-(GfVec a, const GfVec& b) { return a -= b; }
    friend GfVec operator-(GfVec a)
    {
        for (int i = 0; i < N; ++i)
            a[i] = -a[i];
        return a;
    }
    friend GfVec operator*(GfVec a, double s) { return a *= s; }
    friend GfVec operator*(double s, GfVec a) { return a *= s; }
    friend GfVec operator/(GfVec a, double s) { return a /= s; }
    /// Dot product.
    friend T operator*(const GfVec& a, const GfVec& b)
    {
        T sum = 0;
        for (int i = 0; i < N; ++i)
            sum += a[i] * b[i];
        return sum;
    }
    friend bool operator==(const GfVec& a, const GfVec& b) { return a.m_data == b.m_data; }
    friend bool operator!=(const GfVec& a, const GfVec& b) { return a.m_data != b.m_data; }

    double GetLength() const { return std::sqrt(static_cast<double>((*this) * (*this))); }
    // A length at or below eps divides by eps instead, so a zero vector stays zero rather than
    // turning into NaN. For example, (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
    GfVec GetNormalized(double eps = 1e-10) const
    {
        const double length = GetLength();
        return length > eps ? *this / length : *this / eps;
    }
    // Returns the length from before the change, hence the measurement ahead of the assignment.
    double Normalize(double eps = 1e-10)
    {
        const double length = GetLength();
        *this = GetNormalized(eps);
        return length;
    }

private:
    std::array<T, N> m_data;
};

template <class T, int N>
std::ostream& operator<<(std::ostream& out, const GfVec<T, N>& v)
{
    out << '(';
    // The unary plus promotes char-sized components to int, so they print as numbers.
    for (int i = 0; i < N; ++i)
        out << (i ? ", " : "") << +v[i];
    return out << ')';
}

template <class T, int N>
T GfDot(const GfVec<T, N>& a, const GfVec<T, N>& b)
{
    return a * b;
}

template <class T>
GfVec<T, 3> GfCross(const GfVec<T, 3>& a, const GfVec<T, 3>& b)
{
    // Right-handed order: X (1, 0, 0) with Y (0, 1, 0) gives Z (0, 0, 1); swapping the operands
    // flips the sign.
    return GfVec<T, 3>(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

using GfVec2i = GfVec<int, 2>;
using GfVec3i = GfVec<int, 3>;
using GfVec4i = GfVec<int, 4>;
using GfVec2f = GfVec<float, 2>;
using GfVec3f = GfVec<float, 3>;
using GfVec4f = GfVec<float, 4>;
using GfVec2d = GfVec<double, 2>;
using GfVec3d = GfVec<double, 3>;
using GfVec4d = GfVec<double, 4>;

} // namespace Ptv::Usd
