#pragma once

// Text helpers of the MDL type and value model: number formatting and
// parsing, splitting, Base64, and the joining and splitting of the texts of
// compound values.

#include "iray/types/Data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ptv::IRay {

/// Qt's 'g' formatting of the number; a negative precision gives 18
/// significant digits for a double, 9 for a float (10 for the largest
/// finite float, which 9 digits would round out of range).
std::string formatNumber(double value, int precision = -1);
std::string formatNumber(float value, int precision = -1);
/// Fixed-point notation with `decimals` digits after the point (0 to 100),
/// as the C format "%.*f" writes it in the classic locale: 0.5 gives
/// "0.500000" with the default six.
std::string formatFixed(double value, int decimals = 6);

/// The pieces of the text between delimiters, read like lines: an empty
/// text has none, a delimiter at the end starts no further piece; empty
/// pieces are dropped when `skipEmpty` is set.
std::vector<std::string> splitString(const std::string& text, char delimiter, bool skipEmpty = false);

/// Standard Base64 with padding; decoding skips characters outside the
/// alphabet.
std::string toBase64(const std::string& bytes);
std::string fromBase64(const std::string& text);

/// Number parsing of the value texts: leading white space skipped, text
/// after the number ignored; numbers are read in the classic conventions
/// ("." as decimal point, no digit groups) whatever the process locale.
/// False, with the output untouched, when the text does not start with a
/// number or the number does not fit: too large, or a nonzero number that
/// rounds to zero (a float or double too small to be normal is accepted as
/// the conversion rounds it).
bool parseInt32(const std::string& text, std::int32_t& value);
bool parseUInt64(const std::string& text, std::uint64_t& value);
bool parseFloat(const std::string& text, float& value);
bool parseDouble(const std::string& text, double& value);

/// The element texts joined with the separator after every non-empty text
/// so far (vectors and matrices).
std::string joinSeparated(const DataList& elements, char separator);
/// Each element text between the brackets, concatenated (arrays and
/// structs); empty for no element.
std::string joinBracketed(const DataList& elements, char open, char close);
/// The inner texts of the top-level bracket groups, which must follow each
/// other from the first character to the last. A malformed text gives an
/// empty list and false in `wellFormed`; the empty text is well formed.
std::vector<std::string> splitBracketGroups(const std::string& text, char open, char close,
                                            bool* wellFormed = nullptr);
/// Parses text i into element i, in place; false when the counts differ or
/// an element refuses its text (the elements before it keep their new
/// values).
bool parseElements(const DataList& elements, const std::vector<std::string>& texts);
bool parseSeparatedElements(const DataList& elements, const std::string& text, char separator);
/// False also for a malformed text.
bool parseBracketedElements(const DataList& elements, const std::string& text);
/// Position of the character closing the opening one at the position,
/// counting nesting; -1 when there is none or the character there is not
/// the opening one.
std::int32_t findClosingBracket(const std::string& text, char open, char close, std::int32_t position);

/// Deep copies of the elements (empty elements stay empty).
DataList cloneElements(const DataList& elements);

} // namespace Ptv::IRay
