#include "archive/LzmaBlob.h"
#include "archive/SevenZipReader.h"
#include "archive/SevenZipWriter.h"

#include "ArchiveTestTools.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <lzma.h>

using Ptv::Archive::LzmaBlob;
using Ptv::Archive::SevenZipReader;
using Ptv::Archive::SevenZipWriter;
using namespace ArchiveTestTools;

namespace {

// The files every writer packs: compressible and incompressible bytes, a
// file spanning several LZMA2 chunks, an empty file, an empty folder and a
// name outside ASCII.
QList<ReadEntry> sampleEntries()
{
    return {
        {QStringLiteral("pkg/a.mvx"), packageXml(200000), false},
        {QStringLiteral("pkg/deep/noise.bin"), noise(300000), false},
        {QStringLiteral("pkg/deep/large.mvx"), packageXml(3000000, 2), false},
        {QStringLiteral("pkg/empty.txt"), QByteArray(), false},
        {QStringLiteral("pkg/emptydir"), QByteArray(), true},
        {QStringLiteral("pkg/\u00fcn\u00ef c\u00f6de.txt"), QByteArray("accents"), false},
    };
}

QByteArray ourArchive(const QList<ReadEntry>& entries, int threshold)
{
    SevenZipWriter::SourceFiles files;
    for (const ReadEntry& entry : entries) {
        if (!entry.isDirectory) {
            files.push_back({entry.path, entry.bytes});
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(SevenZipWriter::writeDevice(threshold, buffer, files));
    return buffer.data();
}

// A device over bytes whose reads fail (-1) in a window of offsets, and
// that counts the bytes it delivers.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(QByteArray bytes, qint64 failAt, qint64 failEnd = std::numeric_limits<qint64>::max())
        : m_bytes(std::move(bytes)), m_failAt(failAt), m_failEnd(failEnd)
    {
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    qint64 delivered = 0;

protected:
    qint64 readData(char* data, qint64 length) override
    {
        const qint64 position = pos();
        if (position >= m_failAt && position < m_failEnd) {
            return -1;
        }
        const qint64 until = position < m_failAt ? m_failAt : qint64(m_bytes.size());
        const qint64 count = std::min({length, until - position, qint64(m_bytes.size()) - position});
        std::memcpy(data, m_bytes.constData() + position, static_cast<size_t>(count));
        delivered += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_failAt;
    qint64 m_failEnd;
};

// Every expected entry is found by name and reads back byte for byte;
// directories read as nothing.
void expectReadsBack(SevenZipReader& reader, const QList<ReadEntry>& expected, bool withDirectories)
{
    quint32 count = 0;
    ASSERT_TRUE(reader.getEntryCount(count));
    int listed = 0;
    for (const ReadEntry& entry : expected) {
        if (entry.isDirectory && !withDirectories) {
            continue;
        }
        ++listed;
        quint32 index = 0;
        ASSERT_TRUE(reader.findEntry(entry.path, index)) << entry.path.toStdString();
        QString name;
        ASSERT_TRUE(reader.getEntryName(index, name));
        EXPECT_EQ(name, entry.path);
        EXPECT_EQ(reader.isDirectory(index), entry.isDirectory) << entry.path.toStdString();
        QByteArray bytes;
        ASSERT_TRUE(reader.readEntry(index, bytes)) << entry.path.toStdString();
        EXPECT_TRUE(bytes == entry.bytes) << entry.path.toStdString() << ": " << bytes.size() << " bytes";
    }
    EXPECT_GE(static_cast<int>(count), listed); // 7-Zip also lists the folders above
}

// A plain header for one folder of one coder over one packed stream, with
// one entry per name; `sizes` splits the folder when it has several.
QByteArray oneFolderHeader(quint64 packSize, const QByteArray& coder, quint64 unpackSize,
                           const QList<quint64>& sizes, const QStringList& names, quint64 fileCount = 0,
                           const QByteArray& moreFileProperties = QByteArray())
{
    QByteArray header("\x01\x04\x06", 3);
    appendSevenZipNumber(header, 0);
    header += QByteArray("\x01\x09", 2);
    appendSevenZipNumber(header, packSize);
    header += QByteArray("\x00\x07\x0B\x01\x00\x01", 6) + coder + QByteArray("\x0C", 1);
    appendSevenZipNumber(header, unpackSize);
    header += QByteArray(1, '\0');
    if (sizes.size() > 1) {
        header += QByteArray("\x08\x0D", 2);
        appendSevenZipNumber(header, static_cast<quint64>(sizes.size()));
        header += QByteArray("\x09", 1);
        for (qsizetype i = 0; i + 1 < sizes.size(); ++i) {
            appendSevenZipNumber(header, sizes[i]);
        }
        header += QByteArray(1, '\0');
    }
    header += QByteArray(1, '\0');
    header += QByteArray("\x05", 1);
    appendSevenZipNumber(header, fileCount != 0 ? fileCount : static_cast<quint64>(names.size()));
    QByteArray utf16;
    for (const QString& name : names) {
        for (const QChar c : name) {
            utf16.append(static_cast<char>(c.unicode() & 0xFF));
            utf16.append(static_cast<char>(c.unicode() >> 8));
        }
        utf16.append(2, '\0');
    }
    header += QByteArray("\x11", 1);
    appendSevenZipNumber(header, static_cast<quint64>(utf16.size() + 1));
    header += QByteArray(1, '\0') + utf16 + moreFileProperties + QByteArray(2, '\0');
    return header;
}

QByteArray lzmaCoder(const unsigned char (&properties)[5])
{
    return QByteArray("\x23\x03\x01\x01\x05", 5) + QByteArray(reinterpret_cast<const char*>(properties), 5);
}

class SevenZipReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Writes the entries below the temporary folder (for 7-Zip to pack).
    void putFiles(const QList<ReadEntry>& entries)
    {
        for (const ReadEntry& entry : entries) {
            if (entry.isDirectory) {
                ASSERT_TRUE(QDir(m_dir.path()).mkpath(entry.path));
                continue;
            }
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QFileInfo(entry.path).path()));
            QFile file(path(entry.path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(entry.bytes);
        }
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SevenZipReaderTest, ReadsTheArchivesOfEveryWriter)
{
    const QList<ReadEntry> entries = sampleEntries();
    putFiles(entries);
    struct Case
    {
        QString name;
        QStringList sevenZipSwitches; // 7-Zip's own archive when not empty
        QString libarchiveCompression; // libarchive's when not empty
        int ourThreshold = -1;         // ours when not negative
    };
    const QList<Case> cases = {
        {QStringLiteral("ours, compressed"), {}, {}, 80},
        {QStringLiteral("ours, stored"), {}, {}, 0},
        {QStringLiteral("7z solid LZMA2"), {QStringLiteral("-mx5")}, {}},
        {QStringLiteral("7z LZMA, one folder per file"), {QStringLiteral("-m0=lzma"), QStringLiteral("-ms=off")}, {}},
        {QStringLiteral("7z stored, plain header"), {QStringLiteral("-m0=copy"), QStringLiteral("-mhc=off")}, {}},
        {QStringLiteral("7z LZMA2, fastest"), {QStringLiteral("-mx1")}, {}},
        {QStringLiteral("libarchive LZMA"), {}, QStringLiteral("lzma1")},
        {QStringLiteral("libarchive LZMA2"), {}, QStringLiteral("lzma2")},
        {QStringLiteral("libarchive stored"), {}, QStringLiteral("store")},
    };
    for (qsizetype caseIndex = 0; caseIndex < cases.size(); ++caseIndex) {
        const Case& c = cases[caseIndex];
        SCOPED_TRACE(c.name.toStdString());
        QByteArray archive;
        bool withDirectories = true;
        if (c.ourThreshold >= 0) {
            archive = ourArchive(entries, c.ourThreshold);
            withDirectories = false;
        } else if (!c.sevenZipSwitches.isEmpty()) {
            const QString target = path(QStringLiteral("7z-%1.7z").arg(caseIndex));
            const ToolRun run = runSevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), target,
                                                        QStringLiteral("pkg")}
                                                + c.sevenZipSwitches,
                                            m_dir.path());
            ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
            archive = readFile(target);
        } else {
            const QString target = path(QStringLiteral("la-%1.7z").arg(c.libarchiveCompression));
            QString error;
            ASSERT_TRUE(writeWithLibarchive(target, entries, c.libarchiveCompression, &error)) << error.toStdString();
            archive = readFile(target);
        }
        ASSERT_FALSE(archive.isEmpty());
        QBuffer device(&archive);
        SevenZipReader reader(&device);
        ASSERT_TRUE(reader.open());
        expectReadsBack(reader, entries, withDirectories);
        EXPECT_TRUE(reader.close());
    }
}

TEST_F(SevenZipReaderTest, EntriesAreAddressedByIndexAndName)
{
    const QList<ReadEntry> entries = {{QStringLiteral("x"), QByteArray("first"), false},
                                      {QStringLiteral("X"), QByteArray("upper"), false},
                                      {QStringLiteral("x"), QByteArray("second"), false},
                                      {QStringLiteral("none"), QByteArray(), false}};
    const QByteArray archive = ourArchive(entries, 80);
    QFile file(path(QStringLiteral("names.7z")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();

    SevenZipReader reader(path(QStringLiteral("names.7z")));
    quint32 count = 0;
    QByteArray bytes;
    quint32 index = 99;
    EXPECT_FALSE(reader.getEntryCount(count)); // not open yet
    EXPECT_FALSE(reader.readEntry(0, bytes));
    EXPECT_FALSE(reader.close());
    ASSERT_TRUE(reader.open());
    EXPECT_FALSE(reader.open()); // open twice
    ASSERT_TRUE(reader.getEntryCount(count));
    EXPECT_EQ(count, 4u);

    EXPECT_TRUE(reader.findEntry(QStringLiteral("x"), index));
    EXPECT_EQ(index, 0u); // the lowest of two equal names
    EXPECT_TRUE(reader.findEntry(QStringLiteral("X"), index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(reader.findEntry(QStringLiteral("NONE"), index));

    bytes = "kept:";
    ASSERT_TRUE(reader.readEntry(2, bytes));
    EXPECT_EQ(bytes, QByteArray("kept:second")); // appended
    ASSERT_TRUE(reader.readEntry(3, bytes));
    EXPECT_EQ(bytes, QByteArray("kept:second")); // an empty entry adds nothing
    QString name;
    EXPECT_FALSE(reader.getEntryName(count, name));
    EXPECT_FALSE(reader.readEntry(count, bytes));

    EXPECT_TRUE(reader.close());
    EXPECT_FALSE(reader.close());
    EXPECT_FALSE(reader.findEntry(QStringLiteral("x"), index));
    ASSERT_TRUE(reader.open()); // again after close
    bytes.clear();
    ASSERT_TRUE(reader.readEntry(1, bytes));
    EXPECT_EQ(bytes, QByteArray("upper"));
}

TEST_F(SevenZipReaderTest, DamagedOrTruncatedArchivesFail)
{
    const QList<ReadEntry> entries = {{QStringLiteral("a.xml"), packageXml(20000), false},
                                      {QStringLiteral("b.xml"), packageXml(20000, 1), false}};
    const QByteArray sound = ourArchive(entries, 80);
    auto opens = [](QByteArray bytes) {
        QBuffer device(&bytes);
        SevenZipReader reader(&device);
        return reader.open();
    };
    ASSERT_TRUE(opens(sound));
    EXPECT_FALSE(opens(QByteArray()));
    EXPECT_FALSE(opens(QByteArray("PK\x03\x04 not a 7z archive at all, just text")));
    for (const qsizetype length : {qsizetype(6), qsizetype(31), qsizetype(32), sound.size() / 2, sound.size() - 1}) {
        EXPECT_FALSE(opens(sound.left(length))) << "truncated to " << length;
    }
    QByteArray badStart = sound;
    badStart[9] = static_cast<char>(badStart[9] ^ 0x40); // start header CRC
    EXPECT_FALSE(opens(badStart));
    QByteArray badHeader = sound;
    badHeader[badHeader.size() - 3] = static_cast<char>(badHeader[badHeader.size() - 3] ^ 0x01);
    EXPECT_FALSE(opens(badHeader));

    // Damaged packed bytes: the table of contents reads, the entry does not.
    QByteArray badData = sound;
    badData[200] = static_cast<char>(badData[200] ^ 0x10);
    QBuffer device(&badData);
    SevenZipReader reader(&device);
    ASSERT_TRUE(reader.open());
    QByteArray bytes;
    EXPECT_FALSE(reader.readEntry(0, bytes));
    bytes.clear();
    EXPECT_TRUE(reader.readEntry(1, bytes)); // the other folder is sound
    EXPECT_EQ(bytes, entries[1].bytes);
}

TEST_F(SevenZipReaderTest, CraftedHeadersCannotMakeItAllocateOrReadBeyondTheArchive)
{
    // A real LZMA stream of 64 KiB of zeros.
    const QByteArray zeros(65536, '\0');
    std::string stream;
    LzmaBlob::StringSink sink(stream);
    unsigned char properties[5];
    ASSERT_TRUE(LzmaBlob::compressBuffer(LzmaBlob::Kind::Raw, sink, properties, zeros.constData(), zeros.size(),
                                         LzmaBlob::Options()));
    const QByteArray packed = QByteArray::fromStdString(stream);
    const QByteArray coder = lzmaCoder(properties);
    const QStringList one{QStringLiteral("z")};

    struct Case
    {
        const char* name;
        QByteArray archive;
        bool opens;
    };
    const QList<Case> cases = {
        {"sound", craftSevenZip(packed, oneFolderHeader(packed.size(), coder, 65536, {}, one)), true},
        {"a terabyte declared", craftSevenZip(packed, oneFolderHeader(packed.size(), coder, quint64(1) << 40, {}, one)),
         true},
        {"more declared than the stream holds",
         craftSevenZip(packed, oneFolderHeader(packed.size(), coder, 65536 * 4, {}, one)), true},
        {"a packed stream beyond the end",
         craftSevenZip(packed, oneFolderHeader(packed.size() + 100000, coder, 65536, {}, one)), false},
        {"entries larger than their folder",
         craftSevenZip(packed, oneFolderHeader(packed.size(), coder, 65536, {70000, 1}, {"a", "b"})), false},
        {"a huge file count", craftSevenZip(packed, oneFolderHeader(packed.size(), coder, 65536, {}, one, 1ull << 40)),
         false},
        {"an unsupported coder",
         craftSevenZip(packed, oneFolderHeader(packed.size(), QByteArray("\x03\x04\x01\x08", 4), 65536, {}, one)),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.archive;
        QBuffer device(&bytes);
        SevenZipReader reader(&device);
        ASSERT_EQ(reader.open(), c.opens);
        if (!c.opens) {
            continue;
        }
        QByteArray read;
        const bool sound = QByteArray(c.name) == "sound";
        EXPECT_EQ(reader.readEntry(0, read), sound);
        if (sound) {
            EXPECT_EQ(read, zeros);
        }
    }
}

TEST_F(SevenZipReaderTest, AnEntryHoldingBytesIsAFileWhateverItsAttributesSay)
{
    const QByteArray content = noise(4096, 7);
    std::string stream;
    LzmaBlob::StringSink sink(stream);
    unsigned char properties[5];
    ASSERT_TRUE(LzmaBlob::compressBuffer(LzmaBlob::Kind::Raw, sink, properties, content.constData(), content.size(),
                                         LzmaBlob::Options()));
    const QByteArray packed = QByteArray::fromStdString(stream);
    // Windows attributes, all defined, in the header: the directory bit
    // (0x10) beside the normal one.
    QByteArray attributes("\x15", 1);
    appendSevenZipNumber(attributes, 6);
    attributes += QByteArray("\x01\x00\x90\x00\x00\x00", 6);
    QByteArray bytes = craftSevenZip(
        packed, oneFolderHeader(packed.size(), lzmaCoder(properties), quint64(content.size()), {},
                                {QStringLiteral("data")}, 0, attributes));
    QBuffer device(&bytes);
    SevenZipReader reader(&device);
    ASSERT_TRUE(reader.open());
    EXPECT_FALSE(reader.isDirectory(0));
    quint64 size = 0;
    ASSERT_TRUE(reader.getEntrySize(0, size));
    EXPECT_EQ(size, quint64(content.size()));
    QByteArray read;
    ASSERT_TRUE(reader.readEntry(0, read));
    EXPECT_EQ(read, content);
}

TEST_F(SevenZipReaderTest, MemoryLimitBoundsWhatAFolderMayUnpackTo)
{
    const QList<ReadEntry> entries = {{QStringLiteral("zeros"), QByteArray(8 << 20, '\0'), false}};
    QByteArray archive = ourArchive(entries, 80);
    ASSERT_LT(archive.size(), 100000); // a small archive of a large entry
    QBuffer device(&archive);
    SevenZipReader reader(&device);
    reader.setMemoryLimit(1 << 20);
    ASSERT_TRUE(reader.open());
    const quint64 header = reader.unpackedBytes();
    QByteArray bytes;
    EXPECT_FALSE(reader.readEntry(0, bytes));
    EXPECT_TRUE(bytes.isEmpty());
    // Refused by the size it declares, before any of it is unpacked.
    EXPECT_EQ(reader.unpackedBytes(), header);
    reader.close();
    // A head within the limit is still read.
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(reader.readEntryHead(0, 1000, bytes));
    EXPECT_EQ(bytes, entries[0].bytes.left(1000));
    EXPECT_LE(reader.unpackedBytes(), quint64(1) << 20);
    bytes.clear();
    reader.close();
    reader.setMemoryLimit(SevenZipReader::DefaultMemoryLimit);
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(reader.readEntry(0, bytes));
    EXPECT_EQ(bytes, entries[0].bytes);
}

TEST_F(SevenZipReaderTest, AReadThatFailsIsChargedWhatItUnpacked)
{
    // An LZMA stream of 4 MiB of zeros in a folder that declares a little
    // more: the first read unpacks the 4 MiB, then fails at the stream's
    // end, and is charged them. The decoder's fault is final: the later
    // reads are refused at once, without unpacking the folder again.
    const QByteArray zeros(4 << 20, '\0');
    std::string stream;
    LzmaBlob::StringSink sink(stream);
    unsigned char properties[5];
    ASSERT_TRUE(LzmaBlob::compressBuffer(LzmaBlob::Kind::Raw, sink, properties, zeros.constData(), zeros.size(),
                                         LzmaBlob::Options()));
    const QByteArray packed = QByteArray::fromStdString(stream);
    QByteArray archive = craftSevenZip(
        packed, oneFolderHeader(packed.size(), lzmaCoder(properties), quint64(zeros.size()) + 1000, {},
                                {QStringLiteral("z")}));
    QBuffer device(&archive);
    SevenZipReader reader(&device);
    const quint64 budget = quint64(10) << 20;
    reader.setUnpackBudget(budget);
    ASSERT_TRUE(reader.open());
    int refusedForBudget = 0;
    for (int i = 0; i < 10; ++i) {
        QByteArray bytes;
        EXPECT_FALSE(reader.readEntry(0, bytes));
        EXPECT_TRUE(bytes.isEmpty());
        refusedForBudget += reader.isUnpackBudgetExhausted() ? 1 : 0;
    }
    EXPECT_EQ(refusedForBudget, 0);
    EXPECT_GE(reader.unpackedBytes(), quint64(zeros.size()));
    EXPECT_LT(reader.unpackedBytes(), 2 * quint64(zeros.size()));

    // With a budget below the stream, the read is refused before it unpacks.
    QBuffer again(&archive);
    SevenZipReader small(&again);
    small.setUnpackBudget(quint64(1) << 20);
    ASSERT_TRUE(small.open());
    QByteArray bytes;
    EXPECT_FALSE(small.readEntry(0, bytes));
    EXPECT_TRUE(small.isUnpackBudgetExhausted());
    EXPECT_EQ(small.unpackedBytes(), 0u);
    EXPECT_LE(reader.unpackedBytes(), budget);
}

TEST_F(SevenZipReaderTest, DeviceFailuresAreFailuresAndTheCallersDeviceStaysOpen)
{
    // The first entry does not compress: it is stored from offset 32 on.
    QList<ReadEntry> entries = {{QStringLiteral("f0"), noise(30000), false}};
    for (int i = 1; i < 3; ++i) {
        entries.append({QStringLiteral("f%1").arg(i), packageXml(30000, i), false});
    }
    const QByteArray archive = ourArchive(entries, 80);

    // Reads failing in the header: no table of contents; failing in the
    // packed bytes of the last entry: that entry alone fails.
    for (const qint64 failAt : {qint64(0), qint64(20), archive.size() - 10}) {
        FailingDevice device(archive, failAt);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        SevenZipReader reader(&device);
        EXPECT_FALSE(reader.open()) << failAt;
        EXPECT_TRUE(device.isOpen()); // the caller's device is left open
    }
    FailingDevice device(archive, 32 + 2000, 32 + 2100);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    {
        SevenZipReader reader(&device);
        ASSERT_TRUE(reader.open());
        QByteArray bytes;
        EXPECT_FALSE(reader.readEntry(0, bytes));
        EXPECT_TRUE(reader.close());
    }
    EXPECT_TRUE(device.isOpen());

    // A device given closed is opened and closed by the reader; an archive
    // may start further on in the device.
    QByteArray prefixed = QByteArray("prefix:") + archive;
    QBuffer buffer(&prefixed);
    {
        SevenZipReader reader(&buffer);
        EXPECT_FALSE(reader.open()); // not at the archive's start
        EXPECT_FALSE(buffer.isOpen());
    }
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(buffer.seek(7));
    SevenZipReader reader(&buffer);
    ASSERT_TRUE(reader.open());
    expectReadsBack(reader, entries, false);
}

TEST_F(SevenZipReaderTest, ASolidFolderIsUnpackedOnceWhateverTheReadingOrder)
{
    QList<ReadEntry> entries;
    for (int i = 0; i < 200; ++i) {
        entries.append({QStringLiteral("pkg/f%1.mvx").arg(i, 3, 10, QLatin1Char('0')), packageXml(5000 + 37 * i, i),
                        false});
    }
    putFiles(entries);
    const QString target = path(QStringLiteral("solid.7z"));
    const ToolRun run =
        runSevenZip({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-ms=on"), target, QStringLiteral("pkg")},
                    m_dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QByteArray archive = readFile(target);

    for (const bool reverse : {false, true}) {
        FailingDevice device(archive, archive.size());
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        SevenZipReader reader(&device);
        ASSERT_TRUE(reader.open());
        quint32 count = 0;
        ASSERT_TRUE(reader.getEntryCount(count));
        ASSERT_EQ(count, 201u); // and the folder pkg
        for (quint32 k = 0; k < count; ++k) {
            QByteArray bytes;
            ASSERT_TRUE(reader.readEntry(reverse ? count - 1 - k : k, bytes));
        }
        // Every packed byte came from the device once (the device's own
        // buffer reads a little ahead).
        EXPECT_LT(device.delivered, archive.size() + 65536) << (reverse ? "reverse" : "forward");
    }
}

namespace {

// Bytes rich in what the branch converters and the delta filter act on:
// call and jump opcodes of every architecture the 7z filters know, with
// operands that reach nearby code, mixed with noise.
QByteArray codeLike(qsizetype size, std::uint32_t seed)
{
    static const unsigned char common[] = {0x00, 0xFF, 0xE8, 0xE9, 0xEB, 0x48, 0x49, 0x4B, 0x40, 0x7F,
                                           0xC0, 0xF0, 0xF7, 0xF8, 0xFF, 0x05, 0x10, 0x11, 0x16, 0x1C};
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned pick = (seed >> 16) & 0x7FFF;
        bytes[i] = static_cast<char>(pick % 3 == 0 ? (pick >> 2) & 0xFF : common[(pick >> 2) % sizeof common]);
    }
    return bytes;
}

} // namespace

TEST_F(SevenZipReaderTest, FoldersBehindTheFiltersOfTheLzmaSdkReadBack)
{
    // One solid folder per archive: entries of odd sizes (some shorter than
    // an IA-64 bundle) read in order, so that the filters are asked for
    // bytes a little at a time, and in reverse.
    const QList<ReadEntry> entries = {
        {QStringLiteral("code/a.bin"), codeLike(100003, 1), false},
        {QStringLiteral("code/b.bin"), codeLike(7, 2), false},
        {QStringLiteral("code/c.bin"), codeLike(65537, 3), false},
        {QStringLiteral("code/d.bin"), codeLike(1, 4), false},
        {QStringLiteral("code/e.bin"), codeLike(300001, 5), false},
    };
    putFiles(entries);
    const QStringList filters = {QStringLiteral("BCJ"), QStringLiteral("ARM"),   QStringLiteral("ARMT"),
                                 QStringLiteral("PPC"), QStringLiteral("SPARC"), QStringLiteral("IA64"),
                                 QStringLiteral("Delta:4"), QStringLiteral("Delta:1")};
    const QList<QStringList> bases = {{}, {QStringLiteral("-m0=lzma")}};
    int made = 0;
    for (const QStringList& base : bases) {
        for (const QString& filter : filters) {
            SCOPED_TRACE((filter + QLatin1Char(' ') + base.join(QLatin1Char(' '))).toStdString());
            const QString target = path(QStringLiteral("filtered-%1.7z").arg(made++));
            const ToolRun run = runSevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"),
                                                        QStringLiteral("-mf=") + filter, QStringLiteral("-mhc=off"),
                                                        target, QStringLiteral("code")}
                                                + base,
                                            m_dir.path());
            ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
            const QByteArray archive = readFile(target);
            QList<ListedEntry> listed;
            QString error;
            ASSERT_TRUE(listWithSevenZip(target, listed, &error)) << error.toStdString();
            const auto file = std::find_if(listed.begin(), listed.end(),
                                           [](const ListedEntry& e) { return !e.method.isEmpty(); });
            ASSERT_NE(file, listed.end());
            EXPECT_TRUE(file->method.contains(filter.section(QLatin1Char(':'), 0, 0))) << file->method.toStdString();
            for (const bool reverse : {false, true}) {
                expectEntriesReadBack(archive, entries, reverse);
            }
        }
    }

    // A filter the decoder does not know (ARM64) fails to read, cleanly.
    const QString target = path(QStringLiteral("arm64.7z"));
    ASSERT_EQ(runSevenZip({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mf=ARM64"), target,
                           QStringLiteral("code")},
                          m_dir.path())
                  .exitCode,
              0);
    QByteArray bytes = readFile(target);
    QBuffer device(&bytes);
    SevenZipReader reader(&device);
    ASSERT_TRUE(reader.open());
    quint32 index = 0;
    ASSERT_TRUE(reader.findEntry(entries.front().path, index));
    QByteArray read;
    EXPECT_FALSE(reader.readEntry(index, read));
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(SevenZipReaderTest, ACutSolidFolderYieldsEveryEntryBeforeTheCutInAnyOrder)
{
    // One solid folder of 40 entries whose packed stream is cut at two
    // thirds (the header says so, and follows the cut): the entries
    // unpacked before the cut read, whether the reader met the cut first
    // (a read of the last entry) or last.
    QList<ReadEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.append({QStringLiteral("pkg/f%1.mvx").arg(i, 2, 10, QLatin1Char('0')), packageXml(4000 + 97 * i, i), false});
    putFiles(entries);
    const QString target = path(QStringLiteral("solid.7z"));
    const ToolRun run = runSevenZip({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-ms=on"),
                                     QStringLiteral("-mhc=off"), QStringLiteral("-m0=lzma"), target,
                                     QStringLiteral("pkg")},
                                    m_dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QByteArray sound = readFile(target);
    ASSERT_GT(sound.size(), 32);
    quint64 headerOffset = 0, headerSize = 0;
    for (int i = 7; i >= 0; --i) {
        headerOffset = headerOffset << 8 | static_cast<unsigned char>(sound.at(12 + i));
        headerSize = headerSize << 8 | static_cast<unsigned char>(sound.at(20 + i));
    }
    const QByteArray packed = sound.mid(32, static_cast<qsizetype>(headerOffset));
    const QByteArray header = sound.mid(32 + static_cast<qsizetype>(headerOffset), static_cast<qsizetype>(headerSize));
    // A plain header whose streams start with one packed stream at the
    // pack position 0: its size, a 7z number, follows. It is made the cut
    // stream's.
    const QByteArray streams = QByteArray::fromHex("010406000109");
    ASSERT_TRUE(header.startsWith(streams));
    const auto first = static_cast<unsigned char>(header.at(streams.size()));
    int extra = 0;
    while (extra < 8 && (first & (0x80 >> extra)) != 0)
        ++extra;
    const qsizetype cutSize = packed.size() * 2 / 3;
    QByteArray cutHeader = streams;
    appendSevenZipNumber(cutHeader, static_cast<quint64>(cutSize));
    cutHeader += header.mid(streams.size() + 1 + extra);
    const QByteArray cut = craftSevenZip(packed.left(cutSize), cutHeader);

    // The entries by index, in the order given; whether each read and
    // what it read.
    const auto readAll = [&cut](const std::vector<quint32>& order, std::map<quint32, QByteArray>& read) {
        QBuffer device;
        device.setData(cut);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        SevenZipReader reader(&device);
        ASSERT_TRUE(reader.open());
        for (const quint32 index : order) {
            QByteArray bytes;
            if (reader.readEntry(index, bytes))
                read[index] = bytes;
        }
    };
    quint32 count = 0;
    {
        QBuffer device;
        device.setData(cut);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        SevenZipReader reader(&device);
        ASSERT_TRUE(reader.open());
        ASSERT_TRUE(reader.getEntryCount(count));
    }
    std::vector<quint32> forward(count);
    for (quint32 k = 0; k < count; ++k)
        forward[k] = k;
    std::map<quint32, QByteArray> inOrder;
    readAll(forward, inOrder);
    // Some entries lie before the cut, some behind it.
    ASSERT_GT(inOrder.size(), 10u);
    ASSERT_LT(inOrder.size(), std::size_t(count));

    std::vector<quint32> reverse(forward.rbegin(), forward.rend());
    std::vector<quint32> lastFirst{count - 1};
    lastFirst.insert(lastFirst.end(), forward.begin(), forward.end());
    std::vector<quint32> spread;
    for (quint32 k = 0; k < count; ++k)
        spread.push_back((k * 17) % count);
    for (const auto& order : {reverse, lastFirst, spread}) {
        std::map<quint32, QByteArray> read;
        readAll(order, read);
        EXPECT_EQ(read, inOrder) << "first read: " << order.front();
    }
}

namespace {

// The packed stream and the plain header of a 7-Zip archive of one folder
// over one packed stream, and an archive made of them again with the
// packed stream replaced (the header then tells its new size).
struct OneStreamArchive
{
    QByteArray packed;
    QByteArray header;

    static bool split(const QByteArray& archive, OneStreamArchive& parts)
    {
        if (archive.size() < 32)
            return false;
        quint64 headerOffset = 0, headerSize = 0;
        for (int i = 7; i >= 0; --i) {
            headerOffset = headerOffset << 8 | static_cast<unsigned char>(archive.at(12 + i));
            headerSize = headerSize << 8 | static_cast<unsigned char>(archive.at(20 + i));
        }
        parts.packed = archive.mid(32, static_cast<qsizetype>(headerOffset));
        parts.header = archive.mid(32 + static_cast<qsizetype>(headerOffset), static_cast<qsizetype>(headerSize));
        // A plain header whose streams start with one packed stream at the
        // pack position 0; its size, a 7z number, follows.
        return parts.header.startsWith(streamsStart());
    }

    static QByteArray streamsStart() { return QByteArray::fromHex("010406000109"); }

    QByteArray with(const QByteArray& otherPacked) const
    {
        const QByteArray streams = streamsStart();
        const auto first = static_cast<unsigned char>(header.at(streams.size()));
        int extra = 0;
        while (extra < 8 && (first & (0x80 >> extra)) != 0)
            ++extra;
        QByteArray otherHeader = streams;
        appendSevenZipNumber(otherHeader, static_cast<quint64>(otherPacked.size()));
        otherHeader += header.mid(streams.size() + 1 + extra);
        return craftSevenZip(otherPacked, otherHeader);
    }
};

// The bytes liblzma, an LZMA decoder of its own, unpacks from a raw
// stream before it stops (at the end of its input or at a fault).
QByteArray unpackWithLiblzma(const QByteArray& packed, bool lzma2, bool x86)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1u << 24;
    lzma_filter filters[3];
    int n = 0;
    if (x86)
        filters[n++] = {LZMA_FILTER_X86, nullptr};
    filters[n++] = {lzma2 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1, &options};
    filters[n] = {LZMA_VLI_UNKNOWN, nullptr};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
        return QByteArray();
    QByteArray out;
    char buffer[4096];
    stream.next_in = reinterpret_cast<const uint8_t*>(packed.constData());
    stream.avail_in = static_cast<size_t>(packed.size());
    for (;;) {
        stream.next_out = reinterpret_cast<uint8_t*>(buffer);
        stream.avail_out = sizeof buffer;
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
        if (result != LZMA_OK || (stream.avail_in == 0 && stream.avail_out != 0))
            break;
    }
    lzma_end(&stream);
    return out;
}

} // namespace

TEST_F(SevenZipReaderTest, EntriesBeforeTheDamageOfASolidFolderReadInEveryOrder)
{
    // One solid folder of 40 entries, damaged in its packed stream: cut at
    // several places, or one byte changed. Whatever the order the entries
    // are asked for, those whose bytes all come out before the damage (as
    // liblzma unpacks the same bytes) read, and none else.
    QList<ReadEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.append({QStringLiteral("pkg/f%1.mvx").arg(i, 2, 10, QLatin1Char('0')), packageXml(3000 + 211 * i, i), false});
    putFiles(entries);
    struct Coder
    {
        const char* name;
        QStringList switches;
        bool lzma2;
        bool x86;
    };
    const std::vector<Coder> coders = {
        {"LZMA", {QStringLiteral("-m0=lzma:d=1m")}, false, false},
        {"LZMA2", {QStringLiteral("-m0=lzma2:d=1m")}, true, false},
        {"LZMA2 behind x86", {QStringLiteral("-m0=bcj"), QStringLiteral("-m1=lzma2:d=1m")}, true, true},
    };
    for (std::size_t c = 0; c < coders.size(); ++c) {
        const Coder& coder = coders[c];
        SCOPED_TRACE(coder.name);
        const QString target = path(QStringLiteral("damaged-%1.7z").arg(c));
        const ToolRun run = runSevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-ms=on"),
                                                    QStringLiteral("-mhc=off"), target, QStringLiteral("pkg")}
                                            + coder.switches,
                                        m_dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        OneStreamArchive parts;
        ASSERT_TRUE(OneStreamArchive::split(readFile(target), parts));

        // The entries as the archive lists them, where each lies in the
        // folder, and the folder's bytes.
        std::map<quint32, QByteArray> sound;
        std::vector<std::pair<quint64, quint64>> places; // start, end
        QByteArray folder;
        {
            QByteArray archive = parts.with(parts.packed);
            QBuffer device(&archive);
            SevenZipReader reader(&device);
            ASSERT_TRUE(reader.open());
            quint32 count = 0;
            ASSERT_TRUE(reader.getEntryCount(count));
            places.resize(count);
            for (quint32 k = 0; k < count; ++k) {
                if (reader.isDirectory(k))
                    continue;
                QByteArray bytes;
                ASSERT_TRUE(reader.readEntry(k, bytes));
                places[k] = std::make_pair(quint64(folder.size()), quint64(folder.size() + bytes.size()));
                folder += bytes;
                sound[k] = bytes;
            }
        }
        ASSERT_EQ(sound.size(), std::size_t(entries.size()));
        ASSERT_EQ(unpackWithLiblzma(parts.packed, coder.lzma2, coder.x86), folder);

        const qsizetype size = parts.packed.size();
        struct Damage
        {
            std::string name;
            QByteArray packed;
        };
        std::vector<Damage> damages;
        for (const qsizetype cut : {qsizetype(7), size / 5, size / 2, size * 4 / 5, size - 1})
            damages.push_back({"cut at " + std::to_string(cut), parts.packed.left(cut)});
        for (const qsizetype at : {size / 3, size * 2 / 3}) {
            QByteArray flipped = parts.packed;
            flipped[at] = static_cast<char>(flipped.at(at) ^ 0x5A);
            damages.push_back({"byte changed at " + std::to_string(at), flipped});
        }
        for (const Damage& damage : damages) {
            SCOPED_TRACE(damage.name);
            // The folder's bytes before the damage: those liblzma unpacks
            // alike.
            const QByteArray unpacked = unpackWithLiblzma(damage.packed, coder.lzma2, coder.x86);
            quint64 good = 0;
            while (good < quint64(unpacked.size()) && good < quint64(folder.size()) && unpacked[good] == folder[good])
                ++good;
            // Behind the x86 converter either decoder may hold back the
            // last few bytes it unpacked: an entry ending there may go
            // either way.
            const quint64 margin = coder.x86 ? 32 : 0;
            std::map<quint32, QByteArray> expected;
            std::vector<quint32> either;
            for (const auto& [index, bytes] : sound) {
                if (places[index].second + margin <= good)
                    expected[index] = bytes;
                else if (places[index].second <= good + margin)
                    either.push_back(index);
            }
            const QByteArray archive = parts.with(damage.packed);
            std::vector<quint32> inOrder;
            for (const auto& [index, bytes] : sound)
                inOrder.push_back(index);
            std::vector<quint32> reverse(inOrder.rbegin(), inOrder.rend());
            std::vector<quint32> shuffled = inOrder;
            std::mt19937 random(static_cast<std::mt19937::result_type>(c * 131 + damages.size()));
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            const std::vector<std::pair<const char*, std::vector<quint32>>> orders = {
                {"in order", inOrder}, {"in reverse", reverse}, {"shuffled", shuffled}};
            for (const auto& [orderName, order] : orders) {
                SCOPED_TRACE(orderName);
                QByteArray bytes = archive;
                QBuffer device(&bytes);
                SevenZipReader reader(&device);
                ASSERT_TRUE(reader.open());
                std::map<quint32, QByteArray> read;
                for (const quint32 index : order) {
                    QByteArray entry;
                    if (reader.readEntry(index, entry)
                        && std::find(either.begin(), either.end(), index) == either.end())
                        read[index] = entry;
                }
                EXPECT_EQ(read.size(), expected.size());
                EXPECT_TRUE(read == expected);
            }
        }
    }
}

TEST_F(SevenZipReaderTest, ADamagedBcj2FolderGivesTheSameEntriesInEveryOrder)
{
    // A solid BCJ2 folder over four LZMA streams, a byte changed at places
    // across its packed streams: where its decoding stops depends on the
    // data, not on how far each read asked, so the same entries read
    // whatever the order, and each reads as it was packed.
    QList<ReadEntry> entries;
    for (int i = 0; i < 50; ++i) {
        QByteArray bytes = i % 11 == 5 ? noise(3000 + i, std::uint32_t(i)) : packageXml(500 + 137 * i, i);
        if (i % 7 == 3)
            bytes.clear();
        entries.append({QStringLiteral("pkg/f%1.mvx").arg(i, 2, 10, QLatin1Char('0')), bytes, false});
    }
    putFiles(entries);
    const QString target = path(QStringLiteral("bcj2.7z"));
    const ToolRun run = runSevenZip(
        {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-ms=on"), QStringLiteral("-mhc=off"),
         QStringLiteral("-m0=BCJ2"), QStringLiteral("-m1=LZMA:d=1m"), QStringLiteral("-m2=LZMA:d=64k"),
         QStringLiteral("-m3=LZMA:d=64k"), QStringLiteral("-mb0:1"), QStringLiteral("-mb0s1:2"),
         QStringLiteral("-mb0s2:3"), target, QStringLiteral("pkg")},
        m_dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QByteArray archive = readFile(target);
    ASSERT_GT(archive.size(), 32);
    quint64 packedEnd = 32;
    for (int i = 7; i >= 0; --i)
        packedEnd += quint64(static_cast<unsigned char>(archive.at(12 + i))) << (8 * i);

    const auto readAll = [](QByteArray bytes, const std::vector<quint32>& order, std::map<quint32, QByteArray>& read) {
        QBuffer device(&bytes);
        SevenZipReader reader(&device);
        ASSERT_TRUE(reader.open());
        for (const quint32 index : order) {
            QByteArray entry;
            if (reader.readEntry(index, entry) && !reader.isDirectory(index))
                read[index] = entry;
        }
    };
    std::vector<quint32> inOrder;
    {
        QByteArray bytes = archive;
        QBuffer device(&bytes);
        SevenZipReader reader(&device);
        ASSERT_TRUE(reader.open());
        quint32 count = 0;
        ASSERT_TRUE(reader.getEntryCount(count));
        for (quint32 k = 0; k < count; ++k) {
            if (!reader.isDirectory(k))
                inOrder.push_back(k);
        }
    }
    std::map<quint32, QByteArray> sound;
    readAll(archive, inOrder, sound);
    ASSERT_EQ(sound.size(), inOrder.size());

    std::mt19937 random(20);
    for (int damage = 0; damage < 24; ++damage) {
        const quint64 at = 32 + random() % (packedEnd - 32);
        QByteArray damaged = archive;
        damaged[qsizetype(at)] = static_cast<char>(damaged.at(qsizetype(at)) ^ (1 + random() % 255));
        SCOPED_TRACE("byte changed at " + std::to_string(at));
        std::map<quint32, QByteArray> first;
        readAll(damaged, inOrder, first);
        for (const auto& [index, bytes] : first)
            EXPECT_TRUE(bytes == sound[index]) << "entry " << index;
        for (int o = 0; o < 6; ++o) {
            std::vector<quint32> order = inOrder;
            if (o == 0)
                std::reverse(order.begin(), order.end());
            else
                std::shuffle(order.begin(), order.end(), random);
            std::map<quint32, QByteArray> read;
            readAll(damaged, order, read);
            EXPECT_TRUE(read == first) << "order " << o << ": " << read.size() << " entries, in order "
                                       << first.size();
        }
    }
}

TEST_F(SevenZipReaderTest, ACutFolderGivesItsMemoryBackOnceItsSoundEntriesAreTaken)
{
    // A solid folder cut short: once every entry before the cut has been
    // read, whatever the order, the folder's bytes are not kept any longer
    // (a later read unpacks it again), as when a sound folder's entries
    // have all been read.
    QList<ReadEntry> entries;
    for (int i = 0; i < 8; ++i)
        entries.append({QStringLiteral("pkg/f%1.mvx").arg(i), packageXml(40000 + 1000 * i, i), false});
    putFiles(entries);
    const QString target = path(QStringLiteral("cut.7z"));
    const ToolRun run = runSevenZip({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-ms=on"),
                                     QStringLiteral("-mhc=off"), QStringLiteral("-m0=lzma:d=1m"), target,
                                     QStringLiteral("pkg")},
                                    m_dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    OneStreamArchive parts;
    ASSERT_TRUE(OneStreamArchive::split(readFile(target), parts));
    const QByteArray archive = parts.with(parts.packed.left(parts.packed.size() * 6 / 10));

    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "in reverse" : "in order");
        QByteArray bytes = archive;
        QBuffer device(&bytes);
        SevenZipReader reader(&device);
        ASSERT_TRUE(reader.open());
        quint32 count = 0;
        ASSERT_TRUE(reader.getEntryCount(count));
        std::vector<quint32> read;
        for (quint32 k = 0; k < count; ++k) {
            const quint32 index = reverse ? count - 1 - k : k;
            QByteArray entry;
            if (!reader.isDirectory(index) && reader.readEntry(index, entry))
                read.push_back(index);
        }
        ASSERT_GE(read.size(), 2u);
        ASSERT_LT(read.size(), 8u);
        const quint64 unpacked = reader.unpackedBytes();
        QByteArray again;
        ASSERT_TRUE(reader.readEntry(read.front(), again));
        EXPECT_GT(reader.unpackedBytes(), unpacked);
    }
}
