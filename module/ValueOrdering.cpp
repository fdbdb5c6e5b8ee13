/*
 * Orders two module values and picks the larger or smaller of them. A comparison or pick goes
 * through `visitPayloadType`, which turns the run-time kind into a payload type T; both values are
 * then fetched as T and the overload for T answers. The named comparisons also demand equal types,
 * and get their "or equal" forms by negating the opposite strict test. Nothing reports an error: a
 * comparison that cannot be made is false, and a pick that cannot be made is the empty value.
 */
#include "module/Value.h"

#include "module/ValueDataT.h"

namespace Ptv::Module {

namespace {

template <typename T>
bool orderingLess(const T& a, const T& b)
{
    return a < b;
}

/// Lexicographic: the first component that orders decides; equal
/// components and NaN pairs are passed over.
template <typename T, std::size_t N>
bool orderingLess(const std::array<T, N>& a, const std::array<T, N>& b)
{
    for (std::size_t i = 0; i < N; ++i) {
        // Both directions are tested because a false `a < b` alone does not decide: for (1,5) and
        // (1,3) index 0 passes and index 1 answers false through `b < a`.
        if (a[i] < b[i])
            return true;
        if (b[i] < a[i])
            return false;
    }
    return false;
}

/// Colours order only when every channel does.
bool orderingLess(const ColorRGB& a, const ColorRGB& b)
{
    return a.r < b.r && a.g < b.g && a.b < b.b;
}

bool orderingLess(const ColorRGBA& a, const ColorRGBA& b)
{
    return a.r < b.r && a.g < b.g && a.b < b.b && a.a < b.a;
}

/// The larger (`max`) or smaller component; ties and NaN comparisons keep
/// the first.
template <typename T>
T orderingPick(T a, T b, bool max)
{
    return max ? (a < b ? b : a) : (b < a ? b : a);
}

// Picks per component, not by the lexicographic order: the larger of (1,5) and (3,2) is (3,5),
// which is neither input.
template <typename T, std::size_t N>
std::array<T, N> orderingPick(const std::array<T, N>& a, const std::array<T, N>& b, bool max)
{
    std::array<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = orderingPick(a[i], b[i], max);
    return result;
}

ColorRGB orderingPick(const ColorRGB& a, const ColorRGB& b, bool max)
{
    return ColorRGB(orderingPick(a.r, b.r, max), orderingPick(a.g, b.g, max), orderingPick(a.b, b.b, max));
}

ColorRGBA orderingPick(const ColorRGBA& a, const ColorRGBA& b, bool max)
{
    return ColorRGBA(orderingPick(a.r, b.r, max), orderingPick(a.g, b.g, max), orderingPick(a.b, b.b, max),
                     orderingPick(a.a, b.a, max));
}

/// Whether the payload type belongs to an ordered kind (6 "int" to 23
/// "ColorRGBA").
template <typename T>
constexpr bool orderingKind = payloadKind<T> >= Type::KindInt && payloadKind<T> <= Type::KindColorRGBA;

/// Both payloads when both values hold records of the class of T.
template <typename T>
bool orderingPayloads(const Value& a, const Value& b, const T*& pa, const T*& pb)
{
    pa = a.get<T>();
    pb = b.get<T>();
    return pa && pb;
}

Value orderingMinMax(const Value& a, const Value& b, bool max)
{
    if (!Value::hasSameType(a, b))
        return Value();
    return visitPayloadType(
        a.getKind(),
        [&]<typename T>() {
            const T* pa = nullptr;
            const T* pb = nullptr;
            if constexpr (orderingKind<T>) {
                if (orderingPayloads(a, b, pa, pb))
                    return Value::DataT<T>::create(orderingPick(*pa, *pb, max));
            }
            return Value();
        },
        Value());
}

} // namespace

bool Value::hasSameType(const Value& a, const Value& b)
{
    // Two empty values do not count as the same type, so the four named comparisons are false for
    // them.
    return a.m_data && b.m_data && a.m_data->getType() == b.m_data->getType();
}

bool Value::compareData(const Value& a, const Value& b)
{
    // Only the kind of `a` selects T; when `b` holds another record class its payload pointer is
    // null and the answer is false.
    return visitPayloadType(
        a.getKind(),
        [&]<typename T>() {
            if constexpr (orderingKind<T>) {
                const T* pa = nullptr;
                const T* pb = nullptr;
                return orderingPayloads(a, b, pa, pb) && orderingLess(*pa, *pb);
            } else {
                return false;
            }
        },
        false);
}

bool Value::compareDataGreater(const Value& a, const Value& b)
{
    return a.getKind() == b.getKind() && compareData(b, a);
}

bool Value::lessThan(const Value& a, const Value& b)
{
    return hasSameType(a, b) && compareData(a, b);
}

bool Value::lessOrEqual(const Value& a, const Value& b)
{
    // Values that order in neither direction pass both this test and `greaterOrEqual`: the colours
    // (1,0,0) and (0,1,0) do, and so does a float NaN against 1.
    return hasSameType(a, b) && !compareDataGreater(a, b);
}

bool Value::greaterThan(const Value& a, const Value& b)
{
    return hasSameType(a, b) && compareDataGreater(a, b);
}

bool Value::greaterOrEqual(const Value& a, const Value& b)
{
    return hasSameType(a, b) && !compareData(a, b);
}

Value Value::max(const Value& a, const Value& b)
{
    return orderingMinMax(a, b, true);
}

Value Value::min(const Value& a, const Value& b)
{
    return orderingMinMax(a, b, false);
}

} // namespace Ptv::Module
