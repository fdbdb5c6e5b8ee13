#include "archive/WriteArchiveFromFiles.h"

#include "archive/SevenZipWriter.h"
#include "mvxdatacontrol/data/ArchiveEntries.h"

namespace Ptv::Archive {

namespace {
constexpr int kExportCompressionThreshold = 80;

// A file left out has been logged with its reason.
bool unreadable(QString* error)
{
    if (error)
        *error = QStringLiteral("files to pack cannot be read");
    return false;
}
} // namespace

bool writeArchiveFromFiles(const QStringList& folders, const QString& archivePath,
                           Ptv::Core::ProgressTask* progress, QString* error)
{
    SevenZipWriter::SourceFiles files;
    for (const QString& folder : folders) {
        // A file that cannot be read fails the archive rather than leaving
        // it out of an archive that looks complete.
        if (!Ptv::MVXDataControl::collectArchiveEntries(files, folder, progress))
            return unreadable(error);
    }
    return SevenZipWriter::writeFile(kExportCompressionThreshold, archivePath, files, error);
}

bool writeArchiveOfFiles(const QList<ArchiveFolder>& folders, const QString& archivePath,
                         Ptv::Core::ProgressTask* progress, QString* error)
{
    SevenZipWriter::SourceFiles files;
    for (const ArchiveFolder& folder : folders) {
        if (!Ptv::MVXDataControl::collectArchiveEntries(files, folder.path, folder.files, progress))
            return unreadable(error);
    }
    return SevenZipWriter::writeFile(kExportCompressionThreshold, archivePath, files, error);
}

} // namespace Ptv::Archive
