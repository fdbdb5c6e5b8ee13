// Fuzz target of the archive readers: every input is a file a user could
// hand the tool. It is read as a 7z container (every entry listed, looked
// up by name and extracted), as a compiled archive imported into a package
// (assemblies, descriptions, metadata, source packages), as an LZMA blob of
// every layout and as an assembly description. Anything may be refused;
// nothing may crash, hang or allocate beyond the readers' limits, and what
// the readers answer must agree with itself. The checksums of a 7z input's
// start header and next header are set right before it is read (the reader
// is the program's own, checks included), so that changed headers reach the
// parser instead of stopping at the checksum.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>

#include "archive/Crc32.h"
#include "archive/LzmaBlob.h"
#include "archive/MVXARArchive.h"
#include "archive/MVXARDocument.h"
#include "archive/MVXASMDocument.h"
#include "archive/MVXASMDocumentReader.h"
#include "archive/SevenZipReader.h"
#include "core/DomTools.h"
#include "core/Msg.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Package.h"

namespace {

// What one folder of a container may unpack to here: enough for every
// seed, small enough that a run of inputs stays far below the RSS limit.
constexpr quint64 archiveFuzzMemoryLimit = quint64(32) << 20;
// Room given to the blob decoder that writes into the caller's buffer.
constexpr std::size_t archiveFuzzBlobCapacity = std::size_t(1) << 20;

struct ArchiveFuzzContext
{
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QTemporaryDir> folder;
    QString input;
    std::vector<unsigned char> blobBuffer;
};

ArchiveFuzzContext* archiveFuzzContext = nullptr;

void requireThat(bool condition)
{
    if (!condition)
        std::abort();
}

// The container alone: the answers of the reader must agree with each
// other (an entry found by its own name at an index no higher than its own,
// a read entry of exactly its listed size, nothing past the last index).
void readContainer(const QString& path)
{
    Ptv::Archive::SevenZipReader reader(path);
    reader.setMemoryLimit(archiveFuzzMemoryLimit);
    if (!reader.open())
        return;
    requireThat(reader.isOpen());
    requireThat(!reader.open());
    quint32 count = 0;
    requireThat(reader.getEntryCount(count));
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        requireThat(reader.getEntryName(i, name));
        quint32 found = 0;
        requireThat(reader.findEntry(name, found));
        requireThat(found <= i);
        quint64 size = 0;
        requireThat(reader.getEntrySize(i, size));
        QByteArray bytes("kept");
        if (reader.readEntry(i, bytes)) {
            requireThat(bytes.startsWith("kept"));
            requireThat(quint64(bytes.size()) == size + 4);
            if (reader.isDirectory(i))
                requireThat(size == 0);
        }
    }
    QString name;
    QByteArray bytes;
    quint64 size = 0;
    requireThat(!reader.getEntryName(count, name));
    requireThat(!reader.readEntry(count, bytes));
    requireThat(!reader.getEntrySize(count, size));
    requireThat(reader.close());
    requireThat(!reader.close());
}

// The compiled archive as the importer reads it, and the document
// operations the importer does not use.
void readCompiledArchive(const QString& path)
{
    Ptv::MVXDataControl::MVXARArchive archive(path);
    archive.reader().setMemoryLimit(archiveFuzzMemoryLimit);
    if (!archive.open())
        return;
    auto report = QSharedPointer<Ptv::Core::Msg>::create(QStringLiteral("report"), 0);
    std::unique_ptr<Ptv::MVXData::Content::Package> package(
        Ptv::MVXData::Content::createPackage(QStringLiteral("fuzz"), QString()));
    for (int i = 0; i < archive.getDocumentCount(); ++i) {
        const Ptv::MVXDataControl::MVXARDocument& document = archive.getDocument(static_cast<unsigned int>(i));
        Ptv::MVXDataControl::MVXARDocument::AssemblyList assemblies;
        QStringList failures;
        document.readAssemblies(assemblies, &failures);
        for (const auto& assembly : std::as_const(assemblies)) {
            requireThat(Ptv::MVXDataControl::checkAssemblyDescription(*assembly.second));
            Ptv::MVXDataControl::MVXASMDocumentReader reader(assembly.second, nullptr, report);
            reader.read(package.get());
        }
        Ptv::MVXDataControl::MVXARDocument::MetadataDict metadata;
        if (document.readMetadataDict(metadata) && metadata) {
            Ptv::MVXDataControl::MVXASMDocumentReader reader(nullptr, metadata, report);
            reader.read(package.get());
        }
        if (auto description = document.findDescription()) {
            std::unique_ptr<Ptv::MVXData::Content::Package> alone(
                Ptv::MVXData::Content::createPackage(QStringLiteral("description"), QString()));
            Ptv::MVXDataControl::MVXASMDocumentReader reader(description, nullptr, report);
            reader.read(alone.get());
        }
        QList<QPair<QString, QDomDocument>> packages;
        document.readSourcePackages(packages);
    }
    requireThat(archive.close());
}

