#include "iray/runtime/LogMgr.h"

#include "core/CallsUnderWay.h"
#include "core/FirstFailure.h"

#include "iray/runtime/IRayContext.h"
#include "iray/scene/InterfaceImplement.h"
#include "platform/rsdk/Logging.h"
#include "platform/rsdk/Mdl.h"
#include "platform/rsdk/Neuray.h"

#include <QPointer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace Ptv::IRay {

namespace {

constexpr const char* SdkCategory = "IRay SDK";

/// Level of an SDK message; -1 drops it.
int sdkMessageLevel(rsdk::Message_severity severity)
{
    switch (severity) {
    case rsdk::Message_severity::Fatal:
        return 2;
    case rsdk::Message_severity::Error:
    case rsdk::Message_severity::Warning:
        return 1;
    case rsdk::Message_severity::Debug:
        return -1;
    default:
        return 0;
    }
}

const char* messageKindCategory(std::int32_t kind)
{
    static const char* const categories[] = {"SDK/COMPILER/CORE",
                                             "SDK/COMPILER/BACKEND",
                                             "SDK/COMPILER/DAG",
                                             "SDK/COMPILER/COMPILER/ARCHIVE TOOL",
                                             "SDK/IMPORT-EXPORT",
                                             "INTEGRATION",
                                             "UNCATEGORIZED"};
    return kind >= 0 && kind < 7 ? categories[kind] : nullptr;
}

} // namespace

/// The record the SDK holds as its receiving logger; reference counted, the
/// log manager holding the first reference.
class LogMgr::Data final : public InterfaceImplement<rsdk::ILogger>
{
public:
    explicit Data(LogMgr* owner) : m_owner(owner) {}

    void message(rsdk::Message_severity level, const char*, const rsdk::Message_details&,
                 const char* text) override
    {
        const int ours = sdkMessageLevel(level);
        if (ours < 0)
            return;
        const std::string line = std::string(" ") + (text ? text : "");
        // Called by the SDK from its threads: a sink's exception stops at
        // the sink, and the other sinks still hear the message.
        deliver(line.c_str(), SdkCategory, ours, true);
    }
    void message(rsdk::Message_severity level, const char* moduleCategory, const char* text) override
    {
        message(level, moduleCategory, rsdk::Message_details(), text);
    }

    /// A registered sink; `removed` and `remover` (guarded by the mutex) are
    /// set when `removeSink` takes it out, so that no delivery under way on
    /// another thread than the removing one calls it after that.
    struct Entry
    {
        std::shared_ptr<LogSink> sink;
        bool removed = false;
        std::thread::id remover;
    };

    /// Calls the sinks registered when the delivery began, outside the
    /// lock, but for those another thread removed meanwhile: a sink may
    /// log, add and remove sinks (itself included), which takes effect from
    /// the next message, and end the log manager, which ends the walk (a
    /// later sink may reach for the manager). Each call is marked under way
    /// under the lock a removal takes, so that the removal waits for it.
    /// With `contained`, a sink's exception stops at that sink; else it
    /// leaves the delivery once the later sinks heard the message.
    void deliver(const char* text, const char* category, int level, bool contained = false)
    {
        const KeptForDelivery kept(this);
        std::vector<std::shared_ptr<Entry>> entries;
        {
            std::lock_guard lock(m_mutex);
            entries = m_sinks;
        }
        Ptv::Core::FirstFailure failure;
        for (const auto& entry : entries) {
            if (!m_owner.load())
                break;
            std::unique_lock lock(m_mutex);
            if (entry->removed && entry->remover != std::this_thread::get_id())
                continue;
            const Ptv::Core::CallsUnderWay::Running running(entry.get());
            lock.unlock();
            LogSink& sink = *entry->sink;
            if (!contained) {
                failure.run([&] { sink.message(text, category, level); });
                continue;
            }
            try {
                sink.message(text, category, level);
            } catch (...) {
                // Nowhere to tell it: the sinks are where it would go.
            }
        }
        failure.rethrow();
    }

    /// Null once the log manager went; read by deliveries on any thread.
    std::atomic<LogMgr*> m_owner;
    QPointer<IRayContext> m_context;
    /// Guarded by the mutex, which is never held across a sink's call.
    std::vector<std::shared_ptr<Entry>> m_sinks;
    std::mutex m_mutex;

