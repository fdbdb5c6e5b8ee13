#include "mvxdatacontrol/io/MVXARImporter.h"

#include <memory>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include "archive/MVXARArchive.h"
#include "archive/MVXASMDocumentReader.h"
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

void reportCompiledArchiveFailure(const QSharedPointer<Ptv::Core::Msg>& report, const QString& text)
{
    Ptv::Core::Log::warning(compiledArchiveCategory(), text);
    if (report)
        report->addChild(text, Ptv::Core::Msg::Error);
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
    if (!archive.open()) {
        reportCompiledArchiveFailure(report,
                                     QCoreApplication::translate("Zel::Core::MVXARImporter", "Unable to open file"));
        return nullptr;
    }
    const QFileInfo& file = archive.fileInfo();
    std::unique_ptr<Ptv::MVXData::Content::Package> package(Ptv::MVXData::Content::createPackage(
        file.exists() ? file.completeBaseName() : QString(), QString()));

    for (int i = 0; i < archive.getDocumentCount(); ++i) {
        const MVXARDocument& document = archive.getDocument(static_cast<unsigned int>(i));
        MVXARDocument::AssemblyList assemblies;
        QStringList failures;
        if (!document.readAssemblies(assemblies, &failures)) {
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
        if (document.readMetadataDict(metadata) && metadata) {
            MVXASMDocumentReader reader(nullptr, metadata, report);
            if (!reader.read(package.get()))
                return nullptr;
        }
    }
    archive.close();
    return package.release();
}

} // namespace Ptv::MVXDataControl
