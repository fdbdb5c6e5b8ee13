#pragma once

#include "core/StreamLogger.h"

#include <functional>
#include <string>

namespace Ptv {

/// A logger driven by one callback (severity, category, text); hands out
/// streams that deliver their text to the callback when they end. Bound to
/// the log dispatcher with `Ptv::Core::Log::bindLogger`.
class Logger
{
public:
    enum LogSeverity : int { Info = 0, Warning = 1, Error = 2 };

    using Callback = std::function<void(LogSeverity severity, std::string category, std::string text)>;

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    const Callback& callback() const { return m_callback; }

    StreamLogger stream(LogSeverity severity, const std::string& category) const;
    StreamLogger info(const std::string& category) const { return stream(Info, category); }
    StreamLogger warning(const std::string& category) const { return stream(Warning, category); }
    StreamLogger error(const std::string& category) const { return stream(Error, category); }

private:
    Callback m_callback;
};

} // namespace Ptv
