/*
 * Steers the simulated SDK from outside its regular interfaces: one control object scripts
 * results, changes the scene state, delivers log messages and reads counters. It has no data
 * members; calls that need an instance or a scene look it up each time and answer false or 0 when
 * there is none. Scripted results go to the library instead, where the operations themselves pick
 * them up.
 */
#include "platform/rsdk/src/Control.h"

#include "platform/rsdk/src/Factories.h"
#include "platform/rsdk/src/Instance.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/SceneState.h"

#include <thread>

namespace rsdk::impl {

namespace {

class Control final : public Object<IControl, false>
{
public:
    std::size_t live_handles() const override { return liveObjects().load(); }
    void script_result(const char* operation, std::int32_t code) override
    {
        // The operation is the text under which the implementation asks for its script, such as
        // "ICluster_manager::connect". A null operation is ignored.
        if (operation)
            Library::get().script(operation, code);
    }
    void clear_scripts() override { Library::get().clearScripts(); }
    std::size_t transactions_created() const override { return read(&Counters::transactionsCreated); }
    std::size_t transactions_committed() const override { return read(&Counters::transactionsCommitted); }
    std::size_t transactions_aborted() const override { return read(&Counters::transactionsAborted); }
    std::size_t elements_stored() const override { return read(&Counters::elementsStored); }
    std::size_t elements_removed() const override { return read(&Counters::elementsRemoved); }
    bool deliver_log_message(Message_severity severity, const char* category, const char* text,
                             bool fromThread) override
    {
        Instance* instance = Library::get().currentInstance();
        if (!instance)
            return false;
        std::shared_ptr<SdkState> state = instance->state();
        {
            // The mutex is held for this check alone and is free again when deliver runs. The
            // shared pointer above keeps the state alive even if the instance goes away meanwhile.
            std::lock_guard lock(state->mutex);
            if (!state->logger)
                return false;
        }
        const std::string message = text ? text : "";
        if (fromThread) {
            // The lambda captures locals by reference, which holds because the thread is joined
            // before they go out of scope. The message has thus been delivered when the call
            // returns, in either mode.
            std::thread sender([&] { state->deliver(severity, category, message); });
            sender.join();
        } else {
            state->deliver(severity, category, message);
        }
        return true;
    }
    bool add_context_message(IMdl_execution_context* context, std::int32_t kind, Message_severity severity,
                             const char* text) override
    {
        return addContextMessage(context, kind, severity, text);
    }

    bool set_gpu_count(std::uint32_t count) override
    {
        return withScene([count](SceneState& scene) {
            std::lock_guard lock(scene.mutex);
            scene.gpuCount = count;
        });
    }
    bool configure_cluster_manager(const char* address, const char* user, const char* password) override
    {
        if (!address || !user || !password)
            return false;
        return withScene([&](SceneState& scene) {
            std::lock_guard lock(scene.mutex);
            scene.managerAddress = address;
            // A later call replaces the manager's address but adds to the accounts; the same user
            // again gets the new password.
            scene.accounts[user] = password;
        });
    }
    bool add_cluster_node(const char* name, const char* address, const char* holder) override
    {
        if (!name || !address)
            return false;
        return withScene([&](SceneState& scene) {
            std::lock_guard lock(scene.mutex);
            // Appended at the end, so the node indices kept in existing cluster records stay
            // valid. A null holder becomes empty, which marks the node as free.
            scene.nodes.push_back({name, address, holder ? holder : ""});
        });
    }
    bool add_software_package(const char* name) override
    {
        if (!name)
            return false;
        return withScene([&](SceneState& scene) {
            std::lock_guard lock(scene.mutex);
            scene.packages.emplace_back(name);
        });
    }
    bool set_bridge_reachable(bool reachable) override
    {
        return withScene([reachable](SceneState& scene) {
            std::lock_guard lock(scene.mutex);
            scene.bridgeReachable = reachable;
        });
    }
    bool send_cluster_notification(std::int32_t slot, bool flag) override
    {
        const auto scene = liveSceneState();
        // sendClusterNotification takes the scene mutex itself, so it is not taken here. The
        // result is also false for a slot outside 5 to 8.
        return scene && sendClusterNotification(*scene, slot, flag);
    }
    bool wait_for_threads() override
    {
        bool waited = true;
        const bool live = withScene([&waited](SceneState& scene) {
            // drain() stands before && so that it runs even when an earlier queue has failed. With
            // the operands swapped, one failure would leave the remaining queues undrained.
            waited = scene.notifications.drain() && waited;
            waited = scene.sessions.drain() && waited;
            waited = scene.renders.drain() && waited;
        });
        return live && waited;
    }

    bool hold_renders(bool hold, bool cancelEnds) override
    {
        return withScene([&](SceneState& scene) { scene.renderHold.set(hold, cancelEnds); });
    }
    std::size_t render_calls() const override { return read(&Counters::renderCalls); }

    // The control lives as long as the library; references do not count.
    std::uint32_t retain() const override { return 1; }
    std::uint32_t release() const override { return 1; }

private:
    template<class F>
    static bool withScene(F&& change)
    {
        // Holds the scene state for the length of the change, so it cannot be freed while `change`
        // works on it. The lambda takes the lock where one is needed.
        const auto scene = liveSceneState();
        if (!scene)
            return false;
        change(*scene);
        return true;
    }
    static std::size_t read(std::atomic<std::size_t> Counters::*counter)
    {
        Instance* instance = Library::get().currentInstance();
        // `counters` is itself a pointer. Unary * binds tighter than .*, so it is dereferenced
        // first and the member selected from the result.
        return instance ? (*instance->state()->counters.*counter).load() : 0;
    }
};

} // namespace

IControl* control()
{
    // Made at the first call and shared by all callers, who do not own it: release() above frees
    // nothing.
    static Control theControl;
    return &theControl;
}

} // namespace rsdk::impl
