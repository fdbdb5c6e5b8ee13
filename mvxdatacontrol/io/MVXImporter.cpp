#include "mvxdatacontrol/io/MVXImporter.h"

#include "core/FileDoorQt.h"
#include "core/PathNames.h"
#include "core/UrlUtils.h"

#include <exception>
#include <memory>

#include <QCoreApplication>
#include <QUrl>

#include "core/ComponentsTable.h"
#include "core/FileReadDevice.h"
#include "core/Log.h"
#include "core/Msg.h"
#include "data/DataFactory.h"
#include "data/XmlDataReader.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/ReaderVersion.h"

namespace Ptv::MVXDataControl {

QIODevice* createLocalFileDevice(const QUrl& url)
{
    if (url.scheme() != QLatin1String("file"))
        return nullptr;
    return new Ptv::Core::FileReadDevice(Ptv::Core::UrlUtils::localFile(url), MaxPackageFileBytes);
}

bool MVXImporter::supportsVersion(const Ptv::Core::Extensions::DataVersion*) const
{
    return true;
}

bool MVXImporter::acceptsUrl(const QUrl& url) const
{
    const QString text = url.toString();
    return text.endsWith(QLatin1String(".mvx"), Qt::CaseInsensitive)
        || text.endsWith(QLatin1String(".mvx.ptvautosave"), Qt::CaseSensitive);
}

QIODevice* MVXImporter::createDevice(const QUrl& url) const
{
    return createLocalFileDevice(url);
}

Ptv::Core::Extensions::DataVersion MVXImporter::version() const
{
    return currentDataVersion();
}

Ptv::MVXData::Content::Package* MVXImporter::importPackage(QIODevice* device,
                                                           const QSharedPointer<Ptv::Core::Msg>& report,
                                                           Ptv::Core::ProgressCB* progress) const
{
    auto package = std::make_unique<Ptv::MVXData::Content::Package>();
    // The package is marked initialised from the start, so that the reader
    // marks every object as it makes it: registering the package in the
    // (initialised) packages list then finds its whole tree initialised
    // already, instead of walking it once more.
    package->propagateInitializationFinishedToChildren();
    try {
        const auto factories = Ptv::Core::ComponentsTable::getComponents<Ptv::Data::DataFactory>();
        Ptv::Data::XmlDataReader reader(device, factories);
        if (reader.read(package.get(), progress) == 0)
            return package.release();
        QString text = QCoreApplication::translate("Zel::Core::MVXImporter", "Xml read error");
        // A read of the file that failed ends the document early: the
        // failure is the cause, not what the reader made of the end.
        const QString failed = Ptv::Core::FileDoorQt::readFailureOf(device);
        const QString error = failed.isEmpty() ? reader.errorString() : failed;
        if (!error.isEmpty())
            text += QStringLiteral(" :\n") + error;
        Ptv::Core::Log::warning(QStringLiteral("MVXDataControl/MVXImporter"), text);
        if (report)
            report->addChild(text, Ptv::Core::Msg::Error);
    } catch (const std::exception& exception) {
        if (report)
            report->addChild(Ptv::Core::PathNames::text(exception.what()), Ptv::Core::Msg::Error);
    } catch (...) {
        if (report)
            report->addChild(QCoreApplication::translate("Zel::Core", "Unknown exception"), Ptv::Core::Msg::Error);
    }
    return nullptr;
}

} // namespace Ptv::MVXDataControl
