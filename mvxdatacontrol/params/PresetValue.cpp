/*
 * Converts preset values between a typed variant, a boost::any and a text. Parsing is steered by a
 * type flag, while writing follows the type actually held, so a text gives back the same value
 * only when the flag fits that type. The empty value doubles as the failure result of parsing and
 * of conversion from an any. Member functions that read the variant throw std::bad_variant_access
 * if it is valueless. Two switch tables translate between type numbers and flags; they are not
 * exact inverses, since some flags share a number and others have none.
 */
#include "mvxdatacontrol/params/PresetValue.h"

#include <cmath>

#include <QStringList>

#include "core/StringTools.h"

#include "mvxdata/content/TypedValues.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::Vec;

namespace {

// Each flag is a single bit, yet the switches below compare the whole number, so a combination
// matches no case: 0x100 | 0x400 is 0x500, which parses to the empty value and has no type index.
constexpr int PresetFlagColor = 0x1;
constexpr int PresetFlagGrayscale = 0x2;
constexpr int PresetFlagBoolean = 0x4;
constexpr int PresetFlagInteger1 = 0x10;
constexpr int PresetFlagInteger2 = 0x20;
constexpr int PresetFlagInteger3 = 0x40;
constexpr int PresetFlagInteger4 = 0x80;
constexpr int PresetFlagFloat1 = 0x100;
constexpr int PresetFlagFloat2 = 0x200;
constexpr int PresetFlagFloat3 = 0x400;
constexpr int PresetFlagFloat4 = 0x800;
constexpr int PresetFlagString = 0x4000;
constexpr int PresetFlagPath = 0x8000;

// The comparison is exact on purpose of a lossless round trip; NaN never equals itself, so the
// caller has to handle it apart.
bool presetFloatTextReadsBack(const QString& text, float value)
{
    bool ok = false;
    const float back = text.toFloat(&ok);
    return ok && back == value;
}

/// The float in the %g form with 6 significant digits when that reads back
/// to the same float; otherwise with as many digits as it takes, so that a
/// value written and read again is the same value.
QString presetFloatText(float value)
{
    // Digits are added only as needed: 0.1f is done at six with "0.1", while one third fails as
    // "0.333333" and "0.3333333" and is written as "0.33333334". Nine significant digits tell any
    // two finite floats apart, so the loop need not go further.
    for (int precision = 6; precision <= 9; ++precision) {
        const QString text = Ptv::Core::StringTools::floatToString<QString>(value, precision);
        if (presetFloatTextReadsBack(text, value) || std::isnan(value) || std::isinf(value))
            return text;
    }
    // Nine digits rounded up can pass the largest float, and the reader
    // refuses a text beyond it: the same float written from a hair closer
    // to zero (1e-8 of it, well inside half a float step) reads back.
    const QString inside = Ptv::Core::StringTools::doubleToString<QString>(double(value) * (1.0 - 1e-8), 9);
    // The largest float shows the case: nine digits give 3.40282347e+38, which lies above it,
    // while the scaled value gives 3.40282343e+38, which is nearer to that float than to any
    // other.
    if (presetFloatTextReadsBack(inside, value))
        return inside;
    return Ptv::Core::StringTools::floatToString<QString>(value, 9);
}

// The comma stands between components only, so a single integer is written as a bare number that
// the one-component parser takes.
template <int N>
QString presetIntVectorText(const Vec<int, N>& vector)
{
    QStringList parts;
    for (int i = 0; i < N; ++i)
        parts.append(QString::number(vector[i]));
    return parts.join(QLatin1Char(','));
}

// Each component picks its own number of digits: 0.5 and one third become "0.5,0.33333334".
template <int N>
QString presetFloatVectorText(const Vec<float, N>& vector)
{
    QStringList parts;
    for (int i = 0; i < N; ++i)
        parts.append(presetFloatText(vector[i]));
    return parts.join(QLatin1Char(','));
}

template <typename T>
QString presetColorText(const Ptv::Data::Color<T>& color)
{
    QString text = presetFloatVectorText(color.value);
    // Floats 1, 0.5, 0 with book 7 and id "Red" become "1,0.5,0|7,Red". The id is filled in by the
    // last arg call, so a "%1" or "%2" inside it stays as it is. With book id 0 the id is not
    // written at all.
    if (color.spotColorBookId != 0)
        text += QStringLiteral("|%1,%2").arg(color.spotColorBookId).arg(QString::fromStdString(color.spotColorId));
    return text;
}

/// Components, then an optional spot colour after the first "|": the book id
/// up to the first "," and the spot colour id (any text) after it. Splitting
/// at the first separator only keeps ids that hold "|" or "," themselves.
template <int N>
PresetValue parsePresetColor(const QString& text)
{
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    Vec<float, N> components;
    if (!Ptv::MVXData::Desc::Type::parseFloatVector<N>(QStringView(text).left(bar < 0 ? text.size() : bar), ',',
                                                        components))
        return {};
    // Without a bar the result is a plain vector, not a colour with an empty spot colour.
    if (bar < 0)
        return PresetValue(components);
    const QStringView spot = QStringView(text).mid(bar + 1);
    const qsizetype comma = spot.indexOf(QLatin1Char(','));
    // A bar promises both parts: "1,0.5,0|7" fails as a whole instead of falling back to its
    // components.
    if (comma < 0)
        return {};
    unsigned int bookId = 0;
    if (!Ptv::MVXData::Desc::Type::parseUnsigned(spot.left(comma), bookId))
        return {};
    // For "1,0.5,0|7,A|B" the bar is found at 7, the rest is "7,A|B", its comma is at 1, and the
    // id becomes "A|B". The id may also be empty, as in "1,0.5,0|7,".
    return PresetValue(
        Ptv::Data::Color<Vec<float, N>>(components, bookId, spot.mid(comma + 1).toString().toStdString()));
}

// The vector type alone selects the number parser and the component count, so one template serves
// integers and floats.
template <typename V>
PresetValue parsePresetVector(const QString& text)
{
    V vector;
    bool ok = false;
    if constexpr (std::is_same_v<typename V::value_type, int>)
        ok = Ptv::MVXData::Desc::Type::parseIntVector<V::Size>(text, ',', vector);
    else
        ok = Ptv::MVXData::Desc::Type::parseFloatVector<V::Size>(text, ',', vector);
    return ok ? PresetValue(vector) : PresetValue();
}

// One to four components give the vector of that size; an empty list or one of five or more gives
// the empty value.
template <typename T>
PresetValue fromStdVector(const std::vector<T>& components)
{
    switch (components.size()) {
    case 1:
        return PresetValue(Vec<T, 1>(components[0]));
    case 2:
        return PresetValue(Vec<T, 2>(components[0], components[1]));
    case 3:
        return PresetValue(Vec<T, 3>(components[0], components[1], components[2]));
    case 4:
        return PresetValue(Vec<T, 4>(components[0], components[1], components[2], components[3]));
    default:
        return {};
    }
}

/// The alternative held by the any, when it is one of `Ts`.
template <typename... Ts>
bool presetValueFromAnyOf(const boost::any& value, PresetValue& result)
{
    // The fold stops at the first type that matches, and any_cast matches exact types only, so the
    // order of the list does not affect the result. Without a match the result is left as it was.
    return ((boost::any_cast<Ts>(&value) ? (result = PresetValue(*boost::any_cast<Ts>(&value)), true) : false) || ...);
}

} // namespace

