#pragma once

#include <QString>

namespace Ptv::Core {

/// A block of commands run as one group: opens an undoable command group
/// named after the user action (or, made by `notUndoable`, a group kept out
/// of the undo history), `end` closes it on the normal path, and the
/// destructor closes it when an exception leaves the block before `end`.
/// Closing from the destructor never throws (a failure to close must not
/// end the process while an exception unwinds).
class CommandGroupBlock
{
public:
    explicit CommandGroupBlock(const QString& name);
    /// A block whose group is not recorded for undo.
    static CommandGroupBlock notUndoable();
    ~CommandGroupBlock();
    CommandGroupBlock(const CommandGroupBlock&) = delete;
    CommandGroupBlock& operator=(const CommandGroupBlock&) = delete;
    CommandGroupBlock(CommandGroupBlock&& other) noexcept;
    CommandGroupBlock& operator=(CommandGroupBlock&&) = delete;

    /// Closes the group; nothing on later calls.
    void end();

private:
    struct NotUndoable
    {
    };
    explicit CommandGroupBlock(NotUndoable);

    bool m_open = true;
};

} // namespace Ptv::Core
