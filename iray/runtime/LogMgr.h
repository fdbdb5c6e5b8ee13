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
/// registered sinks in registration order, and serves as the SDK's
/// receiving logger once attached, so that the SDK's messages reach the
/// same sinks under the category "IRay SDK". The sinks are called outside
/// the lock, which guards the list alone: a sink may log through the same
/// log manager, add and remove sinks (itself included) and end the log
/// manager from inside a message; a sink that ends it is the last to hear
/// that message, and no sink hears a message once the manager went (a later
/// sink may reach for the manager). Adding or removing a sink takes effect
/// from the next message: the one being delivered goes to the sinks
/// registered when its delivery began, each kept alive by the delivery
/// until it has heard it - but for a sink removed on another thread, which
/// a delivery under way does not call any more once `removeSink` returned,
/// and whose call under way `removeSink` waits for (see there). Deliveries
/// on two threads (the SDK's and the program's) may reach a sink at once: a
/// sink guards what it keeps. A sink's exception leaves `log` once the later sinks
/// heard the message (the first exception, when several throw); under the
/// SDK's messages, which its threads deliver, it stops at the sink.
class LogMgr
{
public:
    LogMgr();
    LogMgr(const LogMgr&) = delete;
    LogMgr& operator=(const LogMgr&) = delete;
    virtual ~LogMgr();

    void addSink(std::shared_ptr<LogSink> sink);
    /// 1 when the first entry holding the sink was removed, 0 when none.
    /// Once it returns no delivery on another thread calls that entry, and
    /// its call under way there has ended (what the sink reaches may go),
    /// unless that thread waits for this one (`Ptv::Core::CallsUnderWay`:
    /// a sink removed from a callback that the sink's thread is waiting
    /// for): the wait is refused, and the answer is 1 all the same - the
    /// 1/0 answer does not tell the refusal. That call ends after this
    /// thread's callback returns, its delivery holding the sink (so the
    /// sink itself stays alive). So a caller that may run inside such a
    /// callback (a listener, a slot, another sink) does not end what the
    /// sink reaches before that callback has returned: it hands the end to
    /// after the callback (a queued call, the next message), or keeps it
    /// alive from the sink (a `std::shared_ptr` the sink holds). A sink
    /// removing itself from inside its own call does not wait for itself;
    /// the call under way goes on to its end.
    int removeSink(LogSink* sink);
    /// Delivers the message to every sink; no filtering by level.
    void log(const char* text, const char* category, int level);
    /// The same for a caller that must not throw (a callback of the SDK's
    /// threads, an operation that never throws): a sink's exception stops
    /// at the sink, and the other sinks still hear the message.
    void logContained(const char* text, const char* category, int level);
    /// The same at level 2 (fatal).
    void log(const std::string& text, const char* category);

    /// Makes this log manager the SDK's receiving logger at the warning
    /// level; false when the SDK has no logging configuration.
    bool attach(Context& context);
    /// Takes it out of the SDK again.
    void detach();
    /// Logs the messages of an MDL execution context (verbose and debug
    /// ones skipped) under the category of their kind. A sink that ends the
    /// log manager ends the walk with that message; a sink's exception
    /// leaves once every message was delivered (the first, when several).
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
