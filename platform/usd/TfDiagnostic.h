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
/// reaches may go, unless waiting for one would close a cycle of waits
/// (that thread waits for a callback under way on this one:
/// `Ptv::Core::CallsUnderWay`). With `waited`, tells which: false when such
/// a call is left, which ends after the callback under way on this thread
/// returns; the caller keeps what the replaced handler reaches until then.
TfWarningHandler TfSetWarningHandler(TfWarningHandler handler, bool* waited = nullptr);
/// Hands the warning to the installed handler.
void TfWarn(const std::string& text);

} // namespace Ptv::Usd
