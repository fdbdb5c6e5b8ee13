#include "archive/WriteArchiveFromFiles.h"

#include "archive/SevenZipWriter.h"
#include "mvxdatacontrol/data/ArchiveEntries.h"

namespace Ptv::Archive {

namespace {
constexpr int kExportCompressionThreshold = 80;
}

bool writeArchiveFromFiles(const QStringList& folders, const QString& archivePath,
                           Ptv::Core::ProgressTask* progress)
{
    SevenZipWriter::SourceFiles files;
    for (const QString& folder : folders) {
        Ptv::MVXDataControl::collectArchiveEntries(files, folder, progress);
    }
    return SevenZipWriter::writeFile(kExportCompressionThreshold, archivePath, files);
}

} // namespace Ptv::Archive
