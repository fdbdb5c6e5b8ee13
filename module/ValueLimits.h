#pragma once

#include <array>
#include <cstddef>
#include <limits>

namespace Ptv::Module {

/// The characteristic constants of the value type of a numeric kind (int,
/// unsigned int, float, double and their arrays of 2 to 4): the lowest and
/// highest finite values, the numeric minimum (the smallest positive
/// normal number of a floating type, the lowest value of an integer type),
/// zero and the default range maximum (10 for integers, 1 for floating
/// types). An array holds its component's constant in every component.
template <typename T>
struct ValueLimits
{
    static constexpr T lowest() { return std::numeric_limits<T>::lowest(); }
    static constexpr T highest() { return std::numeric_limits<T>::max(); }
    static constexpr T numericMin() { return std::numeric_limits<T>::min(); }
    static constexpr T zero() { return T(0); }
    static constexpr T defaultRangeMax() { return std::numeric_limits<T>::is_integer ? T(10) : T(1); }
};

template <typename T, std::size_t N>
struct ValueLimits<std::array<T, N>>
{
    static constexpr std::array<T, N> lowest() { return filled(ValueLimits<T>::lowest()); }
    static constexpr std::array<T, N> highest() { return filled(ValueLimits<T>::highest()); }
    static constexpr std::array<T, N> numericMin() { return filled(ValueLimits<T>::numericMin()); }
    static constexpr std::array<T, N> zero() { return filled(ValueLimits<T>::zero()); }
    static constexpr std::array<T, N> defaultRangeMax() { return filled(ValueLimits<T>::defaultRangeMax()); }

private:
    static constexpr std::array<T, N> filled(T component)
    {
        std::array<T, N> result{};
        for (T& c : result)
            c = component;
        return result;
    }
};

} // namespace Ptv::Module
