#include "app/Updater.h"

#include "app/AbstractKestruneCommand_Impl.h"
#include "app/KestruneSingleProcessingError.h"
#include "app/ProcessedPackage.h"
#include "program/TypedCommandLineOption.h"

namespace ProgramCommand {

namespace {

/// `update`'s step: the loaded input package itself is the package to save.
class Updater_Impl : public AbstractKestruneCommand_Impl
{
public:
    using AbstractKestruneCommand_Impl::AbstractKestruneCommand_Impl;

    ProcessedPackage processInput(const QString& inputPath, const QString&, const PackageBox& package) override
    {
        // Every input was loaded before processing starts, so a package the
        // list cannot find means this input would silently go unsaved.
        if (!package)
            throw KestruneSingleProcessingError(
                QStringLiteral("No loaded package found for input \"%1\"").arg(inputPath));
        return ProcessedPackage(package);
    }
};

} // namespace

Updater::Updater(Services* services)
    : AbstractKestruneCommand(new Updater_Impl(services), QStringLiteral("update"),
                              QStringLiteral("Update Vessium 3D Fablon files to the lastest format."))
{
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
