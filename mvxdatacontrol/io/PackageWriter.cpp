#include "mvxdatacontrol/io/PackageWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include "core/FilePathMgr.h"
#include "core/FileSaveDevice.h"
#include "core/Log.h"
#include "core/PathXmlFilter.h"
#include "core/System.h"
#include "core/UrlAliases.h"
#include "data/XmlDataWriter.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/ExportFolder.h"
#include "mvxdatacontrol/package/PackageFilePath.h"

namespace Ptv::MVXDataControl {

namespace {

const QString& logCategory()
{
    static const QString category = QStringLiteral("PackageExporter");
    return category;
}

/// The package's document written to the device, its file references
/// made for a file at `resolvedFile`; false with the reason.
bool writeDocument(QIODevice& device, const Ptv::MVXData::Content::Package& package, const QString& resolvedFile,
                   const Ptv::Core::UrlAliases& aliases, std::shared_ptr<Ptv::Core::FilePathMgr> filePathMgr,
                   QString& reason)
{
    if (!filePathMgr)
        filePathMgr = std::make_shared<Ptv::Core::FilePathMgr>();
    // Made from the folder as named, a path through a linked folder (or
    // from a link to the file) would climb from the wrong place.
    const QString resolvedFolder = QFileInfo(resolvedFile).path();
    Ptv::Data::XmlDataWriter writer(&device);
    writer.addValueConverter(1, [&resolvedFile, filePathMgr](const QString& value) {
        return Ptv::Core::PathXmlFilter::toRelativeIfExists(resolvedFile, value, filePathMgr);
    });
    // The aliases' folders read once for every path of the package.
    const Ptv::Core::UrlAliases::Folders aliasFolders(aliases);
    writer.addValueConverter(1, [&aliasFolders, &resolvedFolder, filePathMgr](const QString& value) {
        return Ptv::Core::UrlAliases::makeAliasUrl(aliasFolders, resolvedFolder, value, filePathMgr);
    });
    if (writer.writeDocument(&package))
        return true;
    reason = writer.errorString().isEmpty() ? device.errorString() : writer.errorString();
    return false;
}

} // namespace

bool packageDocument(const Ptv::MVXData::Content::Package& package, const QString& resolvedFile,
                     const Ptv::Core::UrlAliases& aliases, std::shared_ptr<Ptv::Core::FilePathMgr> filePathMgr,
                     QByteArray& document, QString& reason)
{
    document.clear();
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    return writeDocument(buffer, package, resolvedFile, aliases, std::move(filePathMgr), reason);
}

bool writePackage(const Ptv::MVXData::Content::Package& package, const QString& filePath,
                  const Ptv::Core::UrlAliases& aliases, std::shared_ptr<Ptv::Core::FilePathMgr> filePathMgr,
                  const Ptv::Core::FileDoor::BeforePlacing& beforePlacing)
{
    // Where the file really goes, as the system walks the path: links
    // followed, the one at the file itself included, and ".." after a link
    // going up from where the link leads. Its folder is made there, and the
    // relative paths written are made from there, as the reader resolves
    // them.
    const QString resolvedFile = resolvedLocalFilePath(filePath);
    const QString folder = QFileInfo(resolvedFile).path();
    // Made from "/" through no link (the path is resolved): a link put on
    // its way since fails the write, never leads the folders made
    // elsewhere.
    if (!QDir(folder).isRoot()) {
        Ptv::Core::FileDoor::Folder held;
        Ptv::Core::FileDoor::MadeFolders created;
        QString reason;
        if (!ExportFolder::makeFolder(QDir(folder).absolutePath(), held, created, reason)) {
            Ptv::Core::Log::error(logCategory(), QStringLiteral("Fail to create directory %1: %2").arg(folder, reason));
            return false;
        }
    }

    // The new file is renamed over what stands at the path (or where its
    // link points): only a regular file may be replaced.
    if (!Ptv::Core::System::isSaveTarget(filePath)) {
        Ptv::Core::Log::error(logCategory(),
                              QStringLiteral("Fail to write file %1: it is not a regular file").arg(filePath));
        return false;
    }

    Ptv::Core::FileSaveDevice file(filePath);
    file.setBeforePlacing(beforePlacing);
    if (!file.open(QIODevice::WriteOnly)) {
        Ptv::Core::Log::error(logCategory(), QStringLiteral("Fail to open file %1").arg(filePath));
        // Why (a name past the system's limit, a read-only file).
        Ptv::Core::Log::error(logCategory(), file.errorString());
        return false;
    }

    // The target is replaced only by a completely written document, every
    // byte of it on disk.
    if (QString reason; !writeDocument(file, package, resolvedFile, aliases, std::move(filePathMgr), reason)) {
        file.cancelWriting();
        Ptv::Core::Log::error(logCategory(), QStringLiteral("Fail to write file %1: %2").arg(filePath, reason));
        return false;
    }
    if (!file.commit()) {
        Ptv::Core::Log::error(logCategory(),
                              QStringLiteral("Fail to write file %1: %2").arg(filePath, file.errorString()));
        return false;
    }
    return true;
}

} // namespace Ptv::MVXDataControl
