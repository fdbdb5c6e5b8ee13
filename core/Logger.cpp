/*
 * Hands out streams that hold their own copy of the callback; with none set, their text is
 * dropped.
 */
#include "core/Logger.h"

namespace Ptv {

StreamLogger Logger::stream(LogSeverity severity, const std::string& category) const
{
    if (!m_callback)
        return StreamLogger([](std::string) {});
    Callback callback = m_callback;
    return StreamLogger([callback, severity, category](std::string text) {
        callback(severity, category, std::move(text));
    });
}

} // namespace Ptv
