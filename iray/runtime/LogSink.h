#pragma once

namespace Ptv::IRay {

/// Receives every message of the renderer runtime: a UTF-8 text, a
/// category (null for the program's own messages, "IRay SDK" for the SDK's,
/// an MDL message kind for compiler messages) and a level (0 information,
/// 1 error or warning, 2 fatal). Called outside the log manager's lock, on
/// the thread that logs (the SDK's own threads for its messages), and from
/// two threads at once when both log: a sink guards what it keeps, and may
/// log through the same log manager and add or remove sinks.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void message(const char* text, const char* category, int level) = 0;
};

} // namespace Ptv::IRay
