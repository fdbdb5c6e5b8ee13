/*
 * Wraps an edit function in a command and has the command manager, when there is one, execute it.
 */
#include "data/DataModifierAsync.h"

#include "core/ICommandManager.h"
#include "data/CommandDataModification.h"

namespace Ptv::Data {

DataModifierAsync::DataModifierAsync(QSharedPointer<Ptv::Core::ICommandManager> commandManager)
    : m_commandManager(std::move(commandManager))
{
}

DataModifierAsync::~DataModifierAsync() = default;

void DataModifierAsync::executeModification(Function function, const QString& undoText, const QString& mergeKey)
{
    Ptv::Core::ICommand::SPtr command(new CommandDataModification(std::move(function), undoText, mergeKey));
    // With a null manager the edit still runs, executed directly on the command.
    if (m_commandManager)
        m_commandManager->execute(command);
    else
        command->execute();
}

} // namespace Ptv::Data
