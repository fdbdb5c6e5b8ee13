#include "core/ScopedProgressTask.h"

#include "core/ComponentsTable.h"
#include "core/ListenerCall.h"
#include "core/ProgressHandler.h"

namespace Ptv::Core {

ScopedProgressTask::ScopedProgressTask(const QString& message)
    : progressTask(0, 100)
{
    progressTask.setRange(0, 100);
    progressTask.setMessage(message);
    if (QSharedPointer<ProgressHandler> handler = ComponentsTable::getComponent<ProgressHandler>())
        handler->addTask(&progressTask);
}

ScopedProgressTask::~ScopedProgressTask()
{
    // The handler announces the removal, here from a destructor, which an
    // exception may not leave: a listener's exception stops at its call.
    if (QSharedPointer<ProgressHandler> handler = ComponentsTable::getComponent<ProgressHandler>())
        callListener(QStringLiteral("Progress"), QStringLiteral("A listener of the progress handler failed"),
                     [&] { handler->removeTask(&progressTask); });
}

void ScopedProgressTask::setProgress(float fraction)
{
    const float scaled = fraction * 100.0f;
    progressTask.setValue(static_cast<int>(scaled));
}

} // namespace Ptv::Core
