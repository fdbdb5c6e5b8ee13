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
    bool complete = true;
    for (const QString& folder : folders) {
        complete = Ptv::MVXDataControl::collectArchiveEntries(files, folder, progress) && complete;
    }
    // An archive without some of the files would pass for the whole export.
    if (!complete) {
        return false;
    }
    return SevenZipWriter::writeFile(kExportCompressionThreshold, archivePath, files);
}

} // namespace Ptv::Archive
