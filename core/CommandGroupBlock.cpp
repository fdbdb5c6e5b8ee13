#include "core/CommandGroupBlock.h"

#include "core/CommandGroups.h"

#include <utility>

namespace Ptv::Core {

CommandGroupBlock::CommandGroupBlock(const QString& name)
{
    beginUndoableCommandGroup(name);
}

CommandGroupBlock::CommandGroupBlock(NotUndoable)
{
    beginNotUndoableCommandGroup();
}

CommandGroupBlock CommandGroupBlock::notUndoable()
{
    return CommandGroupBlock(NotUndoable{});
}

CommandGroupBlock::CommandGroupBlock(CommandGroupBlock&& other) noexcept : m_open(std::exchange(other.m_open, false))
{
}

CommandGroupBlock::~CommandGroupBlock()
{
    if (!m_open)
        return;
    try {
        endCommandGroup();
    } catch (...) {
        // Already unwinding: a failure to close must not end the process.
    }
}

void CommandGroupBlock::end()
{
    if (!std::exchange(m_open, false))
        return;
    endCommandGroup();
}

} // namespace Ptv::Core
