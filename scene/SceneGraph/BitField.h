#pragma once

#include <type_traits>

namespace Ptv {

/// A set of flags held in one unsigned integer, passed by value.
template <class T>
class BitField
{
    static_assert(std::is_unsigned_v<T>, "a bit field holds an unsigned integer");

public:
    constexpr BitField() = default;
    constexpr BitField(T bits)
        : m_bits(bits)
    {
    }

    constexpr T bits() const { return m_bits; }
    /// Whether every bit of the mask is set.
    constexpr bool test(T mask) const { return (m_bits & mask) == mask; }
    constexpr BitField& set(T mask)
    {
        m_bits |= mask;
        return *this;
    }
    constexpr BitField& reset(T mask)
    {
        m_bits &= T(~mask);
        return *this;
    }

    friend constexpr bool operator==(BitField a, BitField b) { return a.m_bits == b.m_bits; }

private:
    T m_bits = 0;
};

} // namespace Ptv
