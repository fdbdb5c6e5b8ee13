#include "app/edit/EditJournal.h"

#include "core/FirstFailure.h"
#include "core/ICommandManager.h"
#include "core/IUndoableCommand.h"
#include "data/CommandDataModification.h"

namespace ProgramCommand {

namespace {

// A data edit that ran inside another one keeps no history of its own: the
// outer edit's undo reverts it.
bool revertsSomething(const Ptv::Core::ICommand::SPtr& command)
{
    if (auto* data = dynamic_cast<Ptv::Data::CommandDataModification*>(command.data()))
        return data->hasUndoHistory();
    return dynamic_cast<Ptv::Core::IUndoableCommand*>(command.data()) != nullptr;
}

} // namespace

EditJournal::EditJournal(const QSharedPointer<Ptv::Core::ICommandManager>& commandManager)
{
    if (commandManager) {
        m_connection = QObject::connect(commandManager.data(), &Ptv::Core::ICommandManager::commandSucceedSignal,
                                        [this](const Ptv::Core::ICommand::SPtr& command) {
                                            if (command && revertsSomething(command))
                                                m_commands.append(command);
                                        });
    }
}

EditJournal::~EditJournal()
{
    stop();
}

void EditJournal::stop()
{
    if (m_connection)
        QObject::disconnect(m_connection);
    m_connection = {};
}

void EditJournal::append(EditJournal& later)
{
    later.stop();
    m_commands.append(later.m_commands);
    later.m_commands.clear();
}

void EditJournal::keep()
{
    stop();
    m_commands.clear();
}

void EditJournal::rollBack()
{
    // Listeners reacting to the undo may run commands of their own: they
    // belong to the undo, not to the journal.
    stop();
    Ptv::Core::FirstFailure failure;
    // Every command stays alive until all are undone: an undo may need what
    // a later command's undo took out of the tree (a package whose entry is
    // removed after the package left the list).
    for (qsizetype i = m_commands.size() - 1; i >= 0; --i)
        failure.run([&] { static_cast<Ptv::Core::IUndoableCommand*>(m_commands.at(i).data())->undo(); });
    m_commands.clear();
    failure.rethrow();
}

} // namespace ProgramCommand
