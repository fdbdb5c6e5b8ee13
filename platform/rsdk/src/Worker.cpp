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
    if (onWorkerThread())
        leftThreads().leave(std::move(m_thread)); // the last holder let go from a task: the thread ends once it returns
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

void Worker::drain()
{
    std::unique_lock lock(m_state->mutex);
    if (onWorkerThread())
        return;
    m_state->changed.wait(lock, [&] { return m_state->tasks.empty() && !m_state->busy; });
}

void Worker::loop(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    while (true) {
        state->changed.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
        if (state->tasks.empty())
            return; // stopping
        Task task = std::move(state->tasks.front());
        state->tasks.pop_front();
        state->busy = true;
        const FailureReport report = state->report;
        std::string failure;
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
