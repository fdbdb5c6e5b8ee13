#include "app/Updater_Impl.h"

#include "app/KestruneSingleProcessingError.h"
#include "app/ProcessedPackage.h"

namespace ProgramCommand {

ProcessedPackage Updater_Impl::processInput(const QString& inputPath, const QString&, const PackageBox& package)
{
    // Every input was loaded before processing starts, so a package the list
    // cannot find means this input would go unsaved without a word.
    if (!package)
        throw KestruneSingleProcessingError(QStringLiteral("No loaded package found for input \"%1\"").arg(inputPath));
    return ProcessedPackage(package);
}

} // namespace ProgramCommand
