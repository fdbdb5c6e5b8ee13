#pragma once

#include <QString>

namespace Ptv::MVXDataControl {

/// Closes the innermost open command group (through the command manager;
/// without one a Qt warning says so). Never throws: it is what closes a
/// group when an exception leaves the block that opened it. The argument is
/// ignored.
void closeCommandGroup(const void* ignored = nullptr) noexcept;

/// A block of commands that form one undo step: opens an undoable command
/// group named after the user action, `end` closes it on the normal path,
/// and the destructor closes it with `closeCommandGroup` when an exception
/// leaves the block before `end`.
class CommandGroupBlock
{
public:
    explicit CommandGroupBlock(const QString& name);
    ~CommandGroupBlock();
    CommandGroupBlock(const CommandGroupBlock&) = delete;
    CommandGroupBlock& operator=(const CommandGroupBlock&) = delete;

    /// Closes the group; nothing on later calls.
    void end();

private:
    bool m_open = true;
};

} // namespace Ptv::MVXDataControl
