#include "module/ValueLimits.h"

#include <cmath>

#include "module/ValueDataT.h"

namespace Ptv::Module {

namespace {

enum class LimitKind { Lowest, Highest, NumericMin, Zero, DefaultRangeMax };

/// Whether the payload type belongs to a numeric kind (6 "int" to 21
/// "double4").
template <typename T>
constexpr bool limitsNumeric = payloadKind<T> >= Type::KindInt && payloadKind<T> <= Type::KindDouble4;

template <typename T>
T limitsConstant(LimitKind which)
{
    switch (which) {
    case LimitKind::Lowest:
        return ValueLimits<T>::lowest();
    case LimitKind::Highest:
        return ValueLimits<T>::highest();
    case LimitKind::NumericMin:
        return ValueLimits<T>::numericMin();
    case LimitKind::Zero:
        return ValueLimits<T>::zero();
    case LimitKind::DefaultRangeMax:
        break;
    }
    return ValueLimits<T>::defaultRangeMax();
}

/// A record of the type's kind alone (modifier 0, no metadata) holding the
/// constant; empty for kinds without constants.
Value limitsMake(const Type& type, LimitKind which)
{
    return visitPayloadType(
        type.getKind(),
        [which]<typename T>() {
            if constexpr (limitsNumeric<T>)
                return Value::DataT<T>::create(limitsConstant<T>(which));
            else
                return Value();
        },
        Value());
}

template <typename T>
bool limitsFinite(const T& payload)
{
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(payload);
    } else {
        for (const auto component : payload) {
            if (!std::isfinite(component))
                return false;
        }
        return true;
    }
}

} // namespace

bool Value::isFinite(const Value& value)
{
    return visitPayloadType(
        value.getKind(),
        [&value]<typename T>() {
            if constexpr (limitsNumeric<T> && payloadKind<T> >= Type::KindFloat) {
                const T* payload = value.get<T>();
                return !payload || limitsFinite(*payload);
            } else {
                return true;
            }
        },
        true);
}

Value Value::makeLowest(const Type& type)
{
    return limitsMake(type, LimitKind::Lowest);
}

Value Value::makeHighest(const Type& type)
{
    return limitsMake(type, LimitKind::Highest);
}

Value Value::makeNumericMin(const Type& type)
{
    return limitsMake(type, LimitKind::NumericMin);
}

Value Value::makeZero(const Type& type)
{
    return limitsMake(type, LimitKind::Zero);
}

Value Value::makeDefaultRangeMax(const Type& type)
{
    return limitsMake(type, LimitKind::DefaultRangeMax);
}

} // namespace Ptv::Module
