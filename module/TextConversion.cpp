/*
 * Turns text into booleans, integers and floating-point numbers and back, and splits and compares
 * strings. The readers end in one helper that fills the optional flag and replaces a refused value
 * by zero. Integers go through a hand-written digit loop; reals try std::from_chars first and fall
 * back to strtof_l or strtod_l with a private "C" locale. The writers append std::to_chars output
 * to the caller's string, so the string-returning forms are thin wrappers.
 */
#include "module/TextConversion.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include <locale.h>

namespace Ptv::Module {

namespace {

/// The "C" locale, for the strtof/strtod fallback that reads what
/// std::from_chars does not (hexadecimal floats, infinities, NaNs).
locale_t textConversionClassicLocale()
{
    // Created once on first use and kept for the life of the process, so the handle stays valid
    // for every later call.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

bool textConversionIsSpace(char c)
{
    // A fixed set rather than isspace, whose answer may change with the process locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename T>
T textConversionResult(T value, bool success, bool* ok)
{
    // Zero alone cannot tell a refused text from a real "0"; only the flag does.
    if (ok)
        *ok = success;
    return success ? value : T(0);
}

/// The sign and magnitude of a base-10 integer as strtol and strtoul read
/// it; false when no digit is read or the magnitude exceeds `limit`.
bool textConversionReadInteger(std::string_view text, std::uint64_t limit, bool& negative, std::uint64_t& magnitude)
{
    std::size_t i = 0;
    while (i < text.size() && textConversionIsSpace(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Checked after the sign, so "-" or "+ 5" is refused. `magnitude` is not written on this path.
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    magnitude = 0;
    bool inRange = true;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once the limit is passed the remaining digits are walked over but no longer added.
        // Before each step `magnitude` is at most `limit`, and the callers' limits fit in 32 bits,
        // so the multiplication cannot overflow 64 bits.
        if (inRange) {
            magnitude = magnitude * 10 + std::uint64_t(text[i] - '0');
            inRange = magnitude <= limit;
        }
    }
    return inRange;
}

/// Reads a floating-point number as strtof/strtod in the "C" locale would.
template <typename T>
T textConversionReadReal(std::string_view text, bool* ok)
{
    std::size_t i = 0;
    while (i < text.size() && textConversionIsSpace(text[i]))
        ++i;
    std::size_t start = i;
    std::size_t digits = i;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
        ++digits;
    // A "0x" form must not reach from_chars, which would read "0x10" as 0 and stop at the "x".
    // Requiring a digit or point after the sign also keeps "+-5" out of this branch, where
    // dropping the "+" would turn it into -5.
    const bool decimal = digits < text.size() &&
                         ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.') &&
                         !(text[digits] == '0' && digits + 1 < text.size() &&
                           (text[digits + 1] == 'x' || text[digits + 1] == 'X'));
    if (decimal) {
        // from_chars takes no "+" of its own.
        if (text[start] == '+')
            ++start;
        T value = 0;
        // The end pointer in the result is not used, so "1.5abc" gives 1.5. Of the errors only
        // invalid_argument, as for a lone ".", is final; an out-of-range result goes on to the C
        // functions below, which tell overflow, underflow to zero and subnormals apart.
        const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
        if (result.ec == std::errc())
            return textConversionResult(value, true, ok);
        if (result.ec == std::errc::invalid_argument)
            return textConversionResult(T(0), false, ok);
    }
    // Infinities, NaNs, hexadecimal forms and out-of-range decimals.
    const std::string copy(text);
    char* end = nullptr;
    // The C functions set errno on a range error but do not clear it on success, so a stale ERANGE
    // would otherwise be taken for this call's.
    errno = 0;
    T value = 0;
    if constexpr (std::is_same_v<T, float>)
        value = strtof_l(copy.c_str(), &end, textConversionClassicLocale());
    else
        value = strtod_l(copy.c_str(), &end, textConversionClassicLocale());
    if (end == copy.c_str())
        return textConversionResult(T(0), false, ok);
    // ERANGE may also accompany a subnormal result, which is kept. For a double, "1e400" gives
    // infinity with ERANGE and is refused, while the text "inf" gives infinity without it and is
    // accepted.
    if (errno == ERANGE && (value == T(0) || std::isinf(value)))
        return textConversionResult(T(0), false, ok);
    return textConversionResult(value, true, ok);
}

template <typename T>
void textConversionAppendReal(std::string& out, T value, int precision)
{
    // Beyond 800 significant digits every double is written in full.
    precision = std::min(precision, 800);
    // Room for 800 digits plus sign, point, leading zeros and exponent, so to_chars cannot run out
    // of space. Raising the cap above means enlarging this buffer too.
    char buffer[900];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, precision);
    out.append(buffer, result.ptr);
}

} // namespace

bool toBool(std::string_view text, bool* ok)
{
    if (text == "1" || text == "true")
        return textConversionResult(true, true, ok);
    // Both "0" and a refused text return false here; the second argument is what separates them.
    return textConversionResult(false, text == "0" || text == "false", ok);
}

int toInt(std::string_view text, bool* ok)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    // The limit is one above the largest int so that "-2147483648" passes; the second test then
    // refuses 2147483648 without a minus sign.
    if (!textConversionReadInteger(text, std::uint64_t(std::numeric_limits<int>::max()) + 1, negative, magnitude) ||
        (!negative && magnitude > std::uint64_t(std::numeric_limits<int>::max())))
        return textConversionResult(0, false, ok);
    // Negated in 64 bits, because the magnitude 2147483648 does not fit in an int.
    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    return textConversionResult(int(value), true, ok);
}

unsigned int toUInt(std::string_view text, bool* ok)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    // The limit applies to the magnitude before the sign, so "-4294967295" is accepted and gives
    // 1, while "-4294967296" is refused.
    if (!textConversionReadInteger(text, std::numeric_limits<unsigned int>::max(), negative, magnitude))
        return textConversionResult(0u, false, ok);
    const auto value = static_cast<unsigned int>(magnitude);
    return textConversionResult(negative ? 0u - value : value, true, ok);
}

float toFloat(std::string_view text, bool* ok)
{
    return textConversionReadReal<float>(text, ok);
}

double toDouble(std::string_view text, bool* ok)
{
    return textConversionReadReal<double>(text, ok);
}

void appendFloat(std::string& out, float value, int precision)
{
    // Nine digits would round the largest float up to 3.40282347e+38, above its true value; ten
    // give 3.402823466e+38, just below it.
    if (precision < 0)
        precision = std::fabs(value) == std::numeric_limits<float>::max() ? 10 : 9;
    textConversionAppendReal(out, value, precision);
}

void appendDouble(std::string& out, double value, int precision)
{
    // At 18 digits the binary value shows through: 0.1 is written as 0.100000000000000006.
    textConversionAppendReal(out, value, precision < 0 ? 18 : precision);
}

std::string floatToString(float value, int precision)
{
    std::string text;
    appendFloat(text, value, precision);
    return text;
}

std::string doubleToString(double value, int precision)
{
    std::string text;
    appendDouble(text, value, precision);
    return text;
}

std::vector<std::string> splitString(std::string_view text, char delimiter, bool skipEmpty)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    // With "," the text "a,,b," gives "a", "" and "b": after the last delimiter `from` is 5, the
    // text's size, and the loop ends.
    while (from < text.size()) {
        std::size_t end = text.find(delimiter, from);
        if (end == std::string_view::npos)
            end = text.size();
        if (!skipEmpty || end > from)
            parts.emplace_back(text.substr(from, end - from));
        // For the last part without a delimiter this is one past the size, which ends the loop as
        // well.
        from = end + 1;
    }
    return parts;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test comes first so that the cut piece has the prefix's full length. An empty
    // prefix matches every text.
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is defined only for unsigned char values and EOF, so a plain char that is
        // negative must be cast first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace Ptv::Module
