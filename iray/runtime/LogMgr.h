#pragma once

#include "iray/runtime/LogSink.h"

#include <memory>
#include <string>

namespace rsdk {
class IMdl_execution_context;
}

namespace Ptv::IRay {

class Context;

/// The one log manager of the renderer runtime: hands each message to the
/// registered sinks in registration order under one lock, and serves as
/// the SDK's receiving logger once attached, so that the SDK's messages
/// reach the same sinks under the category "IRay SDK".
class LogMgr
{
public:
    LogMgr();
    LogMgr(const LogMgr&) = delete;
    LogMgr& operator=(const LogMgr&) = delete;
    virtual ~LogMgr();

    void addSink(std::shared_ptr<LogSink> sink);
    /// 1 when the first entry holding the sink was removed, 0 when none.
    int removeSink(LogSink* sink);
    /// Delivers the message to every sink; no filtering by level.
    void log(const char* text, const char* category, int level);
    /// The same at level 2 (fatal).
    void log(const std::string& text, const char* category);

    /// Makes this log manager the SDK's receiving logger at the warning
    /// level; false when the SDK has no logging configuration.
    bool attach(Context& context);
    /// Takes it out of the SDK again.
    void detach();
    /// Logs the messages of an MDL execution context (verbose and debug
    /// ones skipped) under the category of their kind.
    void logMessages(const rsdk::IMdl_execution_context* context);

    class Data;

private:
    Data* m_data;
};

/// Convenience forms at a fixed level: information (0), error (1), fatal (2).
void logInfo(LogMgr& logMgr, const std::string& text, const char* category = nullptr);
void logError(LogMgr& logMgr, const std::string& text, const char* category = nullptr);
void logFatal(LogMgr& logMgr, const std::string& text, const char* category = nullptr);

} // namespace Ptv::IRay
