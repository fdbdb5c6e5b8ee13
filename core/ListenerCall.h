#pragma once

// Calling a listener from code an exception may not leave (a destructor, a
// change block's end, a thread of an SDK, Qt's message handler): the
// listener's exception stops at its call and is logged as an error, and the
// caller goes on.

#include <QString>

#include <exception>
#include <utility>

namespace Ptv::Core {

/// The text of the exception `failure` holds: its `what()`, or "unknown
/// exception" for one of no standard type.
QString failureText(const std::exception_ptr& failure);

/// Logs, as an error of `category`, "<what>: <the failure's text>". Never
/// throws: a log delegate that fails while this line is logged costs that
/// line only.
void logListenerFailure(const QString& category, const QString& what, const std::exception_ptr& failure) noexcept;

/// Calls `call`; an exception it throws stops here and is logged with
/// `logListenerFailure`. Answers whether the call returned normally.
template <typename Call>
bool callListener(const QString& category, const QString& what, Call&& call) noexcept
{
    try {
        std::forward<Call>(call)();
        return true;
    } catch (...) {
        logListenerFailure(category, what, std::current_exception());
        return false;
    }
}

} // namespace Ptv::Core
