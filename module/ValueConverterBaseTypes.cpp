#include "module/ValueConverterBaseTypes.h"

#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "module/EnumDesc.h"
#include "module/ValueDataT.h"

namespace Ptv::Module {

namespace {

// Components of the payloads of the base kinds: scalars are one component,
// arrays N, ColorRGB three (r, g, b) and ColorRGBA four (r, g, b, a).

template <typename P>
struct ConvShape
{
    using Component = P;
    static constexpr std::size_t count = 1;
    static Component get(const P& p, std::size_t) { return p; }
    static void set(P& p, std::size_t, Component c) { p = c; }
};

template <typename C, std::size_t N>
struct ConvShape<std::array<C, N>>
{
    using Component = C;
    static constexpr std::size_t count = N;
    static Component get(const std::array<C, N>& p, std::size_t i) { return p[i]; }
    static void set(std::array<C, N>& p, std::size_t i, Component c) { p[i] = c; }
};

template <>
struct ConvShape<ColorRGB>
{
    using Component = float;
    static constexpr std::size_t count = 3;
    static float get(const ColorRGB& p, std::size_t i) { return i == 0 ? p.r : i == 1 ? p.g : p.b; }
    static void set(ColorRGB& p, std::size_t i, float c) { (i == 0 ? p.r : i == 1 ? p.g : p.b) = c; }
};

template <>
struct ConvShape<ColorRGBA>
{
    using Component = float;
    static constexpr std::size_t count = 4;
    static float get(const ColorRGBA& p, std::size_t i) { return i == 0 ? p.r : i == 1 ? p.g : i == 2 ? p.b : p.a; }
    static void set(ColorRGBA& p, std::size_t i, float c)
    {
        (i == 0 ? p.r : i == 1 ? p.g : i == 2 ? p.b : p.a) = c;
    }
};

template <typename P>
constexpr bool convIsColor = std::is_same_v<P, ColorRGB> || std::is_same_v<P, ColorRGBA>;

/// A rounded number as a 32-bit int; numbers beyond the int range give the
/// int limit on their side (so that a wide bound, 1e10 for "no upper
/// bound", stays the largest int instead of turning into the lowest), NaN
/// the lowest int. A plain cast would be undefined outside the range.
int convRoundedToInt(double rounded)
{
    if (rounded >= -2147483648.0 && rounded <= 2147483647.0)
        return static_cast<int>(rounded);
    if (rounded > 2147483647.0)
        return INT_MAX;
    return INT_MIN;
}

/// The nearest float; beyond the float range, infinity of the same sign.
float convDoubleToFloat(double x)
{
    // Halfway between the largest float and 2^128: from there on the
    // nearest float is infinity.
    constexpr double overflow = 0x1.ffffffp127;
    if (x >= overflow)
        return std::numeric_limits<float>::infinity();
    if (x <= -overflow)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

/// One component converted to another component type.
template <typename To, typename From>
To convComponent(From x)
{
    if constexpr (std::is_same_v<To, From>) {
        return x;
    } else if constexpr (std::is_same_v<To, bool>) {
        return x != From(0); // NaN is true, -0.0 false
    } else if constexpr (std::is_same_v<From, bool>) {
        return x ? To(1) : To(0);
    } else if constexpr (std::is_same_v<To, int>) {
        if constexpr (std::is_same_v<From, float>)
            return convRoundedToInt(double(std::roundf(x)));
        else
            return convRoundedToInt(std::round(x));
    } else if constexpr (std::is_same_v<To, float>) {
        if constexpr (std::is_same_v<From, double>)
            return convDoubleToFloat(x);
        else
            return static_cast<float>(x);
    } else {
        return static_cast<double>(x);
    }
}

/// Luminance of a colour in single precision, weights 11/32, 16/32, 5/32
/// applied in this order; one operation per statement so that no multiply
/// and add are fused.
float convLuminance(float r, float g, float b)
{
    const float red = r * 11.0f;
    const float green = g * 16.0f;
    const float blue = b * 5.0f;
    const float redGreen = red + green;
    const float sum = redGreen + blue;
    return sum * 0.03125f;
}

template <typename P>
float convLuminanceOf(const P& p)
{
    return convLuminance(p.r, p.g, p.b);
}

/// The rule from the base kind of payload S to the base kind of payload T.
template <typename S, typename T>
Value convBaseRule(const Value& source, const Type&)
{
    using From = ConvShape<S>;
    using To = ConvShape<T>;
    using C = typename To::Component;
    const S* p = source.get<S>();
    if (!p)
        return Value();
    T out{};
    if constexpr (From::count == 1) {
        const C x = convComponent<C>(From::get(*p, 0));
        for (std::size_t i = 0; i < To::count; ++i)
            To::set(out, i, x);
        if constexpr (std::is_same_v<T, ColorRGBA>)
            out.a = 1.0f;
    } else if constexpr (To::count == 1) {
        if constexpr (std::is_same_v<typename From::Component, bool>) {
            bool any = false;
            for (std::size_t i = 0; i < From::count; ++i)
                any = any || From::get(*p, i);
            out = convComponent<C>(any);
        } else if constexpr (convIsColor<S>) {
            out = convComponent<C>(convLuminanceOf(*p));
        } else {
            out = convComponent<C>(From::get(*p, 0));
        }
    } else {
        for (std::size_t i = 0; i < To::count; ++i) {
            if (i < From::count)
                To::set(out, i, convComponent<C>(From::get(*p, i)));
            else if (i == 3 && (std::is_same_v<T, ColorRGBA> || std::is_same_v<S, ColorRGB>))
                To::set(out, i, C(1)); // alpha, or the fourth component made from RGB
            else
                To::set(out, i, C(0));
        }
    }
    return Value::DataT<T>::create(std::move(out));
}

Value convIntToEnum(const Value& source, const Type& target)
{
    const int* number = source.get<int>();
    if (!number)
        return Value();
    return Value::fromEnum(enumFromInt(*number, target.getEnumDesc()));
}

Value convEnumToInt(const Value& source, const Type&)
{
    const Enum* value = source.get<Enum>();
    return value ? value->getValue() : Value();
}

/// By item number: the target description's item of the same number, else
/// its first item. A target without items leaves the enum as it is; a
/// target type without description gives an enum without description.
Value convEnumToEnum(const Value& source, const Type& target)
{
    const Enum* value = source.get<Enum>();
    if (!value)
        return Value();
    const std::shared_ptr<EnumDesc> desc = target.getEnumDesc();
    if (desc && desc->getItemCount() == 0)
        return Value::fromEnum(*value);
    if (const std::optional<int> number = value->getIntValue())
        return Value::fromEnum(enumFromInt(*number, desc));
    return Value::fromEnum(Enum());
}

// The base kinds of the table and their payloads.

constexpr bool convIsBaseKind(int kind)
{
    return (kind >= Type::KindBool && kind <= Type::KindInt4) || (kind >= Type::KindFloat && kind <= Type::KindColorRGBA);
}

constexpr bool convIsIntKind(int kind)
{
    return kind >= Type::KindInt && kind <= Type::KindInt4;
}

/// Whether (source, target) has a rule of the base kinds: different kinds
/// of the list, no int vector to an int kind.
constexpr bool convHasRule(int source, int target)
{
    return source != target && convIsBaseKind(source) && convIsBaseKind(target)
        && !(source != Type::KindInt && convIsIntKind(source) && convIsIntKind(target));
}

template <int Kind>
struct ConvPayload;
template <> struct ConvPayload<Type::KindBool> { using type = bool; };
template <> struct ConvPayload<Type::KindBool2> { using type = std::array<bool, 2>; };
template <> struct ConvPayload<Type::KindBool3> { using type = std::array<bool, 3>; };
template <> struct ConvPayload<Type::KindBool4> { using type = std::array<bool, 4>; };
template <> struct ConvPayload<Type::KindInt> { using type = int; };
template <> struct ConvPayload<Type::KindInt2> { using type = std::array<int, 2>; };
template <> struct ConvPayload<Type::KindInt3> { using type = std::array<int, 3>; };
template <> struct ConvPayload<Type::KindInt4> { using type = std::array<int, 4>; };
template <> struct ConvPayload<Type::KindFloat> { using type = float; };
template <> struct ConvPayload<Type::KindFloat2> { using type = std::array<float, 2>; };
template <> struct ConvPayload<Type::KindFloat3> { using type = std::array<float, 3>; };
template <> struct ConvPayload<Type::KindFloat4> { using type = std::array<float, 4>; };
template <> struct ConvPayload<Type::KindDouble> { using type = double; };
template <> struct ConvPayload<Type::KindDouble2> { using type = std::array<double, 2>; };
template <> struct ConvPayload<Type::KindDouble3> { using type = std::array<double, 3>; };
template <> struct ConvPayload<Type::KindDouble4> { using type = std::array<double, 4>; };
template <> struct ConvPayload<Type::KindColorRGB> { using type = ColorRGB; };
template <> struct ConvPayload<Type::KindColorRGBA> { using type = ColorRGBA; };

/// Sets the rule of (Source, Target) when the pair has one.
template <int Source, int Target>
void convSetRule([[maybe_unused]] ValueConverterBaseTypes::Table& table)
{
    if constexpr (convHasRule(Source, Target)) {
        table.setConversion(Source, Target,
                            &convBaseRule<typename ConvPayload<Source>::type, typename ConvPayload<Target>::type>);
    }
}

// Kinds 2 "bool" to 23 "ColorRGBA" in order; the uint kinds have no rules.
using ConvBaseKinds = std::make_integer_sequence<int, Type::KindColorRGBA - Type::KindBool + 1>;

/// Sets the rules of one source kind, targets in ascending kind order.
template <int Source, int... Targets>
void convSetRow(ValueConverterBaseTypes::Table& table, std::integer_sequence<int, Targets...>)
{
    (convSetRule<Source, Type::KindBool + Targets>(table), ...);
}

template <int Source>
void convSetRowOfBaseKind([[maybe_unused]] ValueConverterBaseTypes::Table& table)
{
    if constexpr (convIsBaseKind(Source))
        convSetRow<Source>(table, ConvBaseKinds());
}

template <int... Sources>
void convSetRows(ValueConverterBaseTypes::Table& table, std::integer_sequence<int, Sources...>)
{
    (convSetRowOfBaseKind<Type::KindBool + Sources>(table), ...);
}

ValueConverterBaseTypes::Table convBuildTable()
{
    ValueConverterBaseTypes::Table table;
    for (int kind = 0; kind < int(ValueConverterBaseTypes::dimension); ++kind)
        table.setConversion(kind, kind, &ValueConverterBaseTypes::identityConversion);
    // Sources in ascending kind order; int to enum closes the int row.
    convSetRows(table, ConvBaseKinds());
    table.setConversion(Type::KindInt, Type::KindEnum, &convIntToEnum);
    table.setConversion(Type::KindEnum, Type::KindInt, &convEnumToInt);
    table.setConversion(Type::KindEnum, Type::KindEnum, &convEnumToEnum);
    return table;
}

} // namespace

ValueConverterBaseTypes::Table::Table()
{
    m_entries.fill(nullptr);
}

bool ValueConverterBaseTypes::Table::setConversion(int sourceKind, int targetKind, ConversionFunction function)
{
    // Each kind is checked on its own: a target outside the row would
    // otherwise land in the next source's row.
    if (sourceKind < 0 || targetKind < 0 || std::size_t(sourceKind) >= dimension
        || std::size_t(targetKind) >= dimension)
        return false;
    m_entries[std::size_t(sourceKind) * dimension + std::size_t(targetKind)] = function;
    return true;
}

ValueConverterBaseTypes::ConversionFunction ValueConverterBaseTypes::Table::getConversion(int sourceKind,
                                                                                           int targetKind) const
{
    if (sourceKind < 0 || targetKind < 0 || std::size_t(sourceKind) >= dimension
        || std::size_t(targetKind) >= dimension)
        return nullptr;
    return m_entries[std::size_t(sourceKind) * dimension + std::size_t(targetKind)];
}

std::size_t ValueConverterBaseTypes::Table::countEntries() const
{
    std::size_t count = 0;
    for (const ConversionFunction entry : m_entries)
        count += entry != nullptr;
    return count;
}

ValueConverterBaseTypes::ValueConverterBaseTypes()
    : m_table(table())
{
}

ValueConverterBaseTypes::~ValueConverterBaseTypes() = default;

const ValueConverterBaseTypes::Table& ValueConverterBaseTypes::table()
{
    static const Table shared = convBuildTable();
    return shared;
}

Value ValueConverterBaseTypes::convert(const Value& source, const Type& target) const
{
    const ConversionFunction function = m_table.getConversion(source.getKind(), target.getKind());
    return function ? function(source, target) : Value();
}

ValueConverterBaseTypes::ConversionFunction ValueConverterBaseTypes::getConversion(int sourceKind,
                                                                                   int targetKind) const
{
    return m_table.getConversion(sourceKind, targetKind);
}

Value ValueConverterBaseTypes::identityConversion(const Value& source, const Type&)
{
    return source;
}

} // namespace Ptv::Module
