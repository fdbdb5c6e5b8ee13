#include "app/edit/OptionTextValues.h"

#include "app/KestruneProcessingError.h"
#include "data/Vec.h"
#include "mvxdata/desc/Type.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace ProgramCommand {

namespace {

namespace ValueType = Ptv::MVXData::Desc::Type;

const QSet<QString>& trueWordsOfOptions()
{
    static const QSet<QString> words{QStringLiteral("true"),    QStringLiteral("yes"),
                                     QStringLiteral("1"),       QStringLiteral("on"),
                                     QStringLiteral("enabled"), QStringLiteral("activate")};
    return words;
}

const QSet<QString>& falseWordsOfOptions()
{
    static const QSet<QString> words{QStringLiteral("false"),    QStringLiteral("no"),
                                     QStringLiteral("0"),        QStringLiteral("off"),
                                     QStringLiteral("disabled"), QStringLiteral("deactivate")};
    return words;
}

// The components of a vector option value: exactly N parts separated by
// ",", each converted by `read`; empty when a part count or a part fails.
template <typename T, int N, typename Read>
boost::any vectorFromOptionText(const QString& text, Read read)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != N)
        return {};
    Ptv::Data::Vec<T, N> vector;
    for (int i = 0; i < N; ++i) {
        bool ok = false;
        vector[i] = read(parts.at(i), ok);
        if (!ok)
            return {};
    }
    return vector;
}

int intOfOptionText(const QString& text, bool& ok)
{
    return text.toInt(&ok, 10);
}

float floatOfOptionText(const QString& text, bool& ok)
{
    return text.toFloat(&ok);
}

// The upper-case name of the first value type whose bit is set, in the
// order of the conversion table; empty when none is.
QString valueTypeNameOfOptionText(unsigned int type)
{
    static const int order[] = {ValueType::BOOLEAN, ValueType::INTEGER1, ValueType::INTEGER2, ValueType::INTEGER3,
                                ValueType::INTEGER4, ValueType::FLOAT1,   ValueType::FLOAT2,   ValueType::FLOAT3,
                                ValueType::FLOAT4};
    for (int bit : order) {
        if (type & unsigned(bit))
            return ValueType::toString(bit);
    }
    return QString();
}

// The numbers of a bound text: one, or N (separated by "," or blanks),
// each applying to its component; empty when the text gives neither.
template <int N>
std::optional<std::array<double, N>> boundOfOptionValue(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 1 && parts.size() != N)
        return std::nullopt;
    std::array<double, N> bound{};
    for (int i = 0; i < N; ++i) {
        bool ok = false;
        bound[std::size_t(i)] = parts.at(parts.size() == 1 ? 0 : i).toDouble(&ok);
        if (!ok || !std::isfinite(bound[std::size_t(i)]))
            return std::nullopt;
    }
    return bound;
}

template <typename T, int N>
bool clampVector(boost::any& value, const QString& minText, const QString& maxText)
{
    auto* vector = boost::any_cast<Ptv::Data::Vec<T, N>>(&value);
    if (!vector)
        return false;
    const std::optional<std::array<double, N>> low = boundOfOptionValue<N>(minText);
    const std::optional<std::array<double, N>> high = boundOfOptionValue<N>(maxText);
    for (int i = 0; i < N; ++i) {
        double component = double((*vector)[i]);
        // An integer input keeps the integers within its bounds: a
        // fractional bound is taken inward.
        double highBound = high ? (*high)[std::size_t(i)] : 0.0;
        double lowBound = low ? (*low)[std::size_t(i)] : 0.0;
        if constexpr (std::is_integral_v<T>) {
            highBound = std::floor(highBound);
            lowBound = std::ceil(lowBound);
        }
        if (high && component > highBound)
            component = highBound;
        // The minimum wins over a maximum below it, as an editor's slider
        // starts at its minimum.
        if (low && component < lowBound)
            component = lowBound;
        if constexpr (std::is_integral_v<T>)
            (*vector)[i] = T(std::clamp(std::ceil(component - 0.5), double(std::numeric_limits<T>::min()),
                                        double(std::numeric_limits<T>::max())));
        else
            (*vector)[i] = T(component);
    }
    return true;
}

template <typename T, int N>
bool vectorText(const boost::any& value, QString& text)
{
    const auto* vector = boost::any_cast<Ptv::Data::Vec<T, N>>(&value);
    if (!vector)
        return false;
    QStringList parts;
    for (int i = 0; i < N; ++i) {
        // The shortest text that reads back as the same number, so that
        // two values that differ never print alike.
        std::array<char, 64> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), (*vector)[i]);
        parts << QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
    }
    text = parts.join(QLatin1Char(','));
    return true;
}

template <typename T, int N>
std::optional<bool> vectorsEqual(const boost::any& first, const boost::any& second)
{
    const auto* a = boost::any_cast<Ptv::Data::Vec<T, N>>(&first);
    if (!a)
        return std::nullopt;
    const auto* b = boost::any_cast<Ptv::Data::Vec<T, N>>(&second);
    if (!b)
        return false;
    for (int i = 0; i < N; ++i)
        if (!((*a)[i] == (*b)[i]))
            return false;
    return true;
}

} // namespace

