/*
 * Builds a package from two files: the compiled assembly, which arrives as the caller's device,
 * and an XML description found by name beside it. Both are read whole and checked for length, the
 * description is parsed, and the pair is checked as one document before a package is created. Each
 * failure on the way ends the import through compiledAssemblyFailure, which reports it and
 * supplies the null result.
 */
#include "mvxdatacontrol/io/MVXASMImporter.h"

#include <memory>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QUrl>

#include "archive/MVXASMDocument.h"
#include "archive/MVXASMDocumentReader.h"
#include "core/FileDoorQt.h"
#include "core/FileReadDevice.h"
#include "core/DomTools.h"
#include "core/Msg.h"
#include "core/PathStatus.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/ReaderVersion.h"

namespace Ptv::MVXDataControl {

namespace {

/// Reports the translated error id with its placeholders filled; null.
template <typename... Args>
Ptv::MVXData::Content::Package* compiledAssemblyFailure(const QSharedPointer<Ptv::Core::Msg>& report,
                                                        const char* id, const Args&... arguments)
{
    if (report) {
        // When no translation is found, translate() returns the id itself, so its "%1" is still
        // there to be filled.
        QString text = QCoreApplication::translate("Zel::Core::MVXASMImporter", id);
        if constexpr (sizeof...(Args) > 0)
            text = text.arg(arguments...); // at once: a path holding "%2" stays as it is
        report->addChild(text, Ptv::Core::Msg::Error);
    }
    return nullptr;
}

} // namespace

bool MVXASMImporter::supportsVersion(const Ptv::Core::Extensions::DataVersion*) const
{
    return true;
}

bool MVXASMImporter::acceptsUrl(const QUrl& url) const
{
    return url.toString().endsWith(QLatin1String(".mvxasm"), Qt::CaseInsensitive);
}

QIODevice* MVXASMImporter::createDevice(const QUrl& url) const
{
    return createLocalFileDevice(url);
}

Ptv::Core::Extensions::DataVersion MVXASMImporter::version() const
{
    return currentDataVersion();
}

Ptv::MVXData::Content::Package* MVXASMImporter::importPackage(QIODevice* device,
                                                              const QSharedPointer<Ptv::Core::Msg>& report,
                                                              Ptv::Core::ProgressCB*) const
{
    // The description is located by the assembly's path, so a device with no file name behind it
    // cannot be imported.
    const QString fileName = Ptv::Core::FileDoorQt::fileNameOf(device);
    if (fileName.isEmpty())
        return compiledAssemblyFailure(report, "ERROR_WRONG_DEVICE_TYPE");
    const QFileInfo assemblyFile(fileName);
    const QString assemblyPath = assemblyFile.absoluteFilePath();
    // Seven is the length of ".mvxasm", whatever its case: "/a/part.mvxasm" becomes "/a/part.xml".
    // The path must end with that extension, as acceptsUrl demands of the URL.
    const QString descriptionPath = assemblyPath.chopped(7) + QStringLiteral(".xml");
    if (!Ptv::Core::PathStatus(descriptionPath).exists())
        return compiledAssemblyFailure(report, "ERROR_XML_FILE_NOT_FOUND_%1", descriptionPath);

    // The device stays with the caller, which closes it.
    // A short read is a failure.
    const qint64 expected = device->bytesAvailable();
    // Not const, so that the bytes can be moved into the document below instead of being copied.
    QByteArray assembly = device->readAll();
    if (assembly.isNull() || assembly.size() != expected)
        return compiledAssemblyFailure(report, "ERROR_INVALID_FILE_CONTENT_%1", assemblyPath);
    // Held to the same size limit as the device made by createDevice.
    Ptv::Core::FileReadDevice descriptionFile(descriptionPath, MaxPackageFileBytes);
    if (!descriptionFile.open(QIODevice::ReadOnly))
        return compiledAssemblyFailure(report, "ERROR_OPEN_FILE_FAILED_%1", descriptionPath);
    const QByteArray xml = descriptionFile.readAll();
    // Compared while the file is still open; the result is kept so that the file is closed on both
    // paths.
    const bool readFailed = xml.isNull() || xml.size() != descriptionFile.size();
    descriptionFile.close();
    if (readFailed)
        return compiledAssemblyFailure(report, "ERROR_INVALID_FILE_CONTENT_%1", descriptionPath);

    QDomDocument description;
    // Shared by the depth check and the parser. The depth check runs first, and the parser runs
    // only if it passes, so the position belongs to whichever refused the text.
    int line = -1;
    int column = -1;
    // Nested deeper than a DOM takes: refused where the bound is passed.
    if (!Ptv::Core::DomTools::nestsWithin(xml, Ptv::Core::DomTools::MaximumDomDepth, &line, &column)
        || !description.setContent(xml, nullptr, &line, &column)) {
        // A position that is not above zero is shown as -1. The numbers are passed as strings
        // because arg() with several arguments takes only strings.
        return compiledAssemblyFailure(report, "ERROR_XML_DOCUMENT_ERROR_%1_%2_%3", descriptionPath,
                                       QString::number(line > 0 ? line : -1), QString::number(column > 0 ? column : -1));
    }
    // Both sources are moved from here on; only the document may be used afterwards.
    auto document = std::make_shared<MVXASMDocument>(std::move(assembly), std::move(description));
    if (!checkAssemblyDescription(*document))
        return compiledAssemblyFailure(report, "ERROR_INVALID_MVXASM");

    // Owned here until the reader succeeds, so a failed read frees the package.
    std::unique_ptr<Ptv::MVXData::Content::Package> package(
        Ptv::MVXData::Content::createPackage(assemblyFile.baseName(), QString()));
    MVXASMDocumentReader reader(document, nullptr, report);
    if (!reader.read(package.get()))
        return nullptr;
    return package.release();
}

} // namespace Ptv::MVXDataControl
