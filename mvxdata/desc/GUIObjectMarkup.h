#pragma once

#include <string>
#include <string_view>

namespace Ptv::MVXData::Desc::GUIObject {

/// Markup of the description text of a GUI object (comment or frame),
/// stored as "none" or "html" in its "descriptionMarkupType" attribute.
enum TextMarkup : int {
    PLAIN_TEXT = 0,
    HTML = 1,
};

/// "none" for plain text, "html" for HTML; "none" for any other value.
std::string toString(TextMarkup markup);

/// The markup whose text equals `text` exactly (case-sensitive, no
/// trimming); plain text when none does.
TextMarkup fromString(std::string_view text);

} // namespace Ptv::MVXData::Desc::GUIObject
