/*
 * Strips spaces and tabs from the ends of a text; other whitespace, such as a line end, counts as
 * content and stops the trimming.
 */
#include "iray/runtime/TextTrim.h"

#include <algorithm>

namespace Ptv::IRay {

namespace {

constexpr const char* Blanks = " \t";

} // namespace

std::string trim(const std::string& text)
{
    std::string trimmed = text;
    trimLeft(trimmed);
    trimRight(trimmed);
    return trimmed;
}

void trimLeft(std::string& text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first != std::string::npos)
        text.erase(0, first);
}

void trimRight(std::string& text)
{
    const std::size_t last = text.find_last_not_of(Blanks);
    // Without this check a text of blanks only would be emptied, as npos + 1 wraps to 0.
    if (last != std::string::npos)
        text.erase(last + 1);
}

std::string trimmedWithSpaces(const std::string& text)
{
    std::string trimmed = trim(text);
    // Inner tabs are replaced one for one, so two tabs between words become two spaces.
    std::replace(trimmed.begin(), trimmed.end(), '\t', ' ');
    return trimmed;
}

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(Blanks) == std::string::npos;
}

} // namespace Ptv::IRay
