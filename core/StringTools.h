#pragma once

#include <istream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

namespace Ptv::Core::Extensions {
class DataVersion;
}

/// Text forms of numbers and versions, and splitting of 8-bit text.
///
/// Numbers are written with Qt's locale-independent formatting (format 'g'):
/// by default doubles with 18 significant digits and floats with 9 (10 for
/// the largest finite float), so that values read back exactly; a negative
/// zero keeps its sign ("-0"). The float vectors of the data framework,
/// colours and preset values are written through these (a scalar float
/// attribute keeps the C format "%.9g"). The number writers and readers exist
/// for QString and for QByteArray.
namespace Ptv::Core::StringTools {

/// The value in format 'g'; a negative precision means 18 digits.
template <typename Text = QString>
Text doubleToString(double value, int precision = -1);
/// The value widened to double in format 'g'; a negative precision means 9
/// digits, or 10 for the largest finite float (so it reads back).
template <typename Text = QString>
Text floatToString(float value, int precision = -1);

template <>
QString doubleToString<QString>(double value, int precision);
template <>
QByteArray doubleToString<QByteArray>(double value, int precision);
template <>
QString floatToString<QString>(float value, int precision);
template <>
QByteArray floatToString<QByteArray>(float value, int precision);

double toDouble(const QString& text, bool* ok = nullptr);
double toDouble(const QByteArray& text, bool* ok = nullptr);
float toFloat(const QString& text, bool* ok = nullptr);
float toFloat(const QByteArray& text, bool* ok = nullptr);

/// Reads the next token up to the next space (consumed) and converts it.
double readDouble(std::istream& stream, bool* ok = nullptr);
float readFloat(std::istream& stream, bool* ok = nullptr);

/// Pieces of the text between delimiters; a delimiter at the very end gives
/// no final empty piece.
std::vector<std::string> split(const std::string& text, char delimiter, bool skipEmpty);

/// Reads "a.b.c.d" (four unsigned decimal numbers); false leaves the version
/// unchanged.
bool parseVersion4(Ptv::Core::Extensions::DataVersion& version, const QString& text);

} // namespace Ptv::Core::StringTools
