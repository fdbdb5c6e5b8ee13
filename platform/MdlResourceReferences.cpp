#include "platform/MdlResourceReferences.h"

#include <array>
#include <utility>

namespace Ptv::Platform {

namespace {

using Kind = MdlResourceReferences::Kind;

constexpr std::array<std::pair<std::string_view, Kind>, 6> Constructors = {{
    {"texture_2d", Kind::Texture2d},
    {"texture_3d", Kind::Texture3d},
    {"texture_cube", Kind::TextureCube},
    {"texture_ptex", Kind::TexturePtex},
    {"light_profile", Kind::LightProfile},
    {"bsdf_measurement", Kind::BsdfMeasurement},
}};

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/// The position after the comment that starts at `at`, or `at` itself when
/// none starts there; an unterminated block comment runs to the end.
std::size_t skipComment(std::string_view text, std::size_t at)
{
    if (at + 1 >= text.size() || text[at] != '/')
        return at;
    if (text[at + 1] == '/') {
        const std::size_t end = text.find('\n', at + 2);
        return end == std::string_view::npos ? text.size() : end;
    }
    if (text[at + 1] == '*') {
        const std::size_t end = text.find("*/", at + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    return at;
}

/// The position of the first character from `at` on that is neither a
/// blank nor inside a comment.
std::size_t skipBlanksAndComments(std::string_view text, std::size_t at)
{
    while (at < text.size()) {
        if (isBlank(text[at])) {
            ++at;
            continue;
        }
        const std::size_t after = skipComment(text, at);
        if (after == at)
            break;
        at = after;
    }
    return at;
}

/// Reads the string literal whose opening quote is at `at`: its decoded
/// text and the position after its closing quote; nullopt when a line break
/// or the end comes first (`end` then is where the reading stopped).
std::optional<std::string> readLiteral(std::string_view text, std::size_t at, std::size_t& end)
{
    std::string value;
    std::size_t i = at + 1;
    for (;;) {
        if (i >= text.size() || text[i] == '\n') {
            end = i;
            return std::nullopt;
        }
        if (text[i] == '"')
            break;
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char escaped = text[i + 1];
            value += escaped == 'n' ? '\n' : (escaped == 't' ? '\t' : escaped);
            i += 2;
            continue;
        }
        value += text[i++];
    }
    end = i + 1;
    return value;
}

/// The position of the first character of a value from `at` on, past the
/// parentheses that may enclose it.
std::size_t skipOpeningParentheses(std::string_view text, std::size_t at)
{
    for (at = skipBlanksAndComments(text, at); at < text.size() && text[at] == '(';)
        at = skipBlanksAndComments(text, at + 1);
    return at;
}

/// The position just after the label of the argument that starts at `at`
/// ("name: value"; "name::x" is a qualified name, no label), and the label;
/// nullopt for an argument given by position.
std::optional<std::pair<std::string_view, std::size_t>> argumentLabel(std::string_view text, std::size_t at)
{
    std::size_t wordEnd = at;
    while (wordEnd < text.size() && isWordChar(text[wordEnd]))
        ++wordEnd;
    if (wordEnd == at)
        return std::nullopt;
    const std::size_t colon = skipBlanksAndComments(text, wordEnd);
    if (colon >= text.size() || text[colon] != ':' || (colon + 1 < text.size() && text[colon + 1] == ':'))
        return std::nullopt;
    return std::pair{text.substr(at, wordEnd - at), colon + 1};
}

/// The position just after the comma that ends the argument starting at
/// `at` (commas inside parentheses, brackets, braces, literals and comments
/// passed over); npos when the argument list ends first.
std::size_t nextArgument(std::string_view text, std::size_t at)
{
    std::size_t depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            std::size_t end = 0;
            if (!readLiteral(text, at, end))
                return std::string_view::npos;
            at = end;
            continue;
        }
        if (const std::size_t after = skipComment(text, at); after != at) {
            at = after;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0)
                return std::string_view::npos;
            --depth;
        } else if (c == ',' && depth == 0) {
            return at + 1;
        }
        ++at;
    }
    return std::string_view::npos;
}

/// The position of the file name's value, the arguments starting at `at`:
/// the first argument when it is given by position, else the one the
/// parameter's name labels wherever it stands among the labelled ones
/// (`texture_2d(gamma: g, name: "a.png")`), parentheses around it passed
/// over; the end of the text when there is none.
std::size_t pathArgument(std::string_view text, std::size_t at)
{
    constexpr std::string_view parameter = "name";
    for (bool first = true;; first = false) {
        const std::size_t start = skipBlanksAndComments(text, at);
        const auto label = argumentLabel(text, start);
        if (!label)
            return first ? skipOpeningParentheses(text, start) : text.size();
        if (label->first == parameter)
            return skipOpeningParentheses(text, label->second);
        at = nextArgument(text, label->second);
        if (at == std::string_view::npos)
            return text.size();
    }
}

std::optional<Kind> constructorOf(std::string_view word)
{
    for (const auto& [name, kind] : Constructors)
        if (word == name)
            return kind;
    return std::nullopt;
}

} // namespace

std::vector<MdlResourceReferences::Reference> MdlResourceReferences::find(std::string_view text)
{
    std::vector<Reference> found;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '/') {
            const std::size_t after = skipComment(text, i);
            i = after == i ? i + 1 : after;
            continue;
        }
        if (c == '"') {
            std::size_t end = 0;
            readLiteral(text, i, end);
            i = end;
            continue;
        }
        if (!isWordChar(c)) {
            ++i;
            continue;
        }
        // A whole word: a name that only ends in a constructor's name is
        // another name.
        std::size_t wordEnd = i;
        while (wordEnd < n && isWordChar(text[wordEnd]))
            ++wordEnd;
        const std::optional<Kind> kind = constructorOf(text.substr(i, wordEnd - i));
        i = wordEnd;
        if (!kind)
            continue;
        const std::size_t open = skipBlanksAndComments(text, wordEnd);
        if (open >= n || text[open] != '(')
            continue;
        const std::size_t quote = pathArgument(text, open + 1);
        if (quote >= n || text[quote] != '"')
            continue;
        std::size_t end = 0;
        std::optional<std::string> path = readLiteral(text, quote, end);
        i = end;
        if (!path)
            continue;
        found.push_back({*kind, std::move(*path), quote, end});
    }
    return found;
}

std::string MdlResourceReferences::rewrite(
    std::string_view text, const std::function<std::optional<std::string>(const Reference&)>& newPath)
{
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    for (const Reference& reference : find(text)) {
        const std::optional<std::string> path = newPath(reference);
        if (!path)
            continue;
        result.append(text.substr(copied, reference.literalBegin - copied));
        result += literal(*path);
        copied = reference.literalEnd;
    }
    result.append(text.substr(copied));
    return result;
}

std::string_view MdlResourceReferences::constructorName(Kind kind)
{
    for (const auto& [name, constructorKind] : Constructors)
        if (constructorKind == kind)
            return name;
    return {};
}

bool MdlResourceReferences::isTexture(Kind kind)
{
    return kind == Kind::Texture2d || kind == Kind::Texture3d || kind == Kind::TextureCube
           || kind == Kind::TexturePtex;
}

std::string MdlResourceReferences::literal(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace Ptv::Platform
