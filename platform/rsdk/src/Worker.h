#pragma once

// The stand-in's worker thread: what the SDK does "on its own threads"
// (asynchronous renders, cluster and bridge notifications) runs here, one
// task after the other, never inside a call of the program.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rsdk::impl {

class Worker
{
public:
    /// Told the text of a task's exception, on the worker thread.
    using FailureReport = std::function<void(const std::string&)>;

    Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    /// Drops what is queued, waits for the running task through the record
    /// of calls under way (`Ptv::Core::CallsUnderWay`) and joins the
    /// thread. From a task of its own (a callback that let go of the last
    /// holder), and where the wait would close a cycle (the running task
    /// waits for a call under way on the destroying thread), it does not
    /// wait: the thread ends by itself once its task returns, to be joined
    /// later, and the task must not need what the destroying caller ends
    /// meanwhile.
    ~Worker();

    /// Where the exception of a task goes: a task is a callback of the
    /// program, and its exception stops on the worker thread, which goes on
    /// with the next task. Set before the first task.
    void reportFailures(FailureReport report);
    /// Queues a task of an owner (any address that names who posted it);
    /// the thread starts with the first task.
    void post(const void* owner, std::function<void()> task);
    /// Drops the owner's queued tasks and waits for its task running on
    /// the worker thread; called from that task itself it does not wait
    /// (the task ends on the caller's own stack). False when it returned
    /// without waiting as the wait would have been for a thread that waits
    /// for this one (a task of another worker cancelling back): the running
    /// task then goes on, and must not need the owner once it is gone (the
    /// owner leaves it a flag, or a record of its own, to look at).
    bool cancel(const void* owner);
    /// Waits until nothing is queued or running, through the record of
    /// calls under way; from a task of its own it does not wait (the task
    /// ends on the caller's own stack). False when it returned without
    /// waiting as the wait would have been for a task that waits for this
    /// thread (a task waiting for a call under way here): that task, and
    /// those queued after it, then run after the caller's own call returns,
    /// and the caller must not end what they need before.
    [[nodiscard]] bool drain();
    bool onWorkerThread() const { return std::this_thread::get_id() == m_state->threadId; }

private:
    struct Task
    {
        const void* owner;
        std::function<void()> run;
    };
    /// What the thread works on: shared with it, so that the thread ends
    /// cleanly when the worker is destroyed from one of its tasks.
    /// Its address is the subject under which the running task (and the
    /// report of its failure) is marked in the record of calls under way
    /// while `busy` is set.
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Task> tasks;
        bool busy = false;
        bool stopping = false;
        std::thread::id threadId;
        FailureReport report;
    };
    static void loop(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace rsdk::impl
