/*
 * Queues callbacks while a modification is current, otherwise runs them at once; draining the
 * queue later runs them first in, first out.
 */
#include "data/ModificationEndHooks.h"

#include <deque>

#include "data/ModificationContext.h"

namespace Ptv::Data {

namespace {

std::deque<std::function<void()>>& deferredModificationWork()
{
    static std::deque<std::function<void()>> work;
    return work;
}

} // namespace

void ModificationEndHooks::defer(std::function<void()> work)
{
    if (!work)
        return;
    if (!ModificationContext::current()) {
        work();
        return;
    }
    deferredModificationWork().push_back(std::move(work));
}

void ModificationEndHooks::runDeferred()
{
    auto& pending = deferredModificationWork();
    while (!pending.empty()) {
        // Taken off the queue before the call, so work that re-enters this drain cannot run twice.
        std::function<void()> work = std::move(pending.front());
        pending.pop_front();
        work();
    }
}

} // namespace Ptv::Data
