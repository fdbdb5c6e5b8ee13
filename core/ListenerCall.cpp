#include "core/ListenerCall.h"

#include "core/Log.h"
#include "core/PathNames.h"

namespace Ptv::Core {

QString failureText(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return Ptv::Core::PathNames::text(error.what());
    } catch (...) {
    }
    return QStringLiteral("unknown exception");
}

void logListenerFailure(const QString& category, const QString& what, const std::exception_ptr& failure) noexcept
{
    try {
        Log::error(category, what + QStringLiteral(": ") + failureText(failure));
    } catch (...) {
        // The log itself failed (a delegate that throws): nothing is left
        // to tell.
    }
}

} // namespace Ptv::Core
