#include "support/RunOnStack.h"

#include <atomic>
#include <memory>

#include <QThread>

namespace TestSupport {

bool runOnStackOf(std::size_t stackBytes, const std::function<void()>& work)
{
    // A Qt thread, so that the Qt objects the work makes live in a thread
    // Qt knows (file watchers and timers refuse others).
    // The end of the work is handed over through an atomic as well: Qt's
    // wait is not seen by the thread sanitizer, which would otherwise take
    // what the work did to shared services for a race with the tests after.
    std::atomic<bool> done = false;
    const std::unique_ptr<QThread> thread(QThread::create([&work, &done] {
        work();
        done.store(true, std::memory_order_release);
    }));
    thread->setStackSize(uint(stackBytes));
    thread->start();
    thread->wait();
    return done.load(std::memory_order_acquire) && thread->isFinished();
}

} // namespace TestSupport
