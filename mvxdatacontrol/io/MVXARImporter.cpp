#include "mvxdatacontrol/io/MVXARImporter.h"

#include <cstdint>
#include <memory>

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QUrl>

#include "archive/MVXARArchive.h"
#include "archive/MVXASMDocumentReader.h"
#include "archive/SevenZipReader.h"
#include "core/Log.h"
#include "core/Msg.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/ReaderVersion.h"

namespace Ptv::MVXDataControl {

namespace {

const QString& compiledArchiveCategory()
{
    static const QString text = QStringLiteral("MVXDataControl/MVXARImporter");
    return text;
}

void reportCompiledArchiveFailure(const QSharedPointer<Ptv::Core::Msg>& report, const QString& text,
                                  Ptv::Core::Msg::Type type = Ptv::Core::Msg::Error)
{
    Ptv::Core::Log::warning(compiledArchiveCategory(), text);
    if (report)
        report->addChild(text, type);
}

// A sound import unpacks every folder about once (the reader keeps those it
// has unpacked, within its memory limit); an archive laid out to make each
// document unpack the same folders again is stopped at this many times the
// bytes its folders may hold.
constexpr quint64 compiledArchiveUnpackFactor = 4;
// Room for small archives whose few entries are read twice.
constexpr quint64 compiledArchiveUnpackSlack = quint64(1) << 20;

quint64 compiledArchiveUnpackBudget(const Ptv::Archive::SevenZipReader& reader)
{
    const quint64 plausible = reader.plausibleUnpackSize();
    if (plausible > (UINT64_MAX - compiledArchiveUnpackSlack) / compiledArchiveUnpackFactor)
        return UINT64_MAX;
    return plausible * compiledArchiveUnpackFactor + compiledArchiveUnpackSlack;
}

// The table of contents of a compiled archive (its 7z header) lists a few
// entries per document, a hundred bytes or so each: an archive of a given
// size is not sound when its header unpacks to more than this many times
// that size, plus room for archives of many small entries. A few KiB of
// LZMA can declare, and deliver, a header of a GiB.
constexpr quint64 compiledArchiveHeaderFactor = 64;
constexpr quint64 compiledArchiveHeaderSlack = quint64(16) << 20;

// What the header of an archive of `size` bytes may unpack to: the budget
// in place before the archive is opened.
quint64 compiledArchiveHeaderBudget(qint64 size)
{
    const quint64 bytes = size > 0 ? quint64(size) : 0;
    if (bytes > (UINT64_MAX - compiledArchiveHeaderSlack) / compiledArchiveHeaderFactor)
        return UINT64_MAX;
    return bytes * compiledArchiveHeaderFactor + compiledArchiveHeaderSlack;
}

// True (with the failure reported) when the reader ran out of unpack budget
// or the records read ran out of the budget of bytes they may hold.
bool compiledArchiveOverBudget(MVXARArchive& archive, const QSharedPointer<Ptv::Core::Msg>& report)
{
    const Ptv::Archive::SevenZipReader& reader = archive.reader();
    if (reader.isUnpackBudgetExhausted()) {
        reportCompiledArchiveFailure(report, QCoreApplication::translate("Zel::Core::MVXARImporter",
                                                                         "Reading the archive would unpack more than "
                                                                         "%1 bytes")
                                                 .arg(reader.unpackBudget()));
        return true;
    }
    if (archive.isHoldBudgetExhausted()) {
        reportCompiledArchiveFailure(report, QCoreApplication::translate("Zel::Core::MVXARImporter",
                                                                         "Reading the archive would hold more than "
                                                                         "%1 bytes")
                                                 .arg(archive.holdBudget()));
        return true;
    }
    return false;
}

} // namespace

bool MVXARImporter::supportsVersion(const Ptv::Core::Extensions::DataVersion*) const
{
    return true;
}

bool MVXARImporter::acceptsUrl(const QUrl& url) const
{
    return url.toString().endsWith(QLatin1String(".mvxar"), Qt::CaseInsensitive);
}

QIODevice* MVXARImporter::createDevice(const QUrl& url) const
{
    return createLocalFileDevice(url);
}

Ptv::Core::Extensions::DataVersion MVXARImporter::version() const
{
    return currentDataVersion();
}

Ptv::MVXData::Content::Package* MVXARImporter::importPackage(QIODevice* device,
                                                             const QSharedPointer<Ptv::Core::Msg>& report,
                                                             Ptv::Core::ProgressCB*) const
{
    MVXARArchive archive(device);
    Ptv::Archive::SevenZipReader& container = archive.reader();
    // The header is unpacked while the archive opens: its budget is in
    // place before, and the header is weighed against it before any of it
    // is unpacked.
    container.setUnpackBudget(compiledArchiveHeaderBudget(device != nullptr ? device->size() : 0));
    if (!archive.open()) {
        if (!compiledArchiveOverBudget(archive, report))
            reportCompiledArchiveFailure(
                report, QCoreApplication::translate("Zel::Core::MVXARImporter", "Unable to open file"));
        return nullptr;
    }
    // Then the folders, on top of what the header took.
    const quint64 folders = compiledArchiveUnpackBudget(container);
    container.setUnpackBudget(folders > UINT64_MAX - container.unpackedBytes() ? UINT64_MAX
                                                                               : container.unpackedBytes() + folders);
    const QFileInfo& file = archive.fileInfo();
    std::unique_ptr<Ptv::MVXData::Content::Package> package(Ptv::MVXData::Content::createPackage(
        file.exists() ? file.completeBaseName() : QString(), QString()));

    for (int i = 0; i < archive.getDocumentCount(); ++i) {
        const MVXARDocument& document = archive.getDocument(static_cast<unsigned int>(i));
        MVXARDocument::AssemblyList assemblies;
        QStringList failures;
        const bool readAll = document.readAssemblies(assemblies, &failures);
        if (compiledArchiveOverBudget(archive, report))
            return nullptr;
        if (!readAll) {
            // A graph the archive holds but that cannot be read would vanish
            // from the package: the import fails instead.
            if (failures.isEmpty())
                failures.append(document.id());
            for (const QString& name : std::as_const(failures)) {
                reportCompiledArchiveFailure(
                    report, QCoreApplication::translate("Zel::Core::MVXARImporter",
                                                        "Unable to read compiled assembly \"%1\"")
                                .arg(name));
            }
            return nullptr;
        }
        for (const auto& assembly : std::as_const(assemblies)) {
            MVXASMDocumentReader reader(assembly.second, nullptr, report);
            if (!reader.read(package.get()))
                return nullptr;
        }
        MVXARDocument::MetadataDict metadata;
        const bool metadataRead = document.readMetadataDict(metadata);
        if (compiledArchiveOverBudget(archive, report))
            return nullptr;
        if (!metadataRead) {
            // The graphs are still imported, without this document's
            // metadata; the report says it was left out.
            reportCompiledArchiveFailure(report,
                                         QCoreApplication::translate("Zel::Core::MVXARImporter",
                                                                     "Unable to read metadata of document \"%1\"")
                                             .arg(document.id()),
                                         Ptv::Core::Msg::Warning);
        } else if (metadata) {
            MVXASMDocumentReader reader(nullptr, metadata, report);
            if (!reader.read(package.get()))
                return nullptr;
        }
    }
    archive.close();
    return package.release();
}

} // namespace Ptv::MVXDataControl