// A null pointer becomes an empty text, which is still a held string and not the empty value.
PresetValue::PresetValue(const char* text)
    : m_value(std::string(text ? text : ""))
{
}

PresetValue::PresetValue(const std::vector<int>& components)
    : PresetValue(fromStdVector(components))
{
}

PresetValue::PresetValue(const std::vector<float>& components)
    : PresetValue(fromStdVector(components))
{
}

QString PresetValue::toString() const
{
    if (m_value.valueless_by_exception())
        throw std::bad_variant_access();
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            // The order of the tests matters: T::value_type is looked up last because bool,
            // unsigned int and std::monostate have no such member, and a condition in a discarded
            // branch is not instantiated. The empty value and an empty string both give an empty
            // text, so the text alone cannot tell them apart.
            if constexpr (std::is_same_v<T, std::monostate>)
                return QString();
            else if constexpr (std::is_same_v<T, bool>)
                return value ? QStringLiteral("1") : QStringLiteral("0");
            else if constexpr (std::is_same_v<T, unsigned int>)
                return QString::number(value);
            else if constexpr (std::is_same_v<T, std::string>)
                return QString::fromStdString(value);
            else if constexpr (std::is_same_v<T, Color3> || std::is_same_v<T, Color4>)
                return presetColorText(value);
            else if constexpr (std::is_same_v<typename T::value_type, int>)
                return presetIntVectorText(value);
            else
                return presetFloatVectorText(value);
        },
        m_value);
}

