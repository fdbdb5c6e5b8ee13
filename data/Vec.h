#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace Ptv::Data {

/// Small fixed-size vector of N components of T (a 32-bit int or float),
/// used for typed attributes and parameter values. Holds the components and
/// nothing else; a new vector has all components 0.
template <typename T, int N>
class Vec
{
    static_assert(N >= 1 && N <= 4, "Vec has 1 to 4 components");
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>,
                  "Vec holds int or float components");

public:
    using value_type = T;
    static constexpr int Size = N;

    constexpr Vec() = default;

    /// Builds a vector from exactly N components.
    template <typename... A>
        requires(sizeof...(A) == N && N > 0 && (std::is_arithmetic_v<A> && ...))
    constexpr Vec(A... components) // NOLINT(google-explicit-constructor)
        : m_values{static_cast<T>(components)...}
    {
    }

    static constexpr int size() { return N; }

    constexpr T& operator[](int index) { return m_values[index]; }
    constexpr const T& operator[](int index) const { return m_values[index]; }

    constexpr T* data() { return m_values; }
    constexpr const T* data() const { return m_values; }
    constexpr T* begin() { return m_values; }
    constexpr T* end() { return m_values + N; }
    constexpr const T* begin() const { return m_values; }
    constexpr const T* end() const { return m_values + N; }

    /// Component by component (a NaN component never compares equal).
    friend constexpr bool operator==(const Vec& a, const Vec& b)
    {
        for (int i = 0; i < N; ++i) {
            if (!(a.m_values[i] == b.m_values[i]))
                return false;
        }
        return true;
    }
    friend constexpr bool operator!=(const Vec& a, const Vec& b) { return !(a == b); }

private:
    T m_values[N] = {};
};

using Vec1i = Vec<int, 1>;
using Vec2i = Vec<int, 2>;
using Vec3i = Vec<int, 3>;
using Vec4i = Vec<int, 4>;
using Vec1f = Vec<float, 1>;
using Vec2f = Vec<float, 2>;
using Vec3f = Vec<float, 3>;
using Vec4f = Vec<float, 4>;

/// Text form used by boost::lexical_cast and the XML attributes:
/// components separated by single blanks; floats with 9 significant digits
/// (10 for the largest finite float). Reading: integers each followed by
/// exactly one separator character; floats as blank-separated tokens, a
/// token that does not convert leaving its component unchanged. The whole
/// text must be consumed.
template <typename T, int N>
std::string vecToText(const Vec<T, N>& v);
/// Parses the whole text; false (vector unchanged) when it is refused.
template <typename T, int N>
bool parseVecText(std::string_view text, Vec<T, N>& v);
template <typename T, int N>
std::ostream& operator<<(std::ostream& out, const Vec<T, N>& v);
template <typename T, int N>
std::istream& operator>>(std::istream& in, Vec<T, N>& v);

#define PTV_DATA_VEC_EXTERN(T, N)                                              \
    extern template std::string vecToText(const Vec<T, N>&);                   \
    extern template bool parseVecText(std::string_view, Vec<T, N>&);           \
    extern template std::ostream& operator<<(std::ostream&, const Vec<T, N>&); \
    extern template std::istream& operator>>(std::istream&, Vec<T, N>&);
PTV_DATA_VEC_EXTERN(int, 1)
PTV_DATA_VEC_EXTERN(int, 2)
PTV_DATA_VEC_EXTERN(int, 3)
PTV_DATA_VEC_EXTERN(int, 4)
PTV_DATA_VEC_EXTERN(float, 1)
PTV_DATA_VEC_EXTERN(float, 2)
PTV_DATA_VEC_EXTERN(float, 3)
PTV_DATA_VEC_EXTERN(float, 4)
#undef PTV_DATA_VEC_EXTERN

} // namespace Ptv::Data
