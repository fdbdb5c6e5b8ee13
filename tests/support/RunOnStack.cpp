#include "support/RunOnStack.h"

#include <memory>

#include <QThread>

namespace TestSupport {

bool runOnStackOf(std::size_t stackBytes, const std::function<void()>& work)
{
    // A Qt thread, so that the Qt objects the work makes live in a thread
    // Qt knows (file watchers and timers refuse others).
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(uint(stackBytes));
    thread->start();
    thread->wait();
    return thread->isFinished();
}

} // namespace TestSupport
