#include "mvxdata/content/SanitizeIdentifier.h"

#include <algorithm>
#include <bitset>
#include <string_view>

namespace Ptv::MVXData {

namespace {

using AsciiSet = std::bitset<128>;

const AsciiSet& allowedCharacters()
{
    static const AsciiSet allowed = [] {
        AsciiSet set;
        for (const char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_[]{}-+^@=%,!"))
            set.set(static_cast<unsigned char>(c));
        return set;
    }();
    return allowed;
}

} // namespace

QString sanitizeIdentifier(const QString& text)
{
    const AsciiSet& allowed = allowedCharacters();
    auto refused = [&allowed](QChar unit) {
        const char16_t code = unit.unicode();
        return code < 128 && !allowed.test(code);
    };
    // A text that is valid already is answered as it is (shared, not copied).
    const auto first = std::find_if(text.cbegin(), text.cend(), refused);
    if (first == text.cend())
        return text;
    QString result = text;
    for (auto unit = result.begin() + (first - text.cbegin()); unit != result.end(); ++unit) {
        if (refused(*unit))
            *unit = QLatin1Char('_');
    }
    return result;
}

QString sanitizeIdentifierOrDefault(const QString& text, const QString& fallback)
{
    return sanitizeIdentifier(text.isEmpty() ? fallback : text);
}

} // namespace Ptv::MVXData
