#include "data/Vec.h"

#include "core/StringTools.h"

#include <charconv>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>

#include <QByteArray>
#include <QString>

namespace Ptv::Data {

namespace {

void appendComponent(std::string& out, int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

void appendComponent(std::string& out, float value)
{
    // 9 significant digits (10 for the largest finite float, so that it
    // reads back finite).
    const QByteArray text = Ptv::Core::StringTools::floatToString<QByteArray>(value);
    out.append(text.constData(), std::size_t(text.size()));
}

/// One integer component: optional sign and decimal digits, then exactly
/// one separator character unless the text ends.
bool readComponent(std::string_view text, std::size_t& pos, int& value)
{
    std::size_t start = pos;
    if (start < text.size() && text[start] == '+')
        ++start; // from_chars refuses a plus sign the stream reader accepts
    if (start < text.size() && text[start] == '+')
        return false;
    int read = 0;
    const char* begin = text.data() + start;
    const auto result = std::from_chars(begin, text.data() + text.size(), read);
    if (result.ec != std::errc() || result.ptr == begin)
        return false;
    if (start != pos && read < 0)
        return false; // "+-5"
    value = read;
    pos = std::size_t(result.ptr - text.data());
    if (pos < text.size())
        ++pos;
    return true;
}

/// One float component: the characters up to the next blank (consumed) or
/// the end; a token that does not convert leaves the component unchanged.
/// Fails only when the text is already exhausted.
bool readComponent(std::string_view text, std::size_t& pos, float& value)
{
    if (pos >= text.size())
        return false;
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos)
        end = text.size();
    const std::string_view token = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    bool ok = false;
    const float converted =
        Ptv::Core::StringTools::toFloat(QByteArray::fromRawData(token.data(), qsizetype(token.size())), &ok);
    if (ok)
        value = converted;
    return true;
}

} // namespace

template <typename T, int N>
std::string vecToText(const Vec<T, N>& v)
{
    std::string text;
    for (int i = 0; i < N; ++i) {
        if (i > 0)
            text.push_back(' ');
        appendComponent(text, v[i]);
    }
    return text;
}

template <typename T, int N>
bool parseVecText(std::string_view text, Vec<T, N>& v)
{
    Vec<T, N> result = v;
    std::size_t pos = 0;
    for (int i = 0; i < N; ++i) {
        if (!readComponent(text, pos, result[i]))
            return false;
    }
    if (pos != text.size())
        return false;
    v = result;
    return true;
}

template <typename T, int N>
std::ostream& operator<<(std::ostream& out, const Vec<T, N>& v)
{
    return out << vecToText(v);
}

template <typename T, int N>
std::istream& operator>>(std::istream& in, Vec<T, N>& v)
{
    // Used through boost::lexical_cast, where the stream holds exactly the
    // text to convert.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!parseVecText(text, v))
        in.setstate(std::ios::failbit);
    return in;
}

#define PTV_DATA_VEC_INSTANCE(T, N)                                     \
    template std::string vecToText(const Vec<T, N>&);                   \
    template bool parseVecText(std::string_view, Vec<T, N>&);           \
    template std::ostream& operator<<(std::ostream&, const Vec<T, N>&); \
    template std::istream& operator>>(std::istream&, Vec<T, N>&);
PTV_DATA_VEC_INSTANCE(int, 1)
PTV_DATA_VEC_INSTANCE(int, 2)
PTV_DATA_VEC_INSTANCE(int, 3)
PTV_DATA_VEC_INSTANCE(int, 4)
PTV_DATA_VEC_INSTANCE(float, 1)
PTV_DATA_VEC_INSTANCE(float, 2)
PTV_DATA_VEC_INSTANCE(float, 3)
PTV_DATA_VEC_INSTANCE(float, 4)
#undef PTV_DATA_VEC_INSTANCE

} // namespace Ptv::Data
