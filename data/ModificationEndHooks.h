#pragma once

#include <functional>

namespace Ptv::Data {

/// Work that must wait until the running modification has ended: it
/// committed and delivered all its messages, or it rolled back. Listeners
/// use it to release objects that other listeners of the same delivery may
/// still reach (controllers of removed content).
class ModificationEndHooks
{
public:
    /// Runs the work once the running modification has ended, or at once
    /// when no modification runs.
    static void defer(std::function<void()> work);
    /// Runs the deferred work, in the order it was deferred (work deferred
    /// meanwhile included). Called by a modification context as it ends.
    static void runDeferred();
};

} // namespace Ptv::Data