    /// Holds a reference to the record for a delivery: a sink may end the
    /// log manager, and with it the record's last other reference.
    class KeptForDelivery
    {
    public:
        explicit KeptForDelivery(Data* data) : m_data(data) { m_data->retain(); }
        ~KeptForDelivery() { m_data->release(); }
        KeptForDelivery(const KeptForDelivery&) = delete;
        KeptForDelivery& operator=(const KeptForDelivery&) = delete;

    private:
        Data* m_data;
    };

private:
    ~Data() override = default;
};

LogMgr::LogMgr() : m_data(new Data(this))
{
}

LogMgr::~LogMgr()
{
    m_data->m_owner = nullptr;
    m_data->release();
}

void LogMgr::addSink(std::shared_ptr<LogSink> sink)
{
    if (!sink)
        return;
    auto entry = std::make_shared<Data::Entry>();
    entry->sink = std::move(sink);
    std::lock_guard lock(m_data->m_mutex);
    m_data->m_sinks.push_back(std::move(entry));
}

int LogMgr::removeSink(LogSink* sink)
{
    std::shared_ptr<Data::Entry> removed;
    {
        std::lock_guard lock(m_data->m_mutex);
        auto& sinks = m_data->m_sinks;
        const auto found =
            std::find_if(sinks.begin(), sinks.end(), [&](const auto& entry) { return entry->sink.get() == sink; });
        if (found == sinks.end())
            return 0;
        removed = *found;
        removed->removed = true;
        removed->remover = std::this_thread::get_id();
        sinks.erase(found);
    }
    // The sink's call under way on another thread ends before this returns,
    // unless that thread waits for this one: that call then ends after this
    // thread's callback returns, its delivery holding the sink.
    (void)Ptv::Core::CallsUnderWay::waitForOthers(removed.get());
    return 1;
}

void LogMgr::log(const char* text, const char* category, int level)
{
    m_data->deliver(text ? text : "", category, level);
}

void LogMgr::logContained(const char* text, const char* category, int level)
{
    m_data->deliver(text ? text : "", category, level, true);
}

void LogMgr::log(const std::string& text, const char* category)
{
    log(text.c_str(), category, 2);
}

bool LogMgr::attach(Context& context)
{
    auto* iray = dynamic_cast<IRayContext*>(&context);
    m_data->m_context = iray;
    const auto logging = apiComponent<rsdk::ILogging_configuration>(iray);
    if (!logging)
        return false;
    logging->set_log_level(rsdk::Message_severity::Warning);
    logging->set_receiving_logger(m_data);
    return true;
}

void LogMgr::detach()
{
    IRayContext* context = m_data->m_context;
    if (!context || !context->getNeuray())
        return;
    if (const auto logging = apiComponent<rsdk::ILogging_configuration>(context))
        logging->set_receiving_logger(nullptr);
    m_data->m_context = nullptr;
}

void LogMgr::logMessages(const rsdk::IMdl_execution_context* context)
{
    if (!context)
        return;
    // A sink may end the log manager on one message: the record outlives
    // it for the walk, which ends there; a sink's exception leaves once
    // every message was delivered.
    Data* const data = m_data;
    const Data::KeptForDelivery kept(data);
    Ptv::Core::FirstFailure failure;
    for (std::size_t i = 0; i < context->get_messages_count() && data->m_owner.load(); ++i) {
        const rsdk::Handle<const rsdk::IMessage> message(context->get_message(i));
        if (!message)
            continue;
        int level = 0;
        switch (message->get_severity()) {
        case rsdk::Message_severity::Fatal:
        case rsdk::Message_severity::Error:
            level = 2;
            break;
        case rsdk::Message_severity::Warning:
            level = 1;
            break;
        case rsdk::Message_severity::Info:
            level = 0;
            break;
        default:
            continue; // verbose and debug messages are not shown
        }
        const char* text = message->get_string();
        failure.run([&] { data->deliver(text ? text : "", messageKindCategory(message->get_kind()), level); });
    }
    failure.rethrow();
}

void logInfo(LogMgr& logMgr, const std::string& text, const char* category)
{
    logMgr.log(text.c_str(), category, 0);
}

void logError(LogMgr& logMgr, const std::string& text, const char* category)
{
    logMgr.log(text.c_str(), category, 1);
}

void logFatal(LogMgr& logMgr, const std::string& text, const char* category)
{
    logMgr.log(text.c_str(), category, 2);
}

} // namespace Ptv::IRay
