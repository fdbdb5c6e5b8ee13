/*
 * Stores each change before emitting its signal, so a slot that reads the task back sees the new
 * state. Setting an equal value or message emits nothing.
 */
#include "core/ProgressTask.h"

#include <algorithm>

#include "core/LifeGuard.h"

namespace Ptv::Core {

ProgressTask::ProgressTask(int minimum, int maximum)
    : rangeMinimum(minimum)
    , rangeMaximum(maximum)
{
}

ProgressTask::~ProgressTask() = default;

void ProgressTask::setValue(int value)
{
    if (value == currentValue)
        return;
    currentValue = value;
    Q_EMIT progressChanged(currentValue);
}

void ProgressTask::setRange(int minimum, int maximum)
{
    rangeMinimum = minimum;
    rangeMaximum = std::max(minimum, maximum);
    // A slot may delete the task.
    const LifeGuard alive(this);
    Q_EMIT rangeChanged(minimum, maximum);
    if (!alive)
        return;
    // Compared with the members, as a slot may have set another range meanwhile. A value of 50
    // under the range 60 to 80 becomes 60.
    if (currentValue < rangeMinimum || currentValue > rangeMaximum) {
        currentValue = rangeMinimum;
        Q_EMIT progressChanged(currentValue);
    }
}

void ProgressTask::setMessage(const QString& message)
{
    if (message == currentMessage)
        return;
    currentMessage = message;
    Q_EMIT messageChanged(currentMessage);
}

void ProgressTask::advance(int delta)
{
    // Summed in 64 bits, as the sum may pass the int range before the limit applies: 95 plus 10
    // under a maximum of 100 gives 100.
    const qint64 next = std::min<qint64>(qint64(currentValue) + delta, rangeMaximum);
    setValue(int(next));
}

} // namespace Ptv::Core
