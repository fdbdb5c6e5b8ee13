#pragma once

#include <deque>
#include <functional>

namespace Ptv::MVXDataControl {

/// Work that follows chains of graphs as deep as the data makes them (a
/// graph instancing a graph that instances another, and so on) without a
/// stack frame per graph: a step that would go one graph further from
/// inside the work under way is handed on, and the outermost run takes the
/// steps handed on, one after the other, before it returns. Each kind of
/// work keeps its own list, per thread: the builds of graph controllers and
/// the invalidation passes that leave a graph through its instances.
class ChainedWork
{
public:
    /// The builds of graph controllers on this thread.
    static ChainedWork& graphControllerBuilds();
    /// The invalidation passes carried from instanced graphs to their
    /// instances on this thread.
    static ChainedWork& invalidationHops();

    /// Runs the work. When no other run of this kind is under way, the steps
    /// handed on meanwhile (and those they hand on) follow in order before
    /// it returns; otherwise they are left to the run under way. A run that
    /// throws drops the steps it held.
    void run(const std::function<void()>& work);
    /// Hands the step on to the run under way, or runs it at once (as a run
    /// of its own) when none is.
    void handOn(std::function<void()> step);
    /// Whether a run is under way.
    bool isRunning() const { return m_depth > 0; }
    /// The steps handed on and not yet taken.
    std::size_t pendingSteps() const { return m_steps.size(); }

private:
    std::deque<std::function<void()>> m_steps;
    int m_depth = 0;
};

} // namespace Ptv::MVXDataControl
