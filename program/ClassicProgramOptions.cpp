/*
 * Sets up program options with a standard group of global handlers. Handlers that depend on the
 * commands are also kept in a list, so that each can be given the description of every command,
 * whether it is added before or after the handler.
 */
#include "program/ClassicProgramOptions.h"

#include "program/HTMLDocOptionHandler.h"
#include "program/HelpOptionHandler.h"
#include "program/JSonOptDescrOptionHandler.h"
#include "program/VerbosityOptionHandler.h"
#include "program/VersionOptionHandler.h"

namespace Ptv::Program {

ClassicProgramOptions::ClassicProgramOptions(const QString& programName, int major, int minor, int patch,
                                             unsigned int build, const QString& commit)
    : ProgramOptions(programName)
{
    addDependentHandler(QSharedPointer<HelpOptionHandler>::create(programName));
    addDependentHandler(QSharedPointer<HTMLDocOptionHandler>::create(programName));
    addDependentHandler(QSharedPointer<JSonOptDescrOptionHandler>::create());
    // These two are not told about commands, so they skip the dependent list.
    addGlobalOptionHandler(QSharedPointer<VersionOptionHandler>::create(major, minor, patch, build, commit));
    addGlobalOptionHandler(QSharedPointer<VerbosityOptionHandler>::create());
}

ClassicProgramOptions::~ClassicProgramOptions()
{
    m_dependentHandlers.clear();
}

void ClassicProgramOptions::addDependentHandler(const QSharedPointer<CommandOptionDependentOptionHandler>& handler)
{
    m_dependentHandlers.append(handler);
    globalOptions()->addHandler(handler);
    // The handler gets a bare pointer here and for each description below, so the pointed-to
    // objects must outlive its use of them.
    handler->setGlobalOptions(globalOptions().data());
    // Catches up on commands already registered; addCommand() covers later ones.
    for (const QString& name : commandNames()) {
        const QSharedPointer<ProgramCommand> command = findCommand(name);
        if (command)
            handler->setCommandDescription(name, &command->commandDescription());
    }
}

void ClassicProgramOptions::addCommand(const QSharedPointer<ProgramCommand>& command)
{
    ProgramOptions::addCommand(command);
    for (const QSharedPointer<CommandOptionDependentOptionHandler>& handler : m_dependentHandlers)
        handler->setCommandDescription(command->name(), &command->commandDescription());
}

} // namespace Ptv::Program
