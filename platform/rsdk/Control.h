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
    /// "INeuray::shutdown", "ITransaction::commit",
    /// "ITransaction::store", "ITransaction::remove", "ITransaction::create"
    /// (a non-zero code makes nothing),
    /// "IMdl_impexp_api::load_module", "IFunction_call::set_argument",
    /// "IMaterial_instance::set_argument", "IValue_array::set_size" (a code
    /// of 0 lets the call run).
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

    // Scenes, rendering and remote rendering of the live instance (each
    // false, or nothing, without an instance).

    /// GPUs of the rendering configuration: ids 1 to `count`, named
    /// "rsdk GPU <id>", with <id> GiB of memory, CUDA device <id> - 1,
    /// capability 8.6, clock rate 1500000000 + <id> Hz, 40 + <id>
    /// multiprocessors, PCI bus <id>, device 0, a display on GPU 1; each
    /// enabled in every render mode until set otherwise. A code scripted as
    /// "IRendering_configuration::get_gpu_description" withholds the next
    /// description.
    virtual bool set_gpu_count(std::uint32_t count) = 0;
    /// The simulated cluster manager answers at this address and accepts
    /// this user with this password (further calls add users; the last
    /// address holds).
    virtual bool configure_cluster_manager(const char* address, const char* user, const char* password) = 0;
    /// Adds a node of the manager ("host" or "host:port"); a holder makes it
    /// held by that user's cluster (which is not otherwise known).
    virtual bool add_cluster_node(const char* name, const char* address, const char* holder) = 0;
    /// Adds a software package that clusters can be reserved for.
    virtual bool add_software_package(const char* name) = 0;
    /// Whether bridge sessions with a cluster's token connect (true when
    /// the instance is made).
    virtual bool set_bridge_reachable(bool reachable) = 0;
    /// Tells the notification callbacks of every open cluster connection
    /// one notification: 5 application disconnected, 6 cluster changed, 7
    /// cluster reserved, 8 cluster ready with the flag.
    virtual bool send_cluster_notification(std::int32_t slot, bool flag) = 0;
    /// Waits until the stand-in's threads have run everything queued
    /// (notifications, session callbacks, asynchronous renders). False when
    /// there is no instance, or when a wait would have been for a task that
    /// waits for the calling thread (`Ptv::Core::CallsUnderWay`): that task
    /// then runs on after the caller's own call returns.
    virtual bool wait_for_threads() = 0;

    /// While held, an asynchronous render that the render thread takes up
    /// waits before it renders: it stays in flight until the hold is let
    /// go, or, when `cancelEnds` is set, until `cancel_render` is called on
    /// its context. Letting go lets every held render go on.
    virtual bool hold_renders(bool hold, bool cancelEnds) = 0;
    /// Calls of `IRender_context::render` and `render_async` since the
    /// instance was made.
    virtual std::size_t render_calls() const = 0;
};

} // namespace rsdk
