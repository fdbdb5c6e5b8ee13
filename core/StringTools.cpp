/*
 * Converts numbers to text and back through Qt, and splits 8-bit text and version strings. The
 * writers settle negative zero first, then let floatPrecision or doublePrecision turn a negative
 * precision into a digit count. The stream readers cut one token and pass it to the QByteArray
 * converters.
 */
#include "core/StringTools.h"

#include <cmath>
#include <limits>
#include <sstream>

#include <QStringList>

#include "core/DataVersion.h"

namespace Ptv::Core::StringTools {

namespace {

// For the largest float 9 digits give 3.40282347e+38, above its true 3.4028234663...e+38, and 10
// give 3.402823466e+38, just below. A precision of 0 or more is used as given, even there.
int floatPrecision(float value, int precision)
{
    if (precision >= 0)
        return precision;
    // Nine digits overshoot the largest float, which would then read back as
    // an overflow; ten digits stay below it.
    if (std::fabs(value) == std::numeric_limits<float>::max())
        return 10;
    return 9;
}

int doublePrecision(int precision)
{
    return precision < 0 ? 18 : precision;
}

/// Qt writes a negative zero as "0": the sign is kept, as the C formatting
/// of the scalar values keeps it, so that every number reads back as it was.
bool isNegativeZero(double value)
{
    // -0.0 == 0 holds, so signbit is what tells it from 0.0.
    return value == 0 && std::signbit(value);
}

} // namespace

template <>
QString doubleToString<QString>(double value, int precision)
{
    if (isNegativeZero(value))
        return QStringLiteral("-0");
    return QString::number(value, 'g', doublePrecision(precision));
}

template <>
QByteArray doubleToString<QByteArray>(double value, int precision)
{
    if (isNegativeZero(value))
        return QByteArrayLiteral("-0");
    return QByteArray::number(value, 'g', doublePrecision(precision));
}

template <>
QString floatToString<QString>(float value, int precision)
{
    if (isNegativeZero(value))
        return QStringLiteral("-0");
    // Widening is exact, so the digits show the float's own value: 0.1f gives 0.100000001.
    return QString::number(double(value), 'g', floatPrecision(value, precision));
}

template <>
QByteArray floatToString<QByteArray>(float value, int precision)
{
    if (isNegativeZero(value))
        return QByteArrayLiteral("-0");
    return QByteArray::number(double(value), 'g', floatPrecision(value, precision));
}

double toDouble(const QString& text, bool* ok)
{
    // Qt parses in the C locale: "1,5" sets ok to false and gives 0.
    return text.toDouble(ok);
}

double toDouble(const QByteArray& text, bool* ok)
{
    return text.toDouble(ok);
}

float toFloat(const QString& text, bool* ok)
{
    return text.toFloat(ok);
}

float toFloat(const QByteArray& text, bool* ok)
{
    return text.toFloat(ok);
}

double readDouble(std::istream& stream, bool* ok)
{
    std::string token;
    // Only a space ends the token, so two spaces in a row yield an empty one, which fails to
    // convert, as does reading at the end of the stream.
    std::getline(stream, token, ' ');
    return toDouble(QByteArray::fromStdString(token), ok);
}

float readFloat(std::istream& stream, bool* ok)
{
    std::string token;
    std::getline(stream, token, ' ');
    return toFloat(QByteArray::fromStdString(token), ok);
}

std::vector<std::string> split(const std::string& text, char delimiter, bool skipEmpty)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    // Empty text gives no pieces; "a,,b" split at commas gives three, or two with skipEmpty.
    while (std::getline(stream, piece, delimiter)) {
        if (!skipEmpty || !piece.empty())
            pieces.push_back(piece);
    }
    return pieces;
}

bool parseVersion4(Ptv::Core::Extensions::DataVersion& version, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 4)
        return false;
    quint32 numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toUInt(&ok, 10);
        if (!ok)
            return false;
    }
    // Reached once all four numbers are read; one above 4294967295 has already failed in toUInt.
    version = Ptv::Core::Extensions::DataVersion(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

} // namespace Ptv::Core::StringTools
