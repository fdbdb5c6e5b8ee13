/*
 * Declares the command line of `info` and hands the base command an `Informer_Impl`, whose
 * `processInput` reads the flags and prints the report.
 */
#include "app/Informer.h"

#include "app/Informer_Impl.h"
#include "program/TypedCommandLineOption.h"

namespace ProgramCommand {

Informer::Informer(Services* services)
    : AbstractKestruneCommand(new Informer_Impl(services), QStringLiteral("info"),
                              QStringLiteral("Return description of a Vessium 3D Fablon file."))
{
    commandDescription().addCategory(addInputOptions({QStringLiteral("inputs")}));

    Ptv::Program::OptionCategory specific(QStringLiteral("Specific options"));
    const auto flag = [&specific](const char* name, const char* help) {
        specific.addOption(Ptv::Program::TypedCommandLineOption(QStringList{QString::fromLatin1(name)},
                                                                QString::fromLatin1(help)));
    };
    // `processInput` looks these names up as text, so a rename must be made there too. With none
    // of the five `print-` flags set it prints every section; `print-outputs` alone leaves the
    // GRAPH-URL and OUTPUT lines.
    flag("print-inputs", "Print the image inputs of the graph.");
    flag("print-input-parameters", "Print the non-image input parameters of the graph.");
    flag("print-outputs", "Print the image outputs of the graph.");
    flag("print-attributes", "Print the attributes of the graph.");
    flag("print-presets", "Print the presets of the graph.");
    // Selects no section: given alone, all still print, but parameters lose their defaults and
    // presets their inputs and user tags.
    flag("hide-details", "Hide additional details about the inputs and outputs of the graph.");
    commandDescription().addCategory(specific);
}

Informer::~Informer() = default;

} // namespace ProgramCommand