bool sameOptionValue(const boost::any& first, const boost::any& second)
{
    if (const bool* flag = boost::any_cast<bool>(&first)) {
        const bool* other = boost::any_cast<bool>(&second);
        return other && *other == *flag;
    }
    for (const std::optional<bool> same :
         {vectorsEqual<int, 1>(first, second), vectorsEqual<int, 2>(first, second),
          vectorsEqual<int, 3>(first, second), vectorsEqual<int, 4>(first, second),
          vectorsEqual<float, 1>(first, second), vectorsEqual<float, 2>(first, second),
          vectorsEqual<float, 3>(first, second), vectorsEqual<float, 4>(first, second)})
        if (same)
            return *same;
    return optionValueText(first) == optionValueText(second);
}

boost::any clampOptionValue(const boost::any& value, const QString& minText, const QString& maxText)
{
    boost::any clamped = value;
    clampVector<int, 1>(clamped, minText, maxText) || clampVector<int, 2>(clamped, minText, maxText)
        || clampVector<int, 3>(clamped, minText, maxText) || clampVector<int, 4>(clamped, minText, maxText)
        || clampVector<float, 1>(clamped, minText, maxText) || clampVector<float, 2>(clamped, minText, maxText)
        || clampVector<float, 3>(clamped, minText, maxText) || clampVector<float, 4>(clamped, minText, maxText);
    return clamped;
}

QString optionValueText(const boost::any& value)
{
    if (const bool* flag = boost::any_cast<bool>(&value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    QString text;
    vectorText<int, 1>(value, text) || vectorText<int, 2>(value, text) || vectorText<int, 3>(value, text)
        || vectorText<int, 4>(value, text) || vectorText<float, 1>(value, text) || vectorText<float, 2>(value, text)
        || vectorText<float, 3>(value, text) || vectorText<float, 4>(value, text);
    return text;
}

boost::any convertStringToValue(const QString& text, unsigned int type)
{
    boost::any value;
    switch (type) {
    case ValueType::BOOLEAN: {
        bool ok = false;
        const bool result = stringToBool(text, &ok);
        if (ok)
            value = result;
        break;
    }
    case ValueType::INTEGER1: value = vectorFromOptionText<int, 1>(text, intOfOptionText); break;
    case ValueType::INTEGER2: value = vectorFromOptionText<int, 2>(text, intOfOptionText); break;
    case ValueType::INTEGER3: value = vectorFromOptionText<int, 3>(text, intOfOptionText); break;
    case ValueType::INTEGER4: value = vectorFromOptionText<int, 4>(text, intOfOptionText); break;
    case ValueType::FLOAT1: value = vectorFromOptionText<float, 1>(text, floatOfOptionText); break;
    case ValueType::FLOAT2: value = vectorFromOptionText<float, 2>(text, floatOfOptionText); break;
    case ValueType::FLOAT3: value = vectorFromOptionText<float, 3>(text, floatOfOptionText); break;
    case ValueType::FLOAT4: value = vectorFromOptionText<float, 4>(text, floatOfOptionText); break;
    default: break;
    }
    if (!value.empty())
        return value;

    const QString name = valueTypeNameOfOptionText(type);
    if (!name.isEmpty())
        throw KestruneProcessingError(
            QStringLiteral("String \"%1\" of cannot be converted to a value of type %2").arg(text, name));
    throw KestruneProcessingError(
        QStringLiteral("Trying to convert string \"%1\" to unknown type %2").arg(text).arg(type));
}

bool isFiniteOptionValue(const boost::any& value)
{
    const auto finite = [](const auto* vector) {
        if (!vector)
            return true;
        for (int i = 0; i < std::decay_t<decltype(*vector)>::Size; ++i) {
            if (!std::isfinite((*vector)[i]))
                return false;
        }
        return true;
    };
    return finite(boost::any_cast<Ptv::Data::Vec<float, 1>>(&value))
        && finite(boost::any_cast<Ptv::Data::Vec<float, 2>>(&value))
        && finite(boost::any_cast<Ptv::Data::Vec<float, 3>>(&value))
        && finite(boost::any_cast<Ptv::Data::Vec<float, 4>>(&value));
}

bool stringToBool(const QString& text, bool* ok)
{
    const QString lower = text.toLower();
    if (falseWordsOfOptions().contains(lower)) {
        if (ok)
            *ok = true;
        return false;
    }
    if (ok)
        *ok = trueWordsOfOptions().contains(lower);
    return true;
}

BitDepth stringToBitDepth(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    if (text == QLatin1String("auto") || text == QLatin1String("absolute"))
        return std::nullopt;
    if (text == QLatin1String("8") || text == QLatin1String("int8"))
        return 0;
    if (text == QLatin1String("16") || text == QLatin1String("int16"))
        return 1;
    if (text == QLatin1String("16f") || text == QLatin1String("float16"))
        return 2;
    if (text == QLatin1String("32f") || text == QLatin1String("float32"))
        return 3;
    if (ok)
        *ok = false;
    return std::nullopt;
}

} // namespace ProgramCommand
