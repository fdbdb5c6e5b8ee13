#pragma once

// The stand-in's worker thread: what the SDK does "on its own threads"
// (asynchronous renders, cluster and bridge notifications) runs here, one
// task after the other, never inside a call of the program.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace rsdk::impl {

class Worker
{
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    /// Drops what is queued, lets the running task end and joins the
    /// thread.
    ~Worker();

    /// Queues a task of an owner (any address that names who posted it);
    /// the thread starts with the first task.
    void post(const void* owner, std::function<void()> task);
    /// Drops the owner's queued tasks and waits for its running one, unless
    /// called from the worker thread itself.
    void cancel(const void* owner);
    /// Waits until nothing is queued or running.
    void drain();
    bool onWorkerThread() const { return std::this_thread::get_id() == m_threadId; }

private:
    struct Task
    {
        const void* owner;
        std::function<void()> run;
    };
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    const void* m_running = nullptr;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace rsdk::impl
