#pragma once

#include <functional>
#include <string>

namespace Ptv::Usd {

/// Receives the library's warnings, one line each (composition errors such
/// as a cycle of references).
using TfWarningHandler = std::function<void(const std::string&)>;

/// Installs the handler of warnings and answers the one it replaces; an
/// empty handler restores the default, which writes each warning on its
/// own line to standard error. Returns once the calls of the replaced
/// handler under way on other threads have returned, so that what it
/// reaches may go.
TfWarningHandler TfSetWarningHandler(TfWarningHandler handler);
/// Hands the warning to the installed handler.
void TfWarn(const std::string& text);

} // namespace Ptv::Usd
