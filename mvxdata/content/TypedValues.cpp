/*
 * Maps between text, a boost::any and the value-type flags. typeOfValue derives a flag from the
 * held C++ type; convertValue checks it against the caller's flag, passes numbers through a buffer
 * of four doubles and rebuilds them for the target type. parseValue picks a reader by flag, and
 * the readers assign their output only once the whole text has been read. No state is shared, so
 * calls can come in any order. A new numeric type has to be added to the type predicates,
 * typeOfValue, readComponents and buildNumeric alike.
 */
#include "mvxdata/content/TypedValues.h"

#include <cmath>
#include <limits>

#include <QList>
#include <QString>

#include "mvxdata/desc/Type.h"

namespace Ptv::MVXData::Desc::Type {

namespace {

using Ptv::Data::Color;
using Ptv::Data::Vec;

constexpr int StringAlias = 0x8000; // parsed and compared like STRING

template <typename T>
bool holds(const boost::any& value)
{
    // The match is exact: a plain int or a const char* is no known type. Each any_cast to a
    // reference below relies on this test, since a wrong type would throw boost::bad_any_cast.
    return !value.empty() && value.type() == typeid(T);
}

bool isIntegerType(int type)
{
    return type == INTEGER1 || type == INTEGER2 || type == INTEGER3 || type == INTEGER4;
}

bool isFloatType(int type)
{
    return type == FLOAT1 || type == FLOAT2 || type == FLOAT3 || type == FLOAT4;
}

/// Truncates toward zero; NaN gives 0 and values beyond the int range the
/// nearest int, so that no conversion is undefined.
int floatToInt(float value)
{
    // NaN must be caught first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    // The largest int, 2147483647, has no exact float, so the bound is 2^31 itself. The next float
    // below it is 2147483520, which still fits an int.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

/// Reads up to four components of a numeric value (vector or colour) as
/// doubles; false for other values.
bool readComponents(const boost::any& value, double (&components)[4], int& count)
{
    // Copies as many components as the vector has, without checking against the buffer size, so it
    // may only be given vectors of up to four. A double represents each int and float exactly, so
    // nothing is lost here.
    auto take = [&](const auto& vector) {
        count = vector.size();
        for (int i = 0; i < count; ++i)
            components[i] = static_cast<double>(vector[i]);
        return true;
    };
    if (holds<Vec<int, 1>>(value))
        return take(boost::any_cast<const Vec<int, 1>&>(value));
    if (holds<Vec<int, 2>>(value))
        return take(boost::any_cast<const Vec<int, 2>&>(value));
    if (holds<Vec<int, 3>>(value))
        return take(boost::any_cast<const Vec<int, 3>&>(value));
    if (holds<Vec<int, 4>>(value))
        return take(boost::any_cast<const Vec<int, 4>&>(value));
    if (holds<Vec<float, 1>>(value))
        return take(boost::any_cast<const Vec<float, 1>&>(value));
    if (holds<Vec<float, 2>>(value))
        return take(boost::any_cast<const Vec<float, 2>&>(value));
    if (holds<Vec<float, 3>>(value))
        return take(boost::any_cast<const Vec<float, 3>&>(value));
    if (holds<Vec<float, 4>>(value))
        return take(boost::any_cast<const Vec<float, 4>&>(value));
    // Only the vector of a colour is read; its book id and colour id do not survive a conversion
    // to another type.
    if (holds<Color<Vec<float, 3>>>(value))
        return take(boost::any_cast<const Color<Vec<float, 3>>&>(value).value);
    if (holds<Color<Vec<float, 4>>>(value))
        return take(boost::any_cast<const Color<Vec<float, 4>>&>(value).value);
    return false;
}

template <typename T, int N>
boost::any buildVector(const double (&components)[4], int count, bool sourceIsFloat)
{
    Vec<T, N> result;
    // Both bounds matter: INTEGER4 to FLOAT2 keeps the first two components, while INTEGER1 to
    // FLOAT3 sets only the first and leaves the others as Vec's default constructor made them.
    for (int i = 0; i < N && i < count; ++i) {
        if constexpr (std::is_same_v<T, int>) {
            // An int source converts exactly; a float one truncates.
            result[i] = sourceIsFloat ? floatToInt(static_cast<float>(components[i]))
                                      : static_cast<int>(components[i]);
        } else {
            // Large ints can round here: 16777217 becomes 16777216, because a float has 24
            // significant bits.
            result[i] = static_cast<float>(components[i]);
        }
    }
    return result;
}

boost::any buildNumeric(int type, const double (&components)[4], int count, bool sourceIsFloat)
{
    switch (type) {
    case INTEGER1:
        return buildVector<int, 1>(components, count, sourceIsFloat);
    case INTEGER2:
        return buildVector<int, 2>(components, count, sourceIsFloat);
    case INTEGER3:
        return buildVector<int, 3>(components, count, sourceIsFloat);
    case INTEGER4:
        return buildVector<int, 4>(components, count, sourceIsFloat);
    case FLOAT1:
        return buildVector<float, 1>(components, count, sourceIsFloat);
    case FLOAT2:
        return buildVector<float, 2>(components, count, sourceIsFloat);
    case FLOAT3:
        return buildVector<float, 3>(components, count, sourceIsFloat);
    case FLOAT4:
        return buildVector<float, 4>(components, count, sourceIsFloat);
    // convertValue admits only numeric targets, so it does not get here.
    default:
        return {};
    }
}

QList<QStringView> splitKeepingEmpty(QStringView text, char separator)
{
    // Keeping empty parts makes "1,,3" three parts whose middle one fails to read, instead of the
    // valid-looking pair 1 and 3.
    return text.split(QChar::fromLatin1(separator), Qt::KeepEmptyParts);
}

template <int N>
bool parseVectorOrColor(QStringView text, char separator, boost::any& result)
{
    // The "|" is split off before the separator is looked at. With a comma as separator,
    // "1,0,0|12,abc" read as FLOAT3 gives the vector (1, 0, 0), book id 12 and colour id "abc".
    const QList<QStringView> pieces = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (pieces.size() != 1 && pieces.size() != 2)
        return false;
    Vec<float, N> vector;
    if (!parseFloatVector<N>(pieces[0], separator, vector))
        return false;
    if (pieces.size() == 1) {
        result = vector;
        return true;
    }
    const QList<QStringView> spot = splitKeepingEmpty(pieces[1], separator);
    // A colour id can hold neither "|" nor the separator, since either one changes the number of
    // parts. An empty id, as in "12,", is accepted.
    if (spot.size() != 2)
        return false;
    unsigned int bookId = 0;
    if (!parseUnsigned(spot[0], bookId))
        return false;
    std::string colorId;
    parseText(spot[1], colorId);
    result = Color<Vec<float, N>>(vector, bookId, std::move(colorId));
    return true;
}

} // namespace

bool isSingleValueType(int type)
{
    // Flags are compared for equality, so a mask of several types is not a single one: 16 | 32 =
    // 48 gives false.
    return type == BOOLEAN || isIntegerType(type) || isFloatType(type) || type == STRING;
}

int typeOfValue(const boost::any& value)
{
    if (value.empty())
        return NO_TYPE;
    if (holds<Vec<int, 1>>(value))
        return INTEGER1;
    if (holds<Vec<int, 2>>(value))
        return INTEGER2;
    if (holds<Vec<int, 3>>(value))
        return INTEGER3;
    if (holds<Vec<int, 4>>(value))
        return INTEGER4;
    if (holds<Vec<float, 1>>(value))
        return FLOAT1;
    if (holds<Vec<float, 2>>(value))
        return FLOAT2;
    // A colour shares the flag of its plain vector, so FLOAT3 or FLOAT4 alone does not tell which
    // C++ type to cast to; test the held type as readComponents does.
    if (holds<Vec<float, 3>>(value) || holds<Color<Vec<float, 3>>>(value))
        return FLOAT3;
    if (holds<Vec<float, 4>>(value) || holds<Color<Vec<float, 4>>>(value))
        return FLOAT4;
    if (holds<bool>(value))
        return BOOLEAN;
    if (holds<std::string>(value))
        return STRING;
    return NO_TYPE;
}

bool convertValue(boost::any& result, int targetType, const boost::any& value, int sourceType)
{
    // Some producers hold an INTEGER1 value as a plain unsigned number: read
    // it as the one-component vector with the same bits.
    boost::any widened;
    const boost::any* source = &value;
    // Applies only when the caller states INTEGER1; under other source flags an unsigned int
    // counts as NO_TYPE. The value 4294967295 becomes -1. The vector lives in the outer scope
    // because source points to it until the end.
    if (sourceType == INTEGER1 && holds<unsigned int>(value)) {
        widened = Vec<int, 1>(static_cast<int>(boost::any_cast<unsigned int>(value)));
        source = &widened;
    }

    const int held = typeOfValue(*source);
    int type = held;
    // A single-type flag is a claim that must match the held type. Anything else, such as 0 or a
    // mask, falls back to the held type.
    if (isSingleValueType(sourceType)) {
        if (sourceType != held)
            return false;
        type = sourceType;
    }

    // Copying the whole any keeps the book id and colour id of a colour. An unsigned int comes out
    // as Vec<int, 1>, not as it went in.
    if (type == targetType) {
        result = *source;
        return true;
    }
    const bool sourceNumeric = isIntegerType(type) || isFloatType(type);
    const bool targetNumeric = isIntegerType(targetType) || isFloatType(targetType);
    // Booleans and text convert only to their own type. GRAYSCALE and COLOR are refused as targets
    // too, although parseValue can read them.
    if (!sourceNumeric || !targetNumeric)
        return false;
    double components[4] = {};
    int count = 0;
    if (!readComponents(*source, components, count))
        return false;
    // The components are already copied out, so result may be the same object as value.
    result = buildNumeric(targetType, components, count, isFloatType(type));
    return true;
}

bool parseUnsigned(QStringView text, unsigned int& result)
{
    bool ok = false;
    const unsigned int value = text.toUInt(&ok, 10);
    if (!ok)
        return false;
    result = value;
    return true;
}

bool parseFloat(QStringView text, float& result)
{
    bool ok = false;
    // Overflow counts as a failed read, so "1e50" is refused instead of giving infinity.
    const float value = text.toFloat(&ok);
    if (!ok)
        return false;
    result = value;
    return true;
}

void parseText(QStringView text, std::string& result)
{
    const QByteArray bytes = text.toUtf8();
    // The explicit length keeps embedded null characters, where assigning a C string would stop at
    // the first.
    result.assign(bytes.constData(), std::size_t(bytes.size()));
}

template <int N>
bool parseIntVector(QStringView text, char separator, Vec<int, N>& result)
{
    const QList<QStringView> parts = splitKeepingEmpty(text, separator);
    if (parts.size() != N)
        return false;
    Vec<int, N> vector;
    for (int i = 0; i < N; ++i) {
        bool ok = false;
        vector[i] = parts[i].toInt(&ok, 10);
        if (!ok)
            return false;
    }
    result = vector;
    return true;
}

template <int N>
bool parseFloatVector(QStringView text, char separator, Vec<float, N>& result)
{
    const QList<QStringView> parts = splitKeepingEmpty(text, separator);
    if (parts.size() != N)
        return false;
    Vec<float, N> vector;
    for (int i = 0; i < N; ++i) {
        if (!parseFloat(parts[i], vector[i]))
            return false;
    }
    result = vector;
    return true;
}

// The template bodies are in this source file, so other files can link only against these sizes.
// Keep the list in step with the extern declarations in the header.
template bool parseIntVector<1>(QStringView, char, Vec<int, 1>&);
template bool parseIntVector<2>(QStringView, char, Vec<int, 2>&);
template bool parseIntVector<3>(QStringView, char, Vec<int, 3>&);
template bool parseIntVector<4>(QStringView, char, Vec<int, 4>&);
template bool parseFloatVector<1>(QStringView, char, Vec<float, 1>&);
template bool parseFloatVector<2>(QStringView, char, Vec<float, 2>&);
template bool parseFloatVector<3>(QStringView, char, Vec<float, 3>&);
template bool parseFloatVector<4>(QStringView, char, Vec<float, 4>&);

bool parseValue(QStringView text, int type, char separator, boost::any& result)
{
    switch (type) {
    case BOOLEAN: {
        // Only "true", "false" and integers are booleans; other text (a word,
        // the empty text) is refused rather than taken for true.
        if (text.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0) {
            result = false;
            return true;
        }
        if (text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0) {
            result = true;
            return true;
        }
        bool ok = false;
        // Read as 64 bits, so that 4294967296 is accepted and counts as true.
        const qlonglong number = text.toLongLong(&ok, 10);
        if (!ok)
            return false;
        // The comparison yields the bool that typeOfValue looks for; storing the number itself
        // would give a value of no known type.
        result = number != 0;
        return true;
    }
    case INTEGER1: {
        Vec<int, 1> vector;
        // The signed reading comes first, so "-1" succeeds here. "4294967295" does not fit an int
        // and falls through to the unsigned reading, which also gives -1.
        if (parseIntVector<1>(text, separator, vector)) {
            result = vector;
            return true;
        }
        unsigned int bits = 0;
        if (!parseUnsigned(text, bits))
            return false;
        result = Vec<int, 1>(static_cast<int>(bits));
        return true;
    }
    case INTEGER2: {
        Vec<int, 2> vector;
        if (!parseIntVector<2>(text, separator, vector))
            return false;
        result = vector;
        return true;
    }
    case INTEGER3: {
        Vec<int, 3> vector;
        if (!parseIntVector<3>(text, separator, vector))
            return false;
        result = vector;
        return true;
    }
    case INTEGER4: {
        Vec<int, 4> vector;
        if (!parseIntVector<4>(text, separator, vector))
            return false;
        result = vector;
        return true;
    }
    // Both flags produce a Vec<float, 1>, so typeOfValue later reports FLOAT1 for a grayscale
    // value.
    case GRAYSCALE:
    case FLOAT1: {
        Vec<float, 1> vector;
        if (!parseFloatVector<1>(text, separator, vector))
            return false;
        result = vector;
        return true;
    }
    case FLOAT2: {
        Vec<float, 2> vector;
        if (!parseFloatVector<2>(text, separator, vector))
            return false;
        result = vector;
        return true;
    }
    case FLOAT3:
        return parseVectorOrColor<3>(text, separator, result);
    case FLOAT4:
    // COLOR needs four components: "1,0,0" fails. The result reports FLOAT4, never COLOR.
    case COLOR:
        return parseVectorOrColor<4>(text, separator, result);
    case STRING:
    // Text read under this flag is held as std::string, so typeOfValue reports STRING for it.
    case StringAlias: {
        std::string value;
        parseText(text, value);
        result = std::move(value);
        return true;
    }
    // Masks of several types and unknown flags end here, with the result untouched.
    default:
        return false;
    }
}

} // namespace Ptv::MVXData::Desc::Type
