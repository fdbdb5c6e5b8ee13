#include "app/ProcessedPackage.h"
#include "core/UrlUtils.h"

#include "core/DataVersion.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/IUpdater.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "mvxdatacontrol/resources/PackageStateListener.h"

#include <QUrl>

#include <memory>

namespace ProgramCommand {

bool ProcessedPackage::isEmpty() const
{
    return get() == nullptr;
}

bool ProcessedPackage::save(const QString& outputPath, const Ptv::Core::UrlAliases& aliases) const
{
    using Ptv::Core::Extensions::DataVersion;

    Ptv::MVXData::Content::Package* package = get();
    if (!package)
        return false;

    bool written = false;
    {
        // A private history: the header stamps are not undoable through the
        // command manager.
        Ptv::Data::ModificationContext context(std::make_shared<Ptv::Data::HistoryScratch>(),
                                               Ptv::Data::ModificationContext::CommandMode);

        const QUrl url = Ptv::Core::UrlUtils::fileUrl(outputPath);
        const Ptv::MVXDataControl::PackageReader reader;
        DataVersion formatVersion;
        DataVersion updaterVersion;
        if (const auto updater = reader.getLatestUpdater(url)) {
            formatVersion = reader.getCurrentFormatVersion(url);
            updaterVersion = updater->version();
        }
        if (!formatVersion.isNull())
            package->formatVersion.setValue(context, formatVersion.toString().toStdString());
        package->updaterVersion.setValue(context, updaterVersion.toString().toStdString());

        // The context stays open while the writer runs.
        written = Ptv::MVXDataControl::writePackage(*package, outputPath, aliases);
    }
    // Saved: the package holds no change that is not on disk (the header
    // stamps committed above included).
    if (written) {
        if (auto* state = Ptv::MVXDataControl::PackageStateListener::find(package))
            state->setModified(false);
    }
    return written;
}

} // namespace ProgramCommand
