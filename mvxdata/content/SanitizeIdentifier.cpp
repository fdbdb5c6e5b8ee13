#include "mvxdata/content/SanitizeIdentifier.h"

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
    QString result = text;
    for (QChar& unit : result) {
        const char16_t code = unit.unicode();
        if (code < 128 && !allowed.test(code))
            unit = QLatin1Char('_');
    }
    return result;
}

QString sanitizeIdentifierOrDefault(const QString& text, const QString& fallback)
{
    return sanitizeIdentifier(text.isEmpty() ? fallback : text);
}

} // namespace Ptv::MVXData