// The flag decides the type and the text is never used to guess it. "1" gives a float vector for
// 0x100, an integer vector for 0x10, true for 0x4 and a string for 0x4000.
PresetValue PresetValue::parse(const QString& text, int typeFlags)
{
    switch (typeFlags) {
    case PresetFlagFloat1:
    case PresetFlagGrayscale:
        return parsePresetVector<Vec<float, 1>>(text);
    case PresetFlagFloat2:
        return parsePresetVector<Vec<float, 2>>(text);
    case PresetFlagFloat3:
        // Three and four floats go through the colour parser, which also accepts a text without a
        // spot colour and then yields the plain vector.
        return parsePresetColor<3>(text);
    case PresetFlagFloat4:
    case PresetFlagColor:
        return parsePresetColor<4>(text);
    case PresetFlagInteger1: {
        Vec<int, 1> number;
        if (Ptv::MVXData::Desc::Type::parseIntVector<1>(text, ',', number))
            return PresetValue(number);
        // Second try for numbers above the signed range: "4294967295", once read as unsigned, is
        // kept by its bits as -1.
        unsigned int bits = 0;
        if (Ptv::MVXData::Desc::Type::parseUnsigned(text, bits))
            return PresetValue(Vec<int, 1>(int(bits)));
        return {};
    }
    case PresetFlagInteger2:
        return parsePresetVector<Vec<int, 2>>(text);
    case PresetFlagInteger3:
        return parsePresetVector<Vec<int, 3>>(text);
    case PresetFlagInteger4:
        return parsePresetVector<Vec<int, 4>>(text);
    case PresetFlagBoolean: {
        // Parsing a boolean cannot fail. "False" and "0" are false and "2" is true; a text that is
        // no whole number, such as "yes", "0.0" or an empty one, is true as well.
        if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return PresetValue(false);
        bool isNumber = false;
        const qlonglong number = text.toLongLong(&isNumber, 10);
        return PresetValue(isNumber ? number != 0 : true);
    }
    case PresetFlagString:
    case PresetFlagPath:
        return PresetValue(text.toStdString());
    // Also reached with flag 0, which typeFlagsFromIndex returns for an index it does not know.
    default:
        return {};
    }
}

PresetValue PresetValue::fromAny(const boost::any& value)
{
    if (value.empty())
        return {};
    PresetValue result;
    // These types are taken over unchanged, so an unsigned int stays unsigned here, unlike a bare
    // int or float, which is wrapped in a one-component vector below.
    if (presetValueFromAnyOf<bool, unsigned int, std::string, Vec<int, 1>, Vec<int, 2>, Vec<int, 3>, Vec<int, 4>,
                             Vec<float, 1>, Vec<float, 2>, Vec<float, 3>, Vec<float, 4>, Color3, Color4>(value, result))
        return result;
    if (const auto* integer = boost::any_cast<int>(&value))
        return PresetValue(Vec<int, 1>(*integer));
    if (const auto* real = boost::any_cast<float>(&value))
        return PresetValue(Vec<float, 1>(*real));
    if (const auto* integers = boost::any_cast<std::vector<int>>(&value))
        return PresetValue(*integers);
    if (const auto* reals = boost::any_cast<std::vector<float>>(&value))
        return PresetValue(*reals);
    return {};
}

boost::any PresetValue::toAny() const
{
    if (m_value.valueless_by_exception())
        throw std::bad_variant_access();
    return std::visit(
        [](const auto& value) -> boost::any {
            // The empty value has to become an empty any. Wrapped like the others, it would be an
            // any holding std::monostate, whose empty() is false and which callers testing for a
            // missing value would take for a real one.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                return boost::any();
            else
                return boost::any(value);
        },
        m_value);
}

int PresetValue::componentCount() const
{
    if (m_value.valueless_by_exception())
        throw std::bad_variant_access();
    return std::visit(
        [](const auto& value) -> int {
            using T = std::decay_t<decltype(value)>;
            // Counts numbers, not characters or spot colour parts: a text of any length is 1, and
            // a colour counts only its three or four floats.
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, unsigned int> ||
                               std::is_same_v<T, std::string>)
                return 1;
            else if constexpr (std::is_same_v<T, Color3>)
                return 3;
            else if constexpr (std::is_same_v<T, Color4>)
                return 4;
            else
                return T::Size;
        },
        m_value);
}

