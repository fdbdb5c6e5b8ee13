#pragma once

#include <cmath>
#include <limits>
#include <ostream>

namespace Ptv::Usd {

/// The time at which a value is read or written: the default time (the
/// attribute's default value) or a numeric time sampled in time codes.
class UsdTimeCode
{
public:
    constexpr UsdTimeCode(double time = 0.0)
        : m_time(time)
    {
    }

    static constexpr UsdTimeCode Default() { return UsdTimeCode(std::numeric_limits<double>::quiet_NaN()); }
    static constexpr UsdTimeCode EarliestTime() { return UsdTimeCode(std::numeric_limits<double>::lowest()); }

    bool IsDefault() const { return std::isnan(m_time); }
    bool IsNumeric() const { return !IsDefault(); }
    bool IsEarliestTime() const { return m_time == std::numeric_limits<double>::lowest(); }
    double GetValue() const { return m_time; }

    friend bool operator==(const UsdTimeCode& a, const UsdTimeCode& b)
    {
        return (a.IsDefault() && b.IsDefault()) || a.m_time == b.m_time;
    }
    friend bool operator!=(const UsdTimeCode& a, const UsdTimeCode& b) { return !(a == b); }
    /// The default time orders before every numeric time.
    friend bool operator<(const UsdTimeCode& a, const UsdTimeCode& b)
    {
        if (a.IsDefault())
            return !b.IsDefault();
        return !b.IsDefault() && a.m_time < b.m_time;
    }

private:
    double m_time;
};

inline std::ostream& operator<<(std::ostream& out, const UsdTimeCode& time)
{
    if (time.IsDefault())
        return out << "DEFAULT";
    return out << time.GetValue();
}

} // namespace Ptv::Usd
