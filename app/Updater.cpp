/*
 * Sets up the command line of the `update` subcommand; the work on each input is left to the
 * Updater_Impl handed to the base class.
 */
#include "app/Updater.h"

#include "app/Updater_Impl.h"
#include "program/TypedCommandLineOption.h"

namespace ProgramCommand {

Updater::Updater(Services* services)
    : AbstractKestruneCommand(new Updater_Impl(services), QStringLiteral("update"),
                              QStringLiteral("Update Vessium 3D Fablon files to the lastest format."))
{
    // Gives "{inputName}_updated". It is set before addOutputOptions runs, because the output
    // options read the default name.
    setDefaultOutputName(QStringLiteral("%1_updated").arg(QStringLiteral("{inputName}")));

    Ptv::Program::OptionCategory inputs = addInputOptions();
    inputs.addOption(Ptv::Program::TypedCommandLineOption(
        QStringList{QStringLiteral("recursive"), QStringLiteral("r")},
        QStringLiteral("recurse into directories to find input files")));
    commandDescription().addCategory(inputs);
    commandDescription().addCategory(addOutputOptions());
}

Updater::~Updater() = default;

} // namespace ProgramCommand
