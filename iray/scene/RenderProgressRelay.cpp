#include "iray/scene/RenderProgressRelay.h"

#include "core/CallsUnderWay.h"

#include <algorithm>
#include <thread>
#include <exception>
#include <optional>
#include <utility>

namespace Ptv::IRay {

namespace {

/// The relays whose listeners this thread is calling, innermost last.
thread_local std::vector<const RenderProgressRelay*> callingRelays;

/// Marks the thread as calling the relay's listeners for its life; unmarks
/// also when the listener throws.
class CallingScope
{
public:
    explicit CallingScope(const RenderProgressRelay* relay) { callingRelays.push_back(relay); }
    ~CallingScope() { callingRelays.pop_back(); }
    CallingScope(const CallingScope&) = delete;
    CallingScope& operator=(const CallingScope&) = delete;
};

/// Holds a reference to the relay for a round: a listener may drop the
/// last other one, and the round goes on with the relay's list and lock.
class KeptForRound
{
public:
    explicit KeptForRound(const RenderProgressRelay* relay)
        : m_relay(relay)
    {
        m_relay->retain();
    }
    ~KeptForRound() { m_relay->release(); }
    KeptForRound(const KeptForRound&) = delete;
    KeptForRound& operator=(const KeptForRound&) = delete;

private:
    const RenderProgressRelay* m_relay;
};

} // namespace

void RenderProgressRelay::progress(double value, const char* area, const char* message)
{
    // The texts are copied: a round delivered by another thread may come
    // after this call returned.
    std::string areaText = area ? area : "";
    std::string messageText = message ? message : "";
    const bool hasArea = area != nullptr;
    const bool hasMessage = message != nullptr;
    deliver(std::nullopt, [value, areaText = std::move(areaText), messageText = std::move(messageText), hasArea,
                           hasMessage](RenderProgressListener& listener) {
        listener.progress(value, hasArea ? areaText.c_str() : nullptr, hasMessage ? messageText.c_str() : nullptr);
    });
}

void RenderProgressRelay::start()
{
    deliver(true, [](RenderProgressListener& listener) { listener.renderingStarted(); });
}

void RenderProgressRelay::finish()
{
    deliver(false, [](RenderProgressListener& listener) { listener.renderingFinished(); });
}

void RenderProgressRelay::deliver(std::optional<bool> running, Round round)
{
    const KeptForRound kept(this);
    const std::thread::id self = std::this_thread::get_id();
    bool nested = false;
    {
        std::lock_guard lock(m_mutex);
        if (running) {
            if (m_started == *running)
                return;
            m_started = *running;
        }
        if (m_deliverer != std::thread::id() && m_deliverer != self) {
            // Another thread delivers: it delivers this round after its
            // own, and this call does not wait for its listeners (which may
            // be waiting for this thread).
            m_queue.push_back(std::move(round));
            return;
        }
        // A round started by a listener of this relay on its own thread
        // goes ahead, nested.
        nested = m_deliverer == self;
        m_deliverer = self;
    }
    if (nested) {
        callEach(round);
        return;
    }
    try {
        callEach(round);
        // The rounds asked on other threads meanwhile, in their order.
        for (;;) {
            Round next;
            {
                std::lock_guard lock(m_mutex);
                if (m_queue.empty()) {
                    m_deliverer = std::thread::id();
                    return;
                }
                next = std::move(m_queue.front());
                m_queue.pop_front();
            }
            callEach(next);
        }
    } catch (...) {
        // Out of memory copying the list: the next call delivers again.
        std::lock_guard lock(m_mutex);
        m_deliverer = std::thread::id();
        m_queue.clear();
        throw;
    }
}

void RenderProgressRelay::add(const std::shared_ptr<RenderProgressListener>& listener)
{
    if (!listener)
        return;
    auto entry = std::make_shared<Entry>();
    entry->listener = listener;
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

bool RenderProgressRelay::remove(RenderProgressListener* listener)
{
    std::vector<std::shared_ptr<Entry>> removed;
    std::unique_lock lock(m_mutex);
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if ((*entry)->listener.get() == listener) {
            (*entry)->removed = true;
            removed.push_back(std::move(*entry));
            entry = m_entries.erase(entry);
        } else {
            ++entry;
        }
    }
    lock.unlock();
    // A call on another thread ends before the removal returns; one on this
    // thread (a listener removing itself) is below this frame and ends
    // later, and one on a thread that waits for this one is not waited for
    // (`Ptv::Core::CallsUnderWay`).
    bool waited = true;
    for (const std::shared_ptr<Entry>& entry : removed)
        waited = Ptv::Core::CallsUnderWay::waitForOthers(entry.get()) && waited;
    removed.clear(); // the listeners may go outside the lock
    return waited;
}

std::optional<std::string> RenderProgressRelay::takeFailure()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failure, std::nullopt);
}

bool RenderProgressRelay::isCallingOnThisThread() const
{
    return std::find(callingRelays.begin(), callingRelays.end(), this) != callingRelays.end();
}

void RenderProgressRelay::callEach(const Round& call)
{
    // No lock is held across a call: a listener may call the relay again,
    // or start a round of another relay whose listener calls this one on
    // another thread (that call is queued, and returns).
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(m_mutex);
        entries = m_entries;
    }
    const CallingScope scope(this);
    for (const std::shared_ptr<Entry>& entry : entries) {
        std::optional<Ptv::Core::CallsUnderWay::Running> underWay;
        {
            std::lock_guard lock(m_mutex);
            if (entry->removed)
                continue;
            underWay.emplace(entry.get());
        }
        // Nothing a listener throws leaves here: the SDK's render threads
        // call the reports, and a start or an end that threw would leave
        // the renderer's run half begun or half ended.
        std::optional<std::string> failure;
        try {
            call(*entry->listener);
        } catch (const std::exception& exception) {
            failure = exception.what();
        } catch (...) {
            failure = "an exception of an unknown type";
        }
        if (failure) {
            std::lock_guard lock(m_mutex);
            if (!m_failure)
                m_failure = std::move(failure);
        }
    }
}

} // namespace Ptv::IRay
