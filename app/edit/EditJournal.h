#pragma once

#include "core/ICommand.h"

#include <QList>
#include <QMetaObject>
#include <QSharedPointer>

namespace Ptv::Core {
class ICommandManager;
}

namespace ProgramCommand {

/// The undoable commands run through the command manager while one input
/// of the edit family is processed, so that the input can be undone as a
/// whole once it is saved or has failed: its edits, the packages it
/// registered (a new output package, a merge target with its dependencies)
/// and everything the controllers' listeners changed with them.
class EditJournal
{
public:
    /// Records from now on; records nothing without a command manager.
    explicit EditJournal(const QSharedPointer<Ptv::Core::ICommandManager>& commandManager);
    ~EditJournal();
    EditJournal(const EditJournal&) = delete;
    EditJournal& operator=(const EditJournal&) = delete;

    /// Stops recording and undoes what was recorded, last first. An undo
    /// that throws does not stop the others; the first failure is rethrown
    /// once all ran.
    void rollBack();
    /// Stops the later journal and takes its commands after these, to be
    /// undone with them (the later ones first).
    void append(EditJournal& later);
    /// Stops recording and forgets what was recorded: the edits stay.
    void keep();
    /// The number of commands that an undo would revert.
    int size() const { return int(m_commands.size()); }

private:
    void stop();

    QMetaObject::Connection m_connection;
    QList<Ptv::Core::ICommand::SPtr> m_commands;
};

} // namespace ProgramCommand