// Asks for both a book and an id, which is stricter than the text form: book 7 with an empty id is
// written with the suffix "|7," but does not count as a spot colour here.
bool PresetValue::hasSpotColor() const
{
    if (m_value.valueless_by_exception())
        throw std::bad_variant_access();
    if (const auto* rgb = get<Color3>())
        return rgb->spotColorBookId != 0 && !rgb->spotColorId.empty();
    if (const auto* rgba = get<Color4>())
        return rgba->spotColorBookId != 0 && !rgba->spotColorId.empty();
    return false;
}

PresetValue::Color3 PresetValue::toColor3() const
{
    if (m_value.valueless_by_exception())
        throw std::bad_variant_access();
    if (const auto* rgb = get<Color3>())
        return *rgb;
    // The fourth component is dropped and the spot colour kept: 1, 0.5, 0, 0.25 with book 7
    // becomes 1, 0.5, 0 with book 7.
    if (const auto* rgba = get<Color4>())
        return Color3(Vec<float, 3>(rgba->value[0], rgba->value[1], rgba->value[2]), rgba->spotColorBookId,
                      rgba->spotColorId);
    // Only the two colour types convert; a plain vector of three floats also ends here and gives a
    // default colour.
    return {};
}

// Values of different held types are unequal even when they print alike: unsigned 1 and Vec<int,
// 1>(1) both give "1". Two empty values are equal.
bool operator==(const PresetValue& a, const PresetValue& b)
{
    return a.m_value == b.m_value;
}

int PresetValue::typeFlagsFromIndex(unsigned int index)
{
    switch (index) {
    case 0:
        return PresetFlagFloat1;
    case 1:
        return PresetFlagFloat2;
    case 2:
        return PresetFlagFloat3;
    case 3:
        return PresetFlagFloat4;
    case 4:
        return PresetFlagInteger1;
    case 6:
        return PresetFlagString;
    case 8:
        return PresetFlagInteger2;
    case 9:
        return PresetFlagInteger3;
    case 10:
        return PresetFlagInteger4;
    // Numbers without a case, 5 and 7 among them, give 0, which parse answers with the empty
    // value.
    default:
        return 0;
    }
}

// Several flags share a number, so a round trip can change the flag: boolean 0x4 gives 4, which
// comes back as 0x10, and path 0x8000 gives 6, which comes back as 0x4000. The flags 0x1 and 0x2
// have no number although parse accepts them.
unsigned int PresetValue::indexFromTypeFlags(int flags)
{
    switch (flags) {
    case PresetFlagFloat1:
        return 0;
    case PresetFlagFloat2:
        return 1;
    case PresetFlagFloat3:
        return 2;
    case PresetFlagFloat4:
        return 3;
    case PresetFlagInteger1:
    case PresetFlagBoolean:
        return 4;
    case PresetFlagString:
    case PresetFlagPath:
        return 6;
    case PresetFlagInteger2:
        return 8;
    case PresetFlagInteger3:
        return 9;
    case PresetFlagInteger4:
        return 10;
    default:
        return NoTypeIndex;
    }
}

// The type actually held wins over the declared flags: a Color4 declared as 0x1 gives 0x800, and a
// string declared as 0x8000 gives 0x4000.
int PresetValue::typeFlagsOfValue(int declaredFlags, const boost::any& value)
{
    if (boost::any_cast<Color3>(&value))
        return PresetFlagFloat3;
    if (boost::any_cast<Color4>(&value))
        return PresetFlagFloat4;
    if (boost::any_cast<bool>(&value))
        return PresetFlagBoolean;
    if (boost::any_cast<unsigned int>(&value) || boost::any_cast<Vec<int, 1>>(&value))
        return PresetFlagInteger1;
    if (boost::any_cast<Vec<int, 2>>(&value))
        return PresetFlagInteger2;
    if (boost::any_cast<Vec<int, 3>>(&value))
        return PresetFlagInteger3;
    if (boost::any_cast<Vec<int, 4>>(&value))
        return PresetFlagInteger4;
    if (boost::any_cast<Vec<float, 1>>(&value))
        return PresetFlagFloat1;
    if (boost::any_cast<Vec<float, 2>>(&value))
        return PresetFlagFloat2;
    if (boost::any_cast<Vec<float, 3>>(&value))
        return PresetFlagFloat3;
    if (boost::any_cast<Vec<float, 4>>(&value))
        return PresetFlagFloat4;
    if (boost::any_cast<std::string>(&value))
        return PresetFlagString;
    // An empty any and types not tested above, such as a bare int or float, keep the declared
    // flags.
    return declaredFlags;
}

} // namespace Ptv::MVXDataControl
