#pragma once

// The source texts of the eight standard modules the stand-in ships.

#include <string>

namespace rsdk::impl {

/// The text of "::base", "::std", "::limits", "::anno", "::state",
/// "::math", "::tex" or "::df"; null for any other name.
const char* standardModuleSource(const std::string& mdlName);

} // namespace rsdk::impl
