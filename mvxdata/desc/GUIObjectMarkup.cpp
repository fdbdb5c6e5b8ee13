/*
 * Converts text markup to its stored word and back through one name table, with plain text as the
 * fallback both ways.
 */
#include "mvxdata/desc/GUIObjectMarkup.h"

namespace Ptv::MVXData::Desc::GUIObject {

namespace {
// Indexed by the enumerator's value, so the order must match TextMarkup: HTML is 1 and reads
// "html".
constexpr std::string_view kMarkupNames[] = {"none", "html"};
constexpr int kMarkupCount = sizeof(kMarkupNames) / sizeof(kMarkupNames[0]);
} // namespace

std::string toString(TextMarkup markup)
{
    const int index = static_cast<int>(markup);
    // A value outside the enumeration reads as plain text.
    return std::string(kMarkupNames[index >= 0 && index < kMarkupCount ? index : PLAIN_TEXT]);
}

TextMarkup fromString(std::string_view text)
{
    for (int i = 0; i < kMarkupCount; ++i) {
        if (kMarkupNames[i] == text)
            return static_cast<TextMarkup>(i);
    }
    return PLAIN_TEXT;
}

} // namespace Ptv::MVXData::Desc::GUIObject
