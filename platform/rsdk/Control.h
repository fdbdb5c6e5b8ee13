#pragma once

// Test control of the renderer SDK stand-in: scripted results, counters and
// messages. Fetched from the factory entry with `Iid::Control`; no part of
// the program calls it. It is not reference counted and lives as long as
// the library is loaded.

#include "platform/rsdk/Logging.h"

#include <cstddef>

namespace rsdk {

class IMdl_execution_context;

class IControl : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Control;

    /// Objects of the library alive now (the control excluded).
    virtual std::size_t live_handles() const = 0;

    /// Makes the next calls of an operation answer the given codes, one
    /// call per code, in order. Operations: "INeuray::start",
    /// "INeuray::shutdown", "ITransaction::commit".
    virtual void script_result(const char* operation, std::int32_t code) = 0;
    /// Drops every scripted code.
    virtual void clear_scripts() = 0;

    /// Counters of the live instance since it was made.
    virtual std::size_t transactions_created() const = 0;
    virtual std::size_t transactions_committed() const = 0;
    virtual std::size_t transactions_aborted() const = 0;
    virtual std::size_t elements_stored() const = 0;
    virtual std::size_t elements_removed() const = 0;

    /// Hands a message to the live instance's receiving logger, whatever the
    /// log level; from a thread of the library (joined before the call
    /// returns) when `fromThread` is set. False without an instance or a
    /// logger.
    virtual bool deliver_log_message(Message_severity severity, const char* category, const char* text,
                                     bool fromThread) = 0;
    /// Adds a message to an execution context of the library.
    virtual bool add_context_message(IMdl_execution_context* context, std::int32_t kind,
                                     Message_severity severity, const char* text) = 0;
};

} // namespace rsdk
