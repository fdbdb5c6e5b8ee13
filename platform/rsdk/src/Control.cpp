#include "platform/rsdk/src/Control.h"

#include "platform/rsdk/src/Factories.h"
#include "platform/rsdk/src/Instance.h"
#include "platform/rsdk/src/Library.h"

#include <thread>

namespace rsdk::impl {

namespace {

class Control final : public Object<IControl, false>
{
public:
    std::size_t live_handles() const override { return liveObjects().load(); }
    void script_result(const char* operation, std::int32_t code) override
    {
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
            std::lock_guard lock(state->mutex);
            if (!state->logger)
                return false;
        }
        const std::string message = text ? text : "";
        if (fromThread) {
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

    // The control lives as long as the library; references do not count.
    std::uint32_t retain() const override { return 1; }
    std::uint32_t release() const override { return 1; }

private:
    static std::size_t read(std::atomic<std::size_t> Counters::*counter)
    {
        Instance* instance = Library::get().currentInstance();
        return instance ? (*instance->state()->counters.*counter).load() : 0;
    }
};

} // namespace

IControl* control()
{
    static Control theControl;
    return &theControl;
}

} // namespace rsdk::impl
