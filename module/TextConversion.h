#pragma once

#include <string>
#include <string_view>
#include <vector>

// Numbers and booleans read from and written to the byte strings of the
// module layer. Reading never throws: the result is false or zero when the
// text is refused, and the optional `ok` flag (may be null) tells which.
// Numbers are read and written with the classic conventions ("." decimal
// point, no grouping) whatever the process locale says.
namespace Ptv::Module {

/// "0" and "false" give false, "1" and "true" give true (exact bytes);
/// anything else, the empty text included, is refused.
bool toBool(std::string_view text, bool* ok = nullptr);
/// A base-10 signed 32-bit integer as strtol reads it: leading white space
/// and a sign accepted, the bytes after the digits ignored; no digit or a
/// value outside the 32-bit range is refused.
int toInt(std::string_view text, bool* ok = nullptr);
/// As `toInt` for an unsigned 32-bit integer; a minus sign wraps the way
/// the C conversion does ("-1" gives 4294967295).
unsigned int toUInt(std::string_view text, bool* ok = nullptr);
/// A float as strtof reads it (the bytes after the number ignored); a
/// result that overflows or underflows to zero is refused, a subnormal one
/// is kept.
float toFloat(std::string_view text, bool* ok = nullptr);
/// As `toFloat` for a double.
double toDouble(std::string_view text, bool* ok = nullptr);

/// General notation with `precision` significant digits; a negative
/// precision means 9 (10 for plus or minus the largest finite float), the
/// digits that read back to the same float.
std::string floatToString(float value, int precision = -1);
/// As `floatToString`; a negative precision means 18.
std::string doubleToString(double value, int precision = -1);
/// The same texts appended to `out`, without a temporary string.
void appendFloat(std::string& out, float value, int precision = -1);
void appendDouble(std::string& out, double value, int precision = -1);

/// Parts of the text between the delimiters, the way a line reader reads
/// lines: a delimiter at the very end opens no further part; empty parts
/// between delimiters are kept unless `skipEmpty`. The empty text gives no
/// part.
std::vector<std::string> splitString(std::string_view text, char delimiter, bool skipEmpty = false);

/// Whether the text starts with the prefix, bytes compared after the C
/// library's `tolower`.
bool startsWithNoCase(std::string_view text, std::string_view prefix);
/// Whether the two ranges have the same length and equal bytes after the C
/// library's `tolower`.
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace Ptv::Module
