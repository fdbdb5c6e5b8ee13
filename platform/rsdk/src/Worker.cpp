#include "platform/rsdk/src/Worker.h"

#include "core/CallsUnderWay.h"

#include <exception>
#include <vector>

namespace rsdk::impl {

namespace {

/// The threads of workers destroyed from one of their own tasks: each ends
/// by itself once its task returns, and is joined when the library goes (or
/// when the next one is left), so that no thread runs the library's code
/// after it is unloaded.
class LeftThreads
{
public:
    ~LeftThreads()
    {
        for (std::thread& thread : m_threads)
            thread.join();
    }
    void leave(std::thread thread)
    {
        std::vector<std::thread> ended;
        {
            std::lock_guard lock(m_mutex);
            ended.swap(m_threads);
            m_threads.push_back(std::move(thread));
        }
        for (std::thread& each : ended)
            each.join();
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

LeftThreads& leftThreads()
{
    static LeftThreads threads;
    return threads;
}

} // namespace

Worker::Worker() : m_state(std::make_shared<State>()) {}

Worker::~Worker()
{
    std::deque<Task> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        dropped.swap(m_state->tasks);
    }
    m_state->changed.notify_all();
    dropped.clear();
    if (!m_thread.joinable())
        return;
    // The running task ends before the join, but for one of this thread's
    // own (the last holder let go from a task) or one that waits for a call
    // under way here: the thread then ends by itself once it returns.
    if (onWorkerThread() || !Ptv::Core::CallsUnderWay::waitForOthers(m_state.get()))
        leftThreads().leave(std::move(m_thread));
    else
        m_thread.join();
}

void Worker::reportFailures(FailureReport report)
{
    std::lock_guard lock(m_state->mutex);
    m_state->report = std::move(report);
}

void Worker::post(const void* owner, std::function<void()> task)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->tasks.push_back({owner, std::move(task)});
        if (!m_thread.joinable()) {
            m_thread = std::thread([state = m_state] { loop(state); });
            m_state->threadId = m_thread.get_id();
        }
    }
    m_state->changed.notify_all();
}

bool Worker::cancel(const void* owner)
{
    std::deque<Task> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        for (auto task = m_state->tasks.begin(); task != m_state->tasks.end();) {
            if (task->owner == owner) {
                dropped.push_back(std::move(*task));
                task = m_state->tasks.erase(task);
            } else {
                ++task;
            }
        }
    }
    // A running task of the owner is marked in the record of calls under
    // way (before it left the queue's lock), so the record's wait sees it;
    // it does not wait on this thread, nor on a thread waiting for this one.
    const bool waited = Ptv::Core::CallsUnderWay::waitForOthers(owner);
    dropped.clear(); // what the tasks held goes outside the lock
    return waited;
}

bool Worker::drain()
{
    if (onWorkerThread())
        return true;
    std::unique_lock lock(m_state->mutex);
    while (!m_state->tasks.empty() || m_state->busy) {
        if (!m_state->busy) {
            // A queued task is taken up without anything of this thread's.
            m_state->changed.wait(lock, [&] { return m_state->busy || m_state->tasks.empty(); });
            continue;
        }
        // A running task is marked while busy is set: the wait is seen by
        // the record, and refused where it would close a cycle.
        lock.unlock();
        if (!Ptv::Core::CallsUnderWay::waitForOthers(m_state.get()))
            return false;
        lock.lock();
    }
    return true;
}

void Worker::loop(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    while (true) {
        state->changed.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
        if (state->stopping)
            return; // what is queued now goes with the state
        Task task = std::move(state->tasks.front());
        state->tasks.pop_front();
        state->busy = true;
        const FailureReport report = state->report;
        std::string failure;
        // Marked before a drain or a destructor can look, and ended once
        // busy is reset under the lock.
        const Ptv::Core::CallsUnderWay::Running runningTask(state.get());
        {
            const Ptv::Core::CallsUnderWay::Running running(task.owner); // marked before a cancel can look
            lock.unlock();
            try {
                task.run();
            } catch (const std::exception& error) {
                failure = error.what();
            } catch (...) {
                failure = "an exception of an unknown type";
            }
            task.run = nullptr; // what the task held goes before it counts as done
        }
        if (!failure.empty() && report) {
            try {
                report(failure);
            } catch (...) {
                // The report is a callback of the program too.
            }
        }
        lock.lock();
        state->busy = false;
        state->changed.notify_all();
    }
}

} // namespace rsdk::impl
