/*
 * Turns a compiled archive into one package. The import opens the archive on the caller's device
 * and walks its documents in order: the graphs of a document's assemblies go into the package
 * first, then its metadata, if it has any. Both go through an MVXASMDocumentReader, which is given
 * either an assembly or a metadata dictionary. Two budgets of the archive limit the work, and they
 * are looked at after each read of a document, before the read's own result is judged.
 */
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

// Built on first use and kept for the life of the process, so the reference handed out stays
// valid.
const QString& compiledArchiveCategory()
{
    static const QString text = QStringLiteral("MVXDataControl/MVXARImporter");
    return text;
}

// The log gets the text as a warning whatever the type; the type only sets how the report shows
// it. Without a report the failure is still logged.
void reportCompiledArchiveFailure(const QSharedPointer<Ptv::Core::Msg>& report, const QString& text,
                                  Ptv::Core::Msg::Type type = Ptv::Core::Msg::Error)
{
    Ptv::Core::Log::warning(compiledArchiveCategory(), text);
    if (report)
        report->addChild(text, type);
}

// True (with the failure reported) when the reader ran out of unpack budget
// or the records read ran out of the budget of bytes they may hold.
bool compiledArchiveOverBudget(MVXARArchive& archive, const QSharedPointer<Ptv::Core::Msg>& report)
{
    const Ptv::Archive::SevenZipReader& reader = archive.reader();
    // The unpack budget is asked first, so when both budgets are used up the report names only
    // this one.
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

// The argument is never looked at, so a null version is accepted too.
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

// Returns a package the caller owns, or null on failure. Until the last line the package belongs
// to a unique_ptr, so an early return drops everything imported so far: the caller never gets half
// an archive. The progress callback is not used.
Ptv::MVXData::Content::Package* MVXARImporter::importPackage(QIODevice* device,
                                                             const QSharedPointer<Ptv::Core::Msg>& report,
                                                             Ptv::Core::ProgressCB*) const
{
    MVXARArchive archive(device);
    // The reader's own budget, in proportion to the archive, bounds what
    // the header unpacks (weighed before any of it is unpacked), then what
    // the folders unpack on top of it.
    if (!archive.open()) {
        // A used-up budget has already been reported with its limit; the general text is added
        // only when that was not the cause.
        if (!compiledArchiveOverBudget(archive, report))
            reportCompiledArchiveFailure(
                report, QCoreApplication::translate("Zel::Core::MVXARImporter", "Unable to open file"));
        return nullptr;
    }
    // Only the last suffix is cut from the name: "plant.v2.mvxar" gives a package called
    // "plant.v2". Without an existing file behind the archive the name stays null.
    const QFileInfo& file = archive.fileInfo();
    std::unique_ptr<Ptv::MVXData::Content::Package> package(Ptv::MVXData::Content::createPackage(
        file.exists() ? file.completeBaseName() : QString(), QString()));

    for (int i = 0; i < archive.getDocumentCount(); ++i) {
        const MVXARDocument& document = archive.getDocument(static_cast<unsigned int>(i));
        MVXARDocument::AssemblyList assemblies;
        QStringList failures;
        // The result is kept, not acted on at once: the budget check comes first, so that a read
        // cut short by a budget is reported as that and not as an unreadable assembly.
        const bool readAll = document.readAssemblies(assemblies, &failures);
        if (compiledArchiveOverBudget(archive, report))
            return nullptr;
        if (!readAll) {
            // A graph the archive holds but that cannot be read would vanish
            // from the package: the import fails instead.
            if (failures.isEmpty())
                failures.append(document.id());
            // The list holds at least one name here, the document's id if nothing else, so this
            // failure always leaves a message.
            for (const QString& name : std::as_const(failures)) {
                reportCompiledArchiveFailure(
                    report, QCoreApplication::translate("Zel::Core::MVXARImporter",
                                                        "Unable to read compiled assembly \"%1\"")
                                .arg(name));
            }
            return nullptr;
        }
        for (const auto& assembly : std::as_const(assemblies)) {
            // One reader for each assembly, all filling the same package; the null argument is the
            // metadata, which follows once all assemblies of the document are in.
            MVXASMDocumentReader reader(assembly.second, nullptr, report);
            if (!reader.read(package.get()))
                return nullptr;
        }
        MVXARDocument::MetadataDict metadata;
        const bool metadataRead = document.readMetadataDict(metadata);
        if (compiledArchiveOverBudget(archive, report))
            return nullptr;
        // Three outcomes: a failed read is a warning and the import goes on, a read that finds no
        // metadata passes silently, and metadata that was found must also go into the package or
        // the import fails. A used-up budget has ended the import before this point.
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
