#pragma once

namespace Ptv::IRay {

/// Receives every message of the renderer runtime: a UTF-8 text, a
/// category (null for the program's own messages, "IRay SDK" for the SDK's,
/// an MDL message kind for compiler messages) and a level (0 information,
/// 1 error or warning, 2 fatal). Called under the log manager's lock: a
/// sink must not log through the same log manager.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void message(const char* text, const char* category, int level) = 0;
};

} // namespace Ptv::IRay
