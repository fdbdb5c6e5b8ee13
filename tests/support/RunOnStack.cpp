#include "support/RunOnStack.h"

#include <atomic>
#include <memory>

#include <QDeadlineTimer>
#include <QThread>

namespace TestSupport {

bool runOnStackOf(std::size_t stackBytes, const std::function<void()>& work)
{
    // A Qt thread, so that the Qt objects the work makes live in a thread
    // Qt knows (file watchers and timers refuse others).
    // The end of the work is handed over through an atomic as well: Qt's
    // wait is not seen by the thread sanitizer, which would otherwise take
    // what the work did to shared services for a race with the tests after.
    // The hand-over is the thread's last act: the destructor of a
    // thread-local made before the work runs after those of the
    // thread-locals the work made (caches holding the test's objects).
    std::atomic<bool> done = false;
    const std::unique_ptr<QThread> thread(QThread::create([&work, &done] {
        struct DoneAtExit
        {
            std::atomic<bool>* done = nullptr;
            ~DoneAtExit()
            {
                if (done)
                    done->store(true, std::memory_order_release);
            }
        };
        thread_local DoneAtExit atExit;
        atExit.done = &done;
        work();
    }));
    thread->setStackSize(uint(stackBytes));
    thread->start();
    thread->wait();
    // Qt's wait may return before the thread-locals are gone.
    QDeadlineTimer deadline(60 * 1000);
    while (!done.load(std::memory_order_acquire) && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    return done.load(std::memory_order_acquire) && thread->isFinished();
}

} // namespace TestSupport
