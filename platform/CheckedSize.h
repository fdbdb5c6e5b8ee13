#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

namespace Ptv::Platform {

/// A size made from numbers that a file or a caller gives (sides, channels,
/// bytes a sample, counts, strides), computed in 64 bits and checked before
/// it is used: a product or a sum that does not fit, or a negative number
/// taken in, leaves it invalid, and every size made from it stays so. What
/// the sizes of pixel blocks, rows and buffers are computed with.
class CheckedSize
{
public:
    constexpr CheckedSize() = default;
    template <std::integral T>
    constexpr CheckedSize(T value) : m_value(std::uint64_t(value)), m_valid(!(value < T(0)))
    {
    }

    /// The magnitude of a signed number (a row stride, which is negative for
    /// a bottom-up block); the smallest 64-bit number has one too.
    static constexpr CheckedSize magnitude(std::int64_t value)
    {
        return CheckedSize(value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value));
    }

    constexpr CheckedSize operator*(CheckedSize other) const
    {
        CheckedSize result;
        result.m_valid = m_valid && other.m_valid && !__builtin_mul_overflow(m_value, other.m_value, &result.m_value);
        return result;
    }
    constexpr CheckedSize operator+(CheckedSize other) const
    {
        CheckedSize result;
        result.m_valid = m_valid && other.m_valid && !__builtin_add_overflow(m_value, other.m_value, &result.m_value);
        return result;
    }
    constexpr CheckedSize& operator*=(CheckedSize other) { return *this = *this * other; }
    constexpr CheckedSize& operator+=(CheckedSize other) { return *this = *this + other; }

    constexpr bool isValid() const { return m_valid; }
    /// The size when it is valid; the largest 64-bit number when not, which
    /// no limit lets through.
    constexpr std::uint64_t value() const { return m_valid ? m_value : std::numeric_limits<std::uint64_t>::max(); }
    /// It is valid and at most `limit`.
    constexpr bool isWithin(std::uint64_t limit) const { return m_valid && m_value <= limit; }
    /// It is valid and fits `T` (a buffer's size type, a signed stride).
    template <std::integral T>
    constexpr bool fits() const
    {
        return isWithin(std::uint64_t(std::numeric_limits<T>::max()));
    }

private:
    std::uint64_t m_value = 0;
    bool m_valid = true;
};

} // namespace Ptv::Platform
