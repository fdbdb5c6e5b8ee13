#include "core/ProgressCounter.h"

#include "core/AbstractProgressManager.h"

#include <algorithm>

namespace Ptv::Core {

ProgressCounter::ProgressCounter(std::uint64_t total, const QString& label, AbstractProgressManager* manager)
    : manager(manager)
    , step(std::max<std::uint64_t>(total / 50, 1))
{
    if (manager)
        manager->beginStep(label);
}

void ProgressCounter::advance(std::uint64_t n)
{
    count += n;
    report();
}

void ProgressCounter::setCount(std::uint64_t n)
{
    count = n;
    report();
}

void ProgressCounter::report()
{
    // Unsigned on purpose: a count lowered below the reported ticks wraps
    // round and reports at once.
    if (count - step * tick < step)
        return;
    tick = count / step;
    if (manager)
        manager->setProgress(std::min(float(tick) / 50.f, 1.f), QString());
}

} // namespace Ptv::Core
