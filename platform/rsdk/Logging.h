#pragma once

// Logging of the renderer SDK stand-in: the receiving logger the program
// implements and the component that installs it.

#include "platform/rsdk/Interface.h"

namespace rsdk {

enum class Message_severity : std::int32_t {
    Fatal = 0,
    Error = 1,
    Warning = 2,
    Info = 3,
    Verbose = 4,
    Debug = 5
};

/// Where a message comes from, beside its category; the stand-in fills only
/// the code.
struct Message_details
{
    std::int32_t code = -1;
};

/// Receives the SDK's messages; implemented by the program. Called from
/// any thread.
class ILogger : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Logger;

    virtual void message(Message_severity level, const char* moduleCategory, const Message_details& details,
                         const char* text) = 0;
    virtual void message(Message_severity level, const char* moduleCategory, const char* text) = 0;
};

/// Installs the receiving logger and the level up to which messages reach
/// it (a message is delivered when its severity is at most the level).
class ILogging_configuration : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::LoggingConfiguration;

    /// Keeps a reference of the logger (null removes it).
    virtual void set_receiving_logger(ILogger* logger) = 0;
    /// The logger (a new reference) or null.
    virtual ILogger* get_receiving_logger() const = 0;
    virtual std::int32_t set_log_level(Message_severity level) = 0;
    virtual Message_severity get_log_level() const = 0;
};

} // namespace rsdk