// The whole input as an LZMA blob of each layout.
void readBlobs(const std::uint8_t* data, std::size_t size)
{
    using Ptv::Archive::LzmaBlob;
    for (const LzmaBlob::Kind kind : {LzmaBlob::Kind::WithSize32, LzmaBlob::Kind::WithSize64}) {
        std::string output;
        LzmaBlob::uncompressToString(kind, output, data, size);
    }
    std::vector<unsigned char>& buffer = archiveFuzzContext->blobBuffer;
    LzmaBlob::uncompress(LzmaBlob::Kind::WithProperties, buffer.data(), buffer.size(), nullptr, data, size);
    if (size >= LzmaBlob::PropertiesSize) {
        LzmaBlob::uncompress(LzmaBlob::Kind::Raw, buffer.data(), buffer.size(), data,
                             data + LzmaBlob::PropertiesSize, size - LzmaBlob::PropertiesSize);
    }
}

// The whole input as the XML description of an assembly.
void readDescription(const std::uint8_t* data, std::size_t size)
{
    QDomDocument description;
    if (!Ptv::Core::DomTools::setContentWithin(
            description, QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))))
        return;
    auto document = std::make_shared<Ptv::MVXDataControl::MVXASMDocument>(QByteArray(), description);
    auto report = QSharedPointer<Ptv::Core::Msg>::create(QStringLiteral("report"), 0);
    std::unique_ptr<Ptv::MVXData::Content::Package> package(
        Ptv::MVXData::Content::createPackage(QStringLiteral("fuzz"), QString()));
    Ptv::MVXDataControl::MVXASMDocumentReader reader(document, nullptr, report);
    reader.read(package.get());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    archiveFuzzContext = new ArchiveFuzzContext;
    archiveFuzzContext->application = std::make_unique<QCoreApplication>(*argc, *argv);
    archiveFuzzContext->folder = std::make_unique<QTemporaryDir>();
    archiveFuzzContext->input = archiveFuzzContext->folder->filePath(QStringLiteral("input.mvxar"));
    archiveFuzzContext->blobBuffer.resize(archiveFuzzBlobCapacity);
    return 0;
}

namespace {

// The input with the two checksums of its 7z signature header made right:
// that of the next header when the header lies within the input, then that
// of the signature header's own fields.
QByteArray withSevenZipChecksums(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static const unsigned char signature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
    if (size < 32 || !std::equal(signature, signature + 6, data))
        return bytes;
    auto* start = reinterpret_cast<unsigned char*>(bytes.data());
    const auto field = [start](int offset, int length) {
        std::uint64_t value = 0;
        for (int i = length - 1; i >= 0; --i)
            value = value << 8 | start[offset + i];
        return value;
    };
    const auto store = [start](int offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            start[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    const std::uint64_t nextOffset = field(12, 8);
    const std::uint64_t nextSize = field(20, 8);
    if (nextOffset <= size - 32 && nextSize <= size - 32 - nextOffset)
        store(28, Ptv::Archive::Crc32::of(start + 32 + nextOffset, nextSize));
    store(8, Ptv::Archive::Crc32::of(start + 12, 20));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile file(archiveFuzzContext->input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        const QByteArray bytes = withSevenZipChecksums(data, size);
        if (file.write(bytes) != bytes.size() || !file.flush())
            std::abort();
    }
    readContainer(archiveFuzzContext->input);
    readCompiledArchive(archiveFuzzContext->input);
    readBlobs(data, size);
    readDescription(data, size);
    return 0;
}
