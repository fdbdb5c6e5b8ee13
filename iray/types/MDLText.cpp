/*
 * Converts numbers and compound values to and from text. A compound value such as MDLStruct joins
 * its element texts with brackets and reads them back through the matching split, after which
 * parseElements hands piece i to element i. Elements are parsed in place, so a caller that needs
 * all or nothing works on copies from cloneElements. No state is kept between calls.
 */
#include "iray/types/MDLText.h"

#include "module/TextConversion.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Ptv::IRay {

std::string formatNumber(double value, int precision)
{
    return QByteArray::number(value, 'g', precision < 0 ? 18 : precision).toStdString();
}

std::string formatNumber(float value, int precision)
{
    // Nine digits would write FLT_MAX as 3.40282347e+38, slightly above it; ten give
    // 3.402823466e+38, just below. The absolute value covers the negative end too.
    if (precision < 0)
        precision = std::fabs(value) == FLT_MAX ? 10 : 9;
    return QByteArray::number(static_cast<double>(value), 'g', precision).toStdString();
}

std::string formatFixed(double value, int decimals)
{
    // The largest double has 309 digits before the point.
    char buffer[420];
    // A sign, 309 digits, the point and 100 decimals come to 411 characters, so the buffer holds
    // the longest result. to_chars writes no terminating zero, so the string is cut at the
    // returned end.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                       std::clamp(decimals, 0, 100));
    return std::string(buffer, written.ptr);
}

std::vector<std::string> splitString(const std::string& text, char delimiter, bool skipEmpty)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // With a comma as delimiter, "a,,b," gives "a", "" and "b": after the last comma start equals
    // the size and the loop ends without a further piece.
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (!skipEmpty || stop > start)
            pieces.emplace_back(text, start, stop - start);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

std::string toBase64(const std::string& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

std::string fromBase64(const std::string& text)
{
    return QByteArray::fromBase64(QByteArray(text.data(), static_cast<qsizetype>(text.size()))).toStdString();
}

bool parseInt32(const std::string& text, std::int32_t& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol reports overflow through errno but never clears it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    const long parsed = std::strtol(start, &end, 10);
    // Where long has 64 bits, 3000000000 parses without ERANGE and only the comparison with
    // INT32_MAX refuses it.
    if (end == start || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

bool parseUInt64(const std::string& text, std::uint64_t& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(start, &end, 10);
    if (end == start || errno == ERANGE)
        return false;
    value = parsed;
    return true;
}

bool parseFloat(const std::string& text, float& value)
{
    bool ok = false;
    const float parsed = Ptv::Module::toFloat(text, &ok);
    if (ok)
        value = parsed;
    return ok;
}

bool parseDouble(const std::string& text, double& value)
{
    bool ok = false;
    const double parsed = Ptv::Module::toDouble(text, &ok);
    if (ok)
        value = parsed;
    return ok;
}

std::string joinSeparated(const DataList& elements, char separator)
{
    std::string text;
    for (const Data::SPtr& element : elements) {
        // The test is on the text so far, not on the index: elements "", "1" and "2" joined with a
        // space give "1 2", without a leading separator.
        if (!text.empty())
            text += separator;
        if (element)
            text += element->toString();
    }
    return text;
}

std::string joinBracketed(const DataList& elements, char open, char close)
{
    std::string text;
    for (const Data::SPtr& element : elements) {
        text += open;
        if (element)
            text += element->toString();
        text += close;
    }
    return text;
}

std::vector<std::string> splitBracketGroups(const std::string& text, char open, char close, bool* wellFormed)
{
    std::vector<std::string> groups;
    if (wellFormed)
        *wellFormed = true;
    std::size_t position = 0;
    while (position < text.size()) {
        // Each group must open exactly where the last one ended. In "[a][b[c]]" the first closes
        // at 2, so the next is looked for at 3 and yields "b[c]"; any other character at 3 fails
        // the whole text.
        const std::int32_t end = findClosingBracket(text, open, close, static_cast<std::int32_t>(position));
        if (end < 0) {
            if (wellFormed)
                *wellFormed = false;
            return {};
        }
        groups.emplace_back(text, position + 1, static_cast<std::size_t>(end) - position - 1);
        position = static_cast<std::size_t>(end) + 1;
    }
    return groups;
}

bool parseElements(const DataList& elements, const std::vector<std::string>& texts)
{
    // Checked before any parsing, so a wrong count leaves every element as it was.
    if (texts.size() != elements.size())
        return false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i] || !elements[i]->fromString(texts[i]))
            return false;
    }
    return true;
}

bool parseSeparatedElements(const DataList& elements, const std::string& text, char separator)
{
    // Empty pieces are kept and counted: with a space as separator, "1  2" splits into three texts
    // and is refused for two elements.
    return parseElements(elements, splitString(text, separator));
}

bool parseBracketedElements(const DataList& elements, const std::string& text)
{
    bool wellFormed = true;
    const std::vector<std::string> groups = splitBracketGroups(text, '[', ']', &wellFormed);
    return wellFormed && parseElements(elements, groups);
}

std::int32_t findClosingBracket(const std::string& text, char open, char close, std::int32_t position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= text.size() || text[position] != open)
        return -1;
    // The opening bracket already counts as one level. In "[a[b]]" from position 0, depth rises to
    // 2 at index 2, falls to 1 at 4 and reaches 0 at 5, which is returned.
    int depth = 1;
    for (std::size_t i = static_cast<std::size_t>(position) + 1; i < text.size(); ++i) {
        if (text[i] == open) {
            ++depth;
        } else if (text[i] == close) {
            if (--depth == 0)
                return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

DataList cloneElements(const DataList& elements)
{
    DataList copies;
    copies.reserve(elements.size());
    for (const Data::SPtr& element : elements)
        copies.push_back(element ? element->clone() : nullptr);
    return copies;
}

} // namespace Ptv::IRay
