/*
 * Ties a progress step to a C++ scope: construction begins it and destruction ends it, so an early
 * return or an exception closes it too. The update calls poll for cancellation before they report
 * and leave stopping to the caller.
 */
#include "core/ProgressScope.h"

#include "core/AbstractProgressManager.h"

namespace Ptv::Core {

ProgressScope::ProgressScope(const QString& label, AbstractProgressManager* manager)
    : manager(manager)
{
    if (manager)
        manager->beginStep(label);
}

ProgressScope::~ProgressScope()
{
    if (manager)
        manager->endStep();
}

void ProgressScope::setProgress(float value)
{
    if (manager)
        manager->setProgress(value);
}

void ProgressScope::setProgress(float value, const QString& text)
{
    if (manager)
        manager->setProgress(value, text);
}

bool ProgressScope::update(float value, const QString& text)
{
    if (!manager)
        return true;
    if (manager->isCancelRequested())
        return false;
    manager->setProgress(value, text);
    return true;
}

bool ProgressScope::update(std::uint64_t done, std::uint64_t total)
{
    if (!manager)
        return true;
    if (manager->isCancelRequested())
        return false;
    // Converted before dividing, since integer division would drop the fraction: 3 of 4 gives
    // 0.75.
    manager->setProgress(float(done) / float(total));
    return true;
}

} // namespace Ptv::Core
