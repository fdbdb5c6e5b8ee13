// Fuzz target of the package reader: every input is read as a package file
// through the whole reading pipeline. A package that reads is written back
// and must read again into the same tree; anything else must end in a
// report, never in a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "core/ComponentsTable.h"
#include "core/Msg.h"
#include "core/UrlAliases.h"
#include "data/XmlDataWriter.h"
#include "mdldata/MDLDataFactory.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"

namespace {

struct Context
{
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Ptv::MVXDataControl::PackageReader> reader;
    QString input;
    QString output;
};

Context* context = nullptr;

QByteArray serialise(const Ptv::MVXData::Content::Package& package)
{
    QByteArray bytes;
    Ptv::Data::XmlDataWriter writer(&bytes);
    writer.writeDocument(&package);
    return bytes;
}

Ptv::MVXData::Content::Package* read(const QString& path, const QSharedPointer<Ptv::Core::Msg>& report)
{
    return context->reader->read(QUrl::fromLocalFile(path), report, nullptr, {}, nullptr, nullptr,
                                 Ptv::MVXDataControl::PackageReader::NoBackup);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    context = new Context;
    context->application = std::make_unique<QCoreApplication>(*argc, *argv);
    // MDL graphs in package content are read as the program reads them.
    Ptv::Core::ComponentsTable::addComponent(new Zel::MDLData::MDLDataFactory());
    context->folder = std::make_unique<QTemporaryDir>();
    context->reader = std::make_unique<Ptv::MVXDataControl::PackageReader>();
    context->input = context->folder->filePath(QStringLiteral("input.mvx"));
    context->output = context->folder->filePath(QStringLiteral("output.mvx"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile file(context->input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    std::unique_ptr<Ptv::MVXData::Content::Package> package(read(context->input, report));
    if (!package) {
        // A refused file always says why.
        if (report->children().isEmpty())
            std::abort();
        return 0;
    }

    // What reads is written back and reads again into the same tree.
    if (!Ptv::MVXDataControl::writePackage(*package, context->output, Ptv::Core::UrlAliases()))
        return 0;
    auto second = QSharedPointer<Ptv::Core::Msg>::create();
    std::unique_ptr<Ptv::MVXData::Content::Package> back(read(context->output, second));
    if (!back || serialise(*back) != serialise(*package))
        std::abort();
    return 0;
}
