#pragma once

// The system's own string flags in the custom data of USD objects, under
// "ostrel:<namespace>:<key>".

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"
#include "platform/usd/UsdObject.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Ptv::USDTools {

/// 0 "vf", 1 "runtime"; any other value names no namespace.
using CustomDataNamespace = int;
/// Entries (key, value) of one namespace.
using CustomDataEntries = std::vector<std::pair<TfToken, std::string>>;

/// "ostrel:vf:" and "ostrel:runtime:"; empty for any other namespace.
std::string getCustomDataKeyPrefix(CustomDataNamespace customDataNamespace);
/// "vf" and "runtime"; empty for any other namespace.
std::string getCustomDataNamespaceName(CustomDataNamespace customDataNamespace);
/// The prefix followed by the key, or the empty token when the namespace
/// has no prefix.
TfToken getCustomDataKey(CustomDataNamespace customDataNamespace, const TfToken& key);

/// The text stored under the key, when the object is valid, has custom
/// data, the key is not empty and the value is a string.
std::optional<std::string> getCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace,
                                         const TfToken& key);
/// The namespace's string entries in key order (other values passed over).
CustomDataEntries getAllCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace);
/// Authors the text under the key; false (nothing authored) for an invalid
/// object, an empty key, a key holding the key-path separator ":" or a
/// namespace without prefix.
bool setCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace, const TfToken& key,
                   const std::string& value);
/// Authors every entry it can; true when all were authored.
bool setCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace, const CustomDataEntries& entries);
/// Clears the key; false for an invalid object, an empty key or a namespace
/// without prefix (whose empty key path would clear all custom data).
bool clearCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace, const TfToken& key);
/// Clears every entry's key; false when one could not be cleared.
bool clearCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace,
                     const CustomDataEntries& entries);

/// Whether the object carries the runtime flag "is_predefined" = "1".
bool isPredefined(const UsdObject& object);
/// Sets that flag; false for an invalid object.
bool setPredefined(const UsdObject& object);

} // namespace Ptv::USDTools
