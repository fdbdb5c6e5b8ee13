#include "core/ScopedProgressTask.h"

#include "core/ComponentsTable.h"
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
    if (QSharedPointer<ProgressHandler> handler = ComponentsTable::getComponent<ProgressHandler>())
        handler->removeTask(&progressTask);
}

void ScopedProgressTask::setProgress(float fraction)
{
    const float scaled = fraction * 100.0f;
    progressTask.setValue(static_cast<int>(scaled));
}

} // namespace Ptv::Core
