#include "mvxdatacontrol/graph/CommandGroupBlock.h"

#include "core/CommandGroups.h"

namespace Ptv::MVXDataControl {

void closeCommandGroup(const void*) noexcept
{
    try {
        Ptv::Core::endCommandGroup();
    } catch (...) {
        // Already unwinding: a failure to close must not end the process.
    }
}

CommandGroupBlock::CommandGroupBlock(const QString& name)
{
    Ptv::Core::beginUndoableCommandGroup(name);
}

CommandGroupBlock::~CommandGroupBlock()
{
    if (m_open)
        closeCommandGroup(this);
}

void CommandGroupBlock::end()
{
    if (!m_open)
        return;
    m_open = false;
    Ptv::Core::endCommandGroup();
}

} // namespace Ptv::MVXDataControl
