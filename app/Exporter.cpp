#include "app/Exporter.h"

#include "app/AbstractKestruneCommand_Impl.h"
#include "app/KestruneSingleProcessingError.h"
#include "app/OutputLock.h"
#include "app/ProcessedPackage.h"
#include "core/ComponentsTable.h"
#include "core/ProgressHandler.h"
#include "core/ProgressTask.h"
#include "mvxdatacontrol/io/PackageExportJob.h"
#include "mvxdatacontrol/io/PackageExporter.h"
#include "mvxdatacontrol/package/PackageFilePath.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "program/TypedCommandLineOption.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaType>

#include <memory>

namespace ProgramCommand {

namespace {

/// `export`'s steps: reads the preserved aliases after the options and
/// exports each input with a package exporter of its own.
class Exporter_Impl : public AbstractKestruneCommand_Impl
{
public:
    using AbstractKestruneCommand_Impl::AbstractKestruneCommand_Impl;

    void afterOptions() override
    {
        if (hasOption(QStringLiteral("preserve-alias")))
            preservedAliases.append(option(QStringLiteral("preserve-alias")).toStringList());
    }

    // Nothing is saved through the template: an export writes a folder of
    // its own (or an archive), under that folder's lock.
    OutputUse outputUse() const override { return OutputUse::None; }

    ProcessedPackage processInput(const QString& inputPath, const QString& outputPath,
                                  const PackageBox& package) override
    {
        using Ptv::MVXDataControl::PackageExporter;

        const QString destination = Ptv::MVXDataControl::absoluteLocalFilePath(QFileInfo(outputPath).path());
        const bool buildArchive = flag(QStringLiteral("build-archive"));

        logInfo(QStringLiteral("Input File : %1").arg(inputPath));
        logInfo(QStringLiteral("Output path: %1").arg(destination));
        logInfo(QStringLiteral("Build Archive: %1").arg(buildArchive ? QStringLiteral("yes") : QStringLiteral("no")));

        const auto packagesList = Ptv::Core::ComponentsTable::getComponent<Ptv::MVXDataControl::PackagesListManager>();
        // Two inputs of one base name would share one export folder: the
        // later one fails and the earlier export stays. (An archive's name
        // carries the time, and an archive is never copied over another.)
        QString exportFolder = destination;
        if (!buildArchive && packagesList && package) {
            const QString packagePath = packagesList->getPackageFilePath(package);
            if (!packagePath.isEmpty()) {
                exportFolder = Ptv::MVXDataControl::PackageExportJob::exportFolderOf(packagePath, destination);
                claimOutput(exportFolder);
            }
        }
        // Exports into one folder take turns: one would set aside, replace
        // or take back what the other is writing. (An archive is built
        // elsewhere and moved into its folder, never over a file.) The
        // folder's own lock, which exports through the library take too,
        // comes with the run's, so that the export never waits for it while
        // the run holds its own.
        const std::unique_ptr<OutputLock> lock =
            OutputLock::ofExportFolder(exportFolder, [this, &exportFolder] { tellWaiting(exportFolder); });
        if (!lock->isLocked())
            throw KestruneSingleProcessingError(QStringLiteral("Export folder \"%1\" cannot be locked: %2; it is left as "
                                                               "it is.")
                                                    .arg(exportFolder, lock->errorString()));

        const auto handler = Ptv::Core::ComponentsTable::getComponent<Ptv::Core::ProgressHandler>();
        std::unique_ptr<Ptv::Core::ProgressTask> task;
        if (handler) {
            task = std::make_unique<Ptv::Core::ProgressTask>(0, 100);
            handler->addTask(task.get());
        }
        int code = 0;
        PackageExporter::Result result;
        {
            PackageExporter exporter(aliases(), packagesList, nullptr, task.get());
            logInfo(QStringLiteral("Exporting to \"%1\" ...").arg(destination));
            // An export that is not complete is a failure, and a failed
            // export leaves nothing behind.
            code = exporter.exportPackages(package, PackageExporter::Destination{destination, buildArchive, false},
                                           preservedAliases, &result);
        }
        if (handler)
            handler->removeTask(task.get());
        task.reset();

        switch (code) {
        case PackageExporter::Exported:
            if (buildArchive)
                logInfo(QStringLiteral("Generated archive \"%1\".").arg(result.archive));
            else
                logInfo(QStringLiteral("Generated directory \"%1\".").arg(result.directory));
            logInfo(QStringLiteral("Done."));
            break;
        case PackageExporter::ExportIncomplete: {
            // Each with its cause where one is known: a file that is there
            // but could not be copied is not missing as the user sees it.
            QStringList missing;
            for (const QString& file : std::as_const(result.missingFiles)) {
                const QString cause = result.missingCauses.value(file);
                missing.append(cause.isEmpty() ? file : QStringLiteral("%1 (%2)").arg(file, cause));
            }
            throw KestruneSingleProcessingError(
                QStringLiteral("Export incomplete, files missing from it: %1; nothing of it is kept.")
                    .arg(missing.join(QStringLiteral(", "))));
        }
        case PackageExporter::NoPackagesList:
            throw KestruneSingleProcessingError("Unknown error.");
        case PackageExporter::ExportFailed:
            throw KestruneSingleProcessingError("Failed to export package.");
        case PackageExporter::ArchiveFailed:
            throw KestruneSingleProcessingError("Failed to generate archive.");
        default:
            logInfo(QStringLiteral("Done."));
            break;
        }
        return ProcessedPackage();
    }

private:
    QStringList preservedAliases;
};

} // namespace

Exporter::Exporter(Services* services)
    : AbstractKestruneCommand(new Exporter_Impl(services), QStringLiteral("export"),
                              QStringLiteral("Export Vessium 3D Fablon files with their dependencies."))
{
    setDefaultOutputName(QStringLiteral("%1_exported").arg(QStringLiteral("{inputName}")));

    commandDescription().addCategory(addInputOptions());
    commandDescription().addCategory(addOutputOptions({QStringLiteral("output-path")}));

    Ptv::Program::OptionCategory specific(QStringLiteral("Specific options"));
    Ptv::Program::TypedCommandLineOption preserve(
        QStringList{QStringLiteral("preserve-alias")}, QMetaType::QStringList,
        QStringLiteral("Do not automatically convert alias with name <name> into this computer's corresponding "
                       "absolute path."));
    preserve.setValueName(QStringLiteral("name"));
    specific.addOption(preserve);
    specific.addOption(Ptv::Program::TypedCommandLineOption(QStringList{QStringLiteral("build-archive")},
                                                            QStringLiteral("Compress the result in a 7z archive.")));
    commandDescription().addCategory(specific);
}

Exporter::~Exporter() = default;

} // namespace ProgramCommand
