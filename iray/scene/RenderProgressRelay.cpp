#include "iray/scene/RenderProgressRelay.h"

#include "core/CallsUnderWay.h"

#include <algorithm>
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
    const KeptForRound kept(this);
    const Ptv::Core::CallsUnderWay::RunningAlone round(this);
    callEach([&](RenderProgressListener& listener) { listener.progress(value, area, message); });
}

void RenderProgressRelay::start()
{
    const KeptForRound kept(this);
    const Ptv::Core::CallsUnderWay::RunningAlone round(this);
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            return;
        m_started = true;
    }
    callEach([](RenderProgressListener& listener) { listener.renderingStarted(); });
}

void RenderProgressRelay::finish()
{
    const KeptForRound kept(this);
    const Ptv::Core::CallsUnderWay::RunningAlone round(this);
    {
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return;
        m_started = false;
    }
    callEach([](RenderProgressListener& listener) { listener.renderingFinished(); });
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

void RenderProgressRelay::callEach(const std::function<void(RenderProgressListener&)>& call)
{
    // No lock is held across a call: a listener may start a round of
    // another relay whose listener starts one of this relay on another
    // thread. The round (marked by the caller) waits for one of another
    // thread, except where that one waits for it in turn.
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
