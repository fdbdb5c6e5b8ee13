#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

namespace Zel::ModuleDataControl {

class ModuleGraphController;

/// Answers whether an identifier is already taken.
using IdentifierLookup = std::function<bool(const std::string&)>;

/// Whether the lookup finds the text.
bool identifierExists(const IdentifierLookup& lookup, const QString& identifier);

/// Where the search for a free "<base>_<n>" goes on, by base and first
/// number: every number from the first up to the kept one was found taken.
/// Whoever keeps it clears it when a name may have become free.
using IdentifierSuffixHints = std::unordered_map<std::string, quint64>;

/// The sanitised `wanted` (or `fallback` when `wanted` is empty) when the
/// lookup does not find it; else the first free "<base>_<n>", counting on
/// from a number the identifier already ends with ("value_3" tries "value_4"
/// next; a signed "+3" is no such number) or from 1. With hints, the search
/// starts where the last one for the same base and first number ended.
QString makeUniqueIdentifier(const QString& wanted, const QString& fallback, const IdentifierLookup& lookup,
                             IdentifierSuffixHints* hints = nullptr);

/// The identifier of a new graph input of the controller's graph: unique
/// among the live inputs, "constant" when nothing is wanted. Names are
/// looked up in the inputs listener's index and the suffix search goes on
/// from its hints.
QString makeUniqueGraphInputIdentifier(ModuleGraphController* graphController, const QString& wanted);

/// Whether the uid is not among the used ones.
bool isUidFree(const std::vector<std::uint32_t>& used, std::uint32_t uid);
/// A new uid (the process-wide uid rule) that is neither 0 nor used.
std::uint32_t newUid(const std::vector<std::uint32_t>& used);
/// "$" and a new uid, the used uids read from the names (first character
/// dropped; a name that does not parse counts as 0).
std::string newParameterIdentifier(const std::vector<std::string>& names);

} // namespace Zel::ModuleDataControl
