#include "core/CallsUnderWay.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Ptv::Core {

namespace {

/// The calls under way and the waits, under one lock. Both lists are short
/// (the calls nested on the stacks of the threads now in a callback), so
/// they are plain vectors, searched from the newest end.
struct Record
{
    struct Call
    {
        const void* subject;
        std::thread::id thread;
    };
    struct Wait
    {
        std::thread::id thread;
        const void* subject;
    };

    std::mutex mutex;
    std::condition_variable ended;
    std::vector<Call> calls;
    std::vector<Wait> waits;

    /// The subject the thread waits for, or null.
    const void* awaitedBy(std::thread::id thread) const
    {
        for (const Wait& wait : waits) {
            if (wait.thread == thread)
                return wait.subject;
        }
        return nullptr;
    }

    bool othersRun(const void* subject, std::thread::id self) const
    {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const Call& call) { return call.subject == subject && call.thread != self; });
    }

    /// Whether a wait of `self` for `subject` would wait, through the
    /// threads running it and what they wait for in turn, for `self`.
    bool closesCycle(std::thread::id self, const void* subject) const
    {
        // The threads waited for: a thread waiting for a subject waits for
        // each other thread running it.
        std::vector<std::thread::id> reached;
        std::vector<std::thread::id> pending;
        const auto reach = [&](const void* awaited, std::thread::id waiter) {
            for (const Call& call : calls) {
                if (call.subject != awaited || call.thread == waiter)
                    continue;
                if (std::find(reached.begin(), reached.end(), call.thread) != reached.end())
                    continue;
                reached.push_back(call.thread);
                pending.push_back(call.thread);
            }
        };
        reach(subject, self);
        while (!pending.empty()) {
            const std::thread::id thread = pending.back();
            pending.pop_back();
            if (thread == self)
                return true;
            if (const void* awaited = awaitedBy(thread))
                reach(awaited, thread);
        }
        return false;
    }
};

Record& record()
{
#ifdef KESTRUNE_CALLS_UNDER_WAY_ENDS_WITH_LIBRARY
    // Compiled into a library that is loaded and unloaded again (the
    // renderer stand-in, a fresh copy per load): the record goes with the
    // library, whose own objects that use it end before it unloads; one
    // kept until exit would be lost at each unload.
    static Record shared;
    return shared;
#else
    static auto* shared = new Record(); // kept until exit: callbacks may run from static destructors
    return *shared;
#endif
}

/// Ends the newest call of the subject on this thread and wakes the waits.
void endCall(const void* subject)
{
    Record& shared = record();
    const std::thread::id self = std::this_thread::get_id();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    const auto newest = std::find_if(shared.calls.rbegin(), shared.calls.rend(), [&](const Record::Call& call) {
        return call.subject == subject && call.thread == self;
    });
    if (newest != shared.calls.rend())
        shared.calls.erase(std::next(newest).base());
    if (!shared.waits.empty())
        shared.ended.notify_all();
}

} // namespace

CallsUnderWay::Running::Running(const void* subject)
    : m_subject(subject)
{
    Record& shared = record();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.calls.push_back({subject, std::this_thread::get_id()});
}

CallsUnderWay::Running::~Running()
{
    endCall(m_subject);
}

CallsUnderWay::RunningAlone::RunningAlone(const void* subject)
    : m_subject(subject)
{
    Record& shared = record();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(shared.mutex);
    // The waiter is not marked running while it waits: a third thread
    // coming meanwhile waits for the running one, not for a cycle through
    // the waiter. The end of the wait and the mark are under one lock hold,
    // so of two waiters woken together one goes on and the other waits on.
    if (shared.othersRun(subject, self) && !shared.closesCycle(self, subject)) {
        shared.waits.push_back({self, subject});
        shared.ended.wait(lock, [&] { return !shared.othersRun(subject, self); });
        const auto mine = std::find_if(shared.waits.begin(), shared.waits.end(),
                                       [&](const Record::Wait& wait) { return wait.thread == self; });
        shared.waits.erase(mine);
    }
    shared.calls.push_back({subject, self});
}

CallsUnderWay::RunningAlone::~RunningAlone()
{
    endCall(m_subject);
}

bool CallsUnderWay::waitForOthers(const void* subject)
{
    Record& shared = record();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (!shared.othersRun(subject, self))
        return true;
    // Checked and noted under the lock: of two threads that would wait for
    // each other, the second to come sees the first waiting.
    if (shared.closesCycle(self, subject))
        return false;
    shared.waits.push_back({self, subject});
    shared.ended.wait(lock, [&] { return !shared.othersRun(subject, self); });
    const auto mine = std::find_if(shared.waits.begin(), shared.waits.end(),
                                   [&](const Record::Wait& wait) { return wait.thread == self; });
    shared.waits.erase(mine);
    return true;
}

} // namespace Ptv::Core
