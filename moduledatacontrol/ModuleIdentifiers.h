#pragma once

#include <functional>
#include <string>

#include <QString>

namespace Zel::ModuleDataControl {

class ModuleGraphController;

/// Answers whether an identifier is already taken.
using IdentifierLookup = std::function<bool(const std::string&)>;

/// Whether the lookup finds the text.
bool identifierExists(const IdentifierLookup& lookup, const QString& identifier);

/// The sanitised `wanted` (or `fallback` when `wanted` is empty) when the
/// lookup does not find it; else the first free "<base>_<n>", counting on
/// from a number the identifier already ends with ("value_3" tries "value_4"
/// next; a signed "+3" is no such number) or from 1.
QString makeUniqueIdentifier(const QString& wanted, const QString& fallback, const IdentifierLookup& lookup);

/// The identifier of a new graph input of the controller's graph: unique
/// among the live inputs, "constant" when nothing is wanted.
QString makeUniqueGraphInputIdentifier(ModuleGraphController* graphController, const QString& wanted);

} // namespace Zel::ModuleDataControl
