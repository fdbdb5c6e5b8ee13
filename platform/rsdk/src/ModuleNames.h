#pragma once

// The names and keywords of the MDL import: module names, qualified names
// and the built-in types a keyword names.

#include "platform/rsdk/src/TypeDesc.h"

#include <string>
#include <utility>

namespace rsdk::impl {

/// "::a::b" with identifier components.
bool isModuleName(const std::string& name);
/// The name with a leading "::" (added when it has none).
std::string withLeadingColons(const std::string& text);
/// The module part ("::a::b") and the last component of a qualified name.
std::pair<std::string, std::string> splitQualified(const std::string& name);
/// The built-in type a keyword names, null for any other name.
TypeRef builtinType(const std::string& name);

} // namespace rsdk::impl
