#include "mvxdatacontrol/graph/ChainedWork.h"

#include <utility>

#include <QScopeGuard>

namespace Ptv::MVXDataControl {

ChainedWork& ChainedWork::graphControllerBuilds()
{
    static thread_local ChainedWork builds;
    return builds;
}

ChainedWork& ChainedWork::invalidationHops()
{
    static thread_local ChainedWork hops;
    return hops;
}

void ChainedWork::run(const std::function<void()>& work)
{
    const bool outermost = m_depth == 0;
    ++m_depth;
    // The depth stays raised while the steps run, so that what they set
    // off is handed on too instead of nesting.
    const auto leave = qScopeGuard([this, outermost] {
        --m_depth;
        if (outermost)
            m_steps.clear();
    });
    work();
    if (!outermost)
        return;
    while (!m_steps.empty()) {
        const std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    }
}

void ChainedWork::handOn(std::function<void()> step)
{
    if (m_depth > 0)
        m_steps.push_back(std::move(step));
    else
        run(step);
}

} // namespace Ptv::MVXDataControl
