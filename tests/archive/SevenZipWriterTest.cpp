/*
 * These tests check a writer of 7z archives at two levels: byte by byte against hex text, and
 * through other readers such as the 7-Zip program, libarchive and the project's own reader. The
 * first helpers turn bytes into hex and back, read and write little-endian numbers, and take CRCs,
 * so the expected headers can be spelled out and compared as text. Most byte-level tests build an
 * archive in memory, pass it to checkSignatureHeader and go on from the layout it returns. The
 * others write to a temporary file or a device and compare names, sizes, methods and contents with
 * the source files, often through expectReadersAgree. The first number in the options is a
 * percentage: an entry stays LZMA only if its packed size is within that share of its size, and 0
 * stores everything.
 */
#include "archive/LzmaBlob.h"
#include "archive/SevenZipReader.h"
#include "archive/SevenZipWriter.h"

#include "ArchiveTestTools.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

using Ptv::Archive::LzmaBlob;
using Ptv::Archive::SevenZipWriter;
using namespace ArchiveTestTools;

namespace {

// Gives upper-case pairs with one space between them, so the bytes 01 AB become "01 AB". The
// expected texts in the tests use the same form and can be compared directly.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        // Plain char may be signed. Without the cast, a byte from 80 up would be negative and the
        // shift below would index before the start of digits.
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Reverse of hex. Spaces may stand anywhere between pairs, but each byte needs both its digits,
// since two characters are taken at a time. std::stoi throws if a pair does not start with a hex
// digit.
std::string fromHex(const std::string& text)
{
    std::string bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return bytes;
}

// Reads size bytes, at most 8, with the lowest byte first. Size 0 gives 0 without touching the
// string, which readNumber relies on for one-byte numbers. A read past the end throws from at()
// instead of returning a wrong value.
std::uint64_t readLE(const std::string& bytes, std::size_t offset, int size)
{
    std::uint64_t value = 0;
    // Goes from the highest byte down: for 2C 01 the value is first 1, then 1 * 256 + 0x2C = 300.
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + static_cast<std::size_t>(i)));
    }
    return value;
}

// Reads one 7z variable-length number at pos and moves past it.
std::uint64_t readNumber(const std::string& bytes, std::size_t& pos)
{
    // The number of leading one bits in the first byte tells how many bytes follow, and the bits
    // below the first zero bit are the top of the value. For 81 2C, one byte follows, the low part
    // is 0x2C and the top part is 1, giving 0x12C = 300.
    const auto first = static_cast<unsigned char>(bytes.at(pos++));
    int extra = 0;
    while (extra < 8 && (first & (0x80u >> extra)) != 0) {
        ++extra;
    }
    std::uint64_t value = readLE(bytes, pos, extra);
    // With eight extra bytes the first byte is FF and holds no value bits. The shift would then be
    // 64, which is undefined for a 64-bit number, so this case is left out.
    if (extra < 8) {
        value |= static_cast<std::uint64_t>(first & ((0x80u >> extra) - 1)) << (8 * extra);
    }
    pos += static_cast<std::size_t>(extra);
    return value;
}

// CRC-32 as zlib computes it. The inner call with a null pointer returns the start value, and an
// empty string gives 0, which is what the archive without files carries for its empty next header.
std::uint32_t crcOf(const std::string& bytes)
{
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Writes the lowest byte first, so that a CRC can be put into an expected header in the order the
// archive holds it.
std::string le32(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

// 100-nanosecond units since 1601 of a moment given in seconds since 1970.
std::uint64_t fileTime(qint64 seconds)
{
    return static_cast<std::uint64_t>(seconds) * 10000000ull + 116444736000000000ull;
}

// The parts of an archive as its signature header points to them.
struct Layout
{
    std::uint64_t nextHeaderOffset = 0;
    std::uint64_t nextHeaderSize = 0;
    std::string block; // the encoded header block
};

// Checks the 32-byte signature header and returns what it points to. It returns a value, so the
// ASSERT macros, which need a void function, cannot be used; a short archive is therefore reported
// and left with an explicit return of an empty layout.
Layout checkSignatureHeader(const std::string& archive)
{
    Layout layout;
    EXPECT_GE(archive.size(), 32u);
    if (archive.size() < 32) {
        return layout;
    }
    EXPECT_EQ(hex(archive.substr(0, 8)), "37 7A BC AF 27 1C 00 03");
    // The CRC at offset 8 covers the 20 bytes from 12 to 31: the next header's offset, size and
    // CRC. A change to any of those three fields changes this one too.
    EXPECT_EQ(readLE(archive, 8, 4), crcOf(archive.substr(12, 20)));
    layout.nextHeaderOffset = readLE(archive, 12, 8);
    layout.nextHeaderSize = readLE(archive, 20, 8);
    // The offset counts from the end of the signature header, hence the 32. Equality means that
    // the block is the last thing in the archive, with no bytes after it, so the substr below
    // takes exactly the block.
    EXPECT_EQ(32 + layout.nextHeaderOffset + layout.nextHeaderSize, archive.size());
    layout.block = archive.substr(static_cast<std::size_t>(32 + layout.nextHeaderOffset));
    EXPECT_EQ(readLE(archive, 28, 4), crcOf(layout.block));
    return layout;
}

// Builds into an empty string, so offsets in the result count from the start of the archive. A
// refusal is reported as a failure, but the caller still goes on with whatever the string holds.
std::string build(const SevenZipWriter::Options& options, const std::vector<SevenZipWriter::Entry>& entries)
{
    std::string archive;
    EXPECT_TRUE(SevenZipWriter::buildArchive(options, archive, entries));
    return archive;
}

// The entry points into bytes and holds no copy of them, so callers keep the string in a named
// variable until the archive is built.
SevenZipWriter::Entry entryOf(const std::u16string& name, const std::string& bytes)
{
    return SevenZipWriter::Entry{name, bytes.data(), bytes.size()};
}

} // namespace

TEST(SevenZipWriterTest, WritesVariableLengthNumbers)
{
    // The pairs sit on both sides of several length steps: 127 is the last value in one byte and
    // 128 the first in two, 16383 and 16384 part two bytes from three, and 2^56 is the first to
    // need all nine.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "00"},
        {127, "7F"},
        {128, "80 80"},
        {300, "81 2C"},
        {16383, "BF FF"},
        {16384, "C0 00 40"},
        {(1ull << 21) - 1, "DF FF FF"},
        {1ull << 21, "E0 00 00 20"},
        {0x12345678, "F0 78 56 34 12"},
        {(1ull << 56) - 1, "FE FF FF FF FF FF FF FF"},
        {1ull << 56, "FF 00 00 00 00 00 00 00 01"},
        {~0ull, "FF FF FF FF FF FF FF FF FF"},
    };
    for (const auto& [value, expected] : cases) {
        // The leading "x" shows that writeNumber appends: if it replaced the string, the text
        // after the first character would not match.
        std::string out = "x";
        SevenZipWriter::writeNumber(out, value);
        EXPECT_EQ(hex(out.substr(1)), expected) << value;
    }
}

TEST(SevenZipWriterTest, StoredArchiveHasTheExactLayout)
{
    // Threshold 0: the entry and the header are stored, so every byte of the
    // header can be checked.
    const std::string bytes = "abc";
    // The archive stores the current time, so the clock is read before and after the build and the
    // stored value must lie between the two.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const std::string archive = build({0, true}, {entryOf(u"a", bytes)});
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const Layout layout = checkSignatureHeader(archive);
    EXPECT_EQ(archive.substr(32, 3), "abc");
    // The entry takes bytes 32 to 34, so the header starts at 35. The next header's offset counts
    // those 3 bytes too, and taking them off leaves the header's length.
    const std::string header = archive.substr(35, static_cast<std::size_t>(layout.nextHeaderOffset - 3));

    // The time sits at 43 because 24 fixed bytes, the 4-byte CRC and 15 more bytes come before it.
    // Anything added to the header ahead of the time moves this offset and the one used in
    // expectedHeader.
    const std::uint64_t time = readLE(header, 43, 8);
    EXPECT_GE(time, fileTime(before));
    EXPECT_LE(time, fileTime(after));
    // The eight time bytes are copied from the header itself, as their value was checked above;
    // everything else is fixed. The names take 05 bytes: one leading 00, two for the letter and
    // two for the terminator.
    const std::string expectedHeader =
        fromHex("01 04 06 00 01 09 03 00 07 0B 01 00 01 01 00 0C 03 00 08 0D 01 09 0A 01") + le32(crcOf(bytes))
        + fromHex("00 00 05 01 11 05 00 61 00 00 00 14 0A 01 00") + header.substr(43, 8)
        + fromHex("15 06 01 00 80 00 00 00 00 00");
    EXPECT_EQ(hex(header), hex(expectedHeader));

    // The 03 is the header's position behind the three bytes of the entry. The header's size
    // appears twice because it is stored, so its packed and unpacked sizes are equal. One char is
    // enough for it: 43 + 8 + 10 = 61 bytes, and numbers below 128 take a single byte.
    const std::string expectedBlock = fromHex("17 06 03 01 09") + static_cast<char>(header.size())
                                      + fromHex("00 07 0B 01 00 01 01 00 0C") + static_cast<char>(header.size())
                                      + fromHex("0A 01") + le32(crcOf(header)) + fromHex("00 00");
    EXPECT_EQ(hex(layout.block), hex(expectedBlock));
}

TEST(SevenZipWriterTest, EmptyEntriesAreEmptyFilesWithoutStreams)
{
    const std::string abc = "abc";
    const std::string none;
    struct Case
    {
        const char* label;
        std::vector<SevenZipWriter::Entry> entries;
        std::string header; // without the CRC of "abc", inserted at "crc"
    };
    // The bytes after 0E and 0F are bit lists, highest bit first. A0 is 101, marking the first and
    // third of three entries as having no stream; C0 is 11, marking both of those as files. The
    // list after 0F has one bit for each empty entry, not for each entry.
    const std::vector<Case> cases = {
        {"empty, abc, empty",
         {entryOf(u"e", none), entryOf(u"a", abc), entryOf(u"f", none)},
         "01 04 06 00 01 09 03 00 07 0B 01 00 01 01 00 0C 03 00 08 0D 01 09 0A 01 crc 00 00 "
         "05 03 0E 01 A0 0F 01 C0 11 0D 00 65 00 00 00 61 00 00 00 66 00 00 00 "
         "15 0E 01 00 80 00 00 00 80 00 00 00 80 00 00 00 00 00"},
        {"only empty",
         {entryOf(u"e", none)},
         "01 05 01 0E 01 80 0F 01 80 11 05 00 65 00 00 00 15 06 01 00 80 00 00 00 00 00"},
    };
    QTemporaryDir dir;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // With false as the second option the header has no time, so it can be compared whole with
        // fixed text.
        const std::string archive = build({0, false}, test.entries);
        const Layout layout = checkSignatureHeader(archive);
        // Only the list with several entries holds "abc", the one content that takes up room
        // between the signature header and the header.
        const std::size_t packed = test.entries.size() > 1 ? 3 : 0;
        const std::string header =
            archive.substr(32 + packed, static_cast<std::size_t>(layout.nextHeaderOffset) - packed);
        std::string expected = test.header;
        // The marker is lower case and the hex text upper case, so it cannot match real bytes. The
        // second case has no marker, as an archive with only empty files has no CRC.
        const std::size_t at = expected.find("crc");
        if (at != std::string::npos) {
            expected.replace(at, 3, hex(le32(crcOf(abc))));
        }
        EXPECT_EQ(hex(header), expected);

        // Both readers see the empty files.
        const QString path = dir.filePath(QStringLiteral("e.7z"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(archive.data(), static_cast<qint64>(archive.size()));
        out.close();
        EXPECT_EQ(runSevenZip({QStringLiteral("t"), path}).exitCode, 0);
        QList<ReadEntry> read;
        QString error;
        ASSERT_TRUE(readWithLibarchive(path, read, &error)) << error.toStdString();
        // Has to stop the test on a mismatch, since the loop below uses the index of each entry
        // read to look up the source entry.
        ASSERT_EQ(read.size(), static_cast<qsizetype>(test.entries.size()));
        for (qsizetype i = 0; i < read.size(); ++i) {
            const auto& entry = test.entries[static_cast<std::size_t>(i)];
            EXPECT_EQ(read[i].path, QString::fromStdU16String(entry.name));
            EXPECT_FALSE(read[i].isDirectory);
            EXPECT_EQ(read[i].bytes.size(), static_cast<qsizetype>(entry.size));
        }
    }
}

TEST(SevenZipWriterTest, EmptyListGivesAnArchiveWithoutFiles)
{
    // The signature header alone, pointing to an empty next header.
    for (const SevenZipWriter::Options options : {SevenZipWriter::Options{0, true}, SevenZipWriter::Options{80, false}}) {
        const std::string archive = build(options, {});
        ASSERT_EQ(archive.size(), 32u);
        const Layout layout = checkSignatureHeader(archive);
        EXPECT_EQ(layout.nextHeaderOffset, 0u);
        EXPECT_EQ(layout.nextHeaderSize, 0u);
        // These 20 bytes are offset, size and CRC of the next header. They can all be zero because
        // the CRC-32 of no bytes is 0.
        EXPECT_EQ(archive.substr(12), std::string(20, '\0'));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.7z"));
    ASSERT_TRUE(SevenZipWriter::writeFile(80, path, {}));
    const ToolRun test = runSevenZip({QStringLiteral("t"), path});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    QList<ReadEntry> read;
    QString error;
    EXPECT_TRUE(readWithLibarchive(path, read, &error)) << error.toStdString();
    EXPECT_TRUE(read.isEmpty());
}

TEST(SevenZipWriterTest, CompressedHeaderAndEntriesUseLzma)
{
    const QByteArray xmlBytes = ArchiveTestTools::packageXml(200000);
    const std::string xml(xmlBytes.constData(), static_cast<std::size_t>(xmlBytes.size()));
    const std::string archive = build({80, true}, {entryOf(u"p/a.mvx", xml)});
    const Layout layout = checkSignatureHeader(archive);

    // 17 06 <pack position> 01 09 <packed size> 00 07 0B 01 00 01
    // 23 03 01 01 05 <properties> 0C <header size> 0A 01 <CRC> 00 00
    const std::string& block = layout.block;
    // pos walks through the block field by field. The three numbers have variable length, so
    // nothing behind them has a fixed offset, and a wrong marker stops the test before later
    // fields are misread.
    std::size_t pos = 0;
    ASSERT_EQ(hex(block.substr(pos, 2)), "17 06");
    pos += 2;
    // The position of the packed header equals the packed size of the entry, because the header
    // follows the only entry directly.
    const std::uint64_t entryPacked = readNumber(block, pos);
    ASSERT_EQ(hex(block.substr(pos, 2)), "01 09");
    pos += 2;
    const std::uint64_t headerPacked = readNumber(block, pos);
    ASSERT_EQ(hex(block.substr(pos, 11)), "00 07 0B 01 00 01 23 03 01 01 05");
    pos += 11;
    const std::string properties = block.substr(pos, 5);
    // 5D is 93 = (2 * 5 + 0) * 9 + 3, that is pb 2, lp 0 and lc 3. The other four bytes are the
    // dictionary size, lowest byte first: 0x01000000 = 2^24, which 7-Zip lists as LZMA:24.
    EXPECT_EQ(hex(properties), "5D 00 00 00 01");
    pos += 5;
    ASSERT_EQ(hex(block.substr(pos, 1)), "0C");
    pos += 1;
    const std::uint64_t headerSize = readNumber(block, pos);
    ASSERT_EQ(hex(block.substr(pos, 2)), "0A 01");
    pos += 2;
    const std::uint64_t headerCrc = readLE(block, pos, 4);
    pos += 4;
    EXPECT_EQ(hex(block.substr(pos)), "00 00");
    // The two packed streams fill the whole space between the signature header and the block, with
    // no gap.
    EXPECT_EQ(32 + entryPacked + headerPacked, 32 + layout.nextHeaderOffset);

    // The entry is kept compressed (well under 80 percent) and decodes back.
    EXPECT_LE(entryPacked, xml.size() * 8 / 10);
    const auto* props = reinterpret_cast<const unsigned char*>(properties.data());
    std::string entry(xml.size(), '\0');
    // A raw stream is decoded with properties and an output size given from outside: here the
    // properties come from the block and the size from the source text.
    ASSERT_TRUE(LzmaBlob::uncompress(LzmaBlob::Kind::Raw, entry.data(), entry.size(), props,
                                     archive.data() + 32, static_cast<std::size_t>(entryPacked)));
    EXPECT_EQ(entry, xml);

    // So does the header, whose CRC the block carries; its coder is LZMA with
    // the same properties.
    std::string header(static_cast<std::size_t>(headerSize), '\0');
    ASSERT_TRUE(LzmaBlob::uncompress(LzmaBlob::Kind::Raw, header.data(), header.size(), props,
                                     archive.data() + 32 + entryPacked, static_cast<std::size_t>(headerPacked)));
    EXPECT_EQ(crcOf(header), headerCrc);
    EXPECT_EQ(hex(header.substr(0, 6)), "01 04 06 00 01 09");
    // The header describes the entry's own coder, so the same method and properties must show up
    // inside it, followed by the marker in front of the unpacked size.
    EXPECT_NE(header.find(fromHex("0B 01 00 01 23 03 01 01 05 5D 00 00 00 01 0C")), std::string::npos);
}

namespace {

// Files with every kind of content the export meets.
SevenZipWriter::SourceFiles sampleFiles()
{
    SevenZipWriter::SourceFiles files;
    files.push_back({QStringLiteral("pkg/a.mvx"), packageXml(300000, 1)});
    files.push_back({QStringLiteral("pkg/empty.txt"), QByteArray()});
    files.push_back({QStringLiteral("pkg/a.resources/noise.png"), noise(200000)});
    files.push_back({QString::fromUtf8("pkg/\u00fcnic\u00f8de/\u65e5\u672c \U0001F600.txt"),
                     QByteArray("tiny")});
    files.push_back({QStringLiteral("pkg/deep/er/still/b.mvx"), packageXml(5000, 2)});
    return files;
}

// Expects the archive to list the files in their given order, as both loops walk files in step
// with the entries. An ASSERT that fails here ends only this helper; the calling test goes on.
void expectReadersAgree(const QString& path, const SevenZipWriter::SourceFiles& files,
                        bool compressed)
{
    const ToolRun test = runSevenZip({QStringLiteral("t"), path});
    ASSERT_EQ(test.exitCode, 0) << test.output.toStdString();

    QList<ListedEntry> listed;
    QString error;
    ASSERT_TRUE(listWithSevenZip(path, listed, &error)) << error.toStdString();
    ASSERT_EQ(listed.size(), static_cast<qsizetype>(files.size()));
    auto file = files.begin();
    // Counts only entries with content. For sampleFiles the folders are 0 for the first file, none
    // for the empty one, then 1, 2 and 3.
    int folder = 0;
    for (qsizetype i = 0; i < listed.size(); ++i, ++file) {
        const ListedEntry& entry = listed[i];
        SCOPED_TRACE(entry.path.toStdString());
        EXPECT_EQ(entry.path, file->name);
        EXPECT_EQ(entry.size, file->bytes.size());
        EXPECT_EQ(entry.attributes, QStringLiteral("N"));
        // All entries of one archive carry the same time, so each is compared with the first.
        EXPECT_EQ(entry.modified, listed[0].modified);
        EXPECT_FALSE(entry.modified.isEmpty());
        if (file->bytes.isEmpty()) {
            // An empty file has no stream, hence no folder, method or CRC.
            EXPECT_EQ(entry.block, QString());
            EXPECT_EQ(entry.method, QString());
            continue;
        }
        EXPECT_EQ(entry.crc, crcText(file->bytes));
        EXPECT_EQ(entry.block, QString::number(folder++)); // one folder per entry
        // Only what LZMA shrinks to at most 80 percent stays compressed.
        const bool shrinks = file->bytes.size() >= 1000 && !file->name.endsWith(QLatin1String(".png"));
        EXPECT_EQ(entry.method, compressed && shrinks ? QStringLiteral("LZMA:24") : QStringLiteral("Copy"));
    }

    QList<ReadEntry> read;
    ASSERT_TRUE(readWithLibarchive(path, read, &error)) << error.toStdString();
    ASSERT_EQ(read.size(), static_cast<qsizetype>(files.size()));
    file = files.begin();
    for (qsizetype i = 0; i < read.size(); ++i, ++file) {
        EXPECT_EQ(read[i].path, file->name);
        EXPECT_FALSE(read[i].isDirectory);
        EXPECT_TRUE(read[i].bytes == file->bytes) << file->name.toStdString();
    }
}

} // namespace

TEST(SevenZipWriterTest, ReadersAcceptStoredAndCompressedArchives)
{
    QTemporaryDir dir;
    const SevenZipWriter::SourceFiles files = sampleFiles();
    for (const int threshold : {0, 80}) {
        SCOPED_TRACE(threshold);
        const QString path = dir.filePath(QStringLiteral("t%1.7z").arg(threshold));
        ASSERT_TRUE(SevenZipWriter::writeFile(threshold, path, files));
        expectReadersAgree(path, files, threshold != 0);
    }
}

TEST(SevenZipWriterTest, EntryAtTheLimitStaysCompressed)
{
    // A one-byte entry: its LZMA stream is c bytes, and the limit is
    // threshold / 100 bytes, so threshold 100 c puts the limit exactly at c.
    const std::string byte = "Q";
    std::string stream;
    LzmaBlob::StringSink sink(stream);
    unsigned char properties[5];
    // Packs the byte directly to learn c, so the test does not depend on a fixed stream length.
    // The archive is later compared with this very stream, which requires the writer to pack with
    // the same settings as the default options.
    ASSERT_TRUE(LzmaBlob::compressBuffer(LzmaBlob::Kind::Raw, sink, properties, byte.data(), 1,
                                         LzmaBlob::Options()));
    const auto c = static_cast<std::uint32_t>(stream.size());
    // A stream of one byte would have the same size as the stored entry, and the packed sizes
    // below could not tell the two forms apart.
    ASSERT_GT(c, 1u);

    struct Case
    {
        std::uint32_t threshold;
        bool compressed;
    };
    // If c were 6, the thresholds would be 600, 699 and 599. The first two allow 6 bytes and keep
    // the stream; the last allows 5.99, so the byte is stored.
    for (const Case& test : {Case{100 * c, true}, Case{100 * c + 99, true}, Case{100 * c - 1, false}}) {
        SCOPED_TRACE(test.threshold);
        const std::string archive = build({test.threshold, false}, {entryOf(u"q", byte)});
        checkSignatureHeader(archive);
        if (test.compressed) {
            EXPECT_EQ(archive.substr(32, c), stream);
        } else {
            EXPECT_EQ(archive.substr(32, 1), byte);
        }
        // Readers agree.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.7z"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(archive.data(), static_cast<qint64>(archive.size()));
        out.close();
        QList<ListedEntry> listed;
        QString error;
        ASSERT_TRUE(listWithSevenZip(path, listed, &error)) << error.toStdString();
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].method, test.compressed ? QStringLiteral("LZMA:24") : QStringLiteral("Copy"));
        EXPECT_EQ(listed[0].packedSize, test.compressed ? c : 1);
    }
}

// A large entry that does not compress is stored; one that compresses in
// parts keeps its LZMA form.
TEST(SevenZipWriterTest, LargeIncompressibleEntriesAreStored)
{
    const QByteArray random = noise(1 << 20, 5);
    QByteArray mixed;
    // Cutting the text to 32768 bytes keeps it from outweighing the equally long noise parts.
    // About half of the mixed file is then incompressible, which still leaves the whole under the
    // 80 percent limit.
    const QByteArray text = ArchiveTestTools::packageXml(32768).left(32768);
    for (int i = 0; i < 16; ++i)
        mixed += noise(32768, 100 + static_cast<std::uint32_t>(i)) + text;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.7z"));
    SevenZipWriter::SourceFiles files;
    files.push_back({QStringLiteral("random.png"), random});
    files.push_back({QStringLiteral("mixed.bin"), mixed});
    ASSERT_TRUE(SevenZipWriter::writeFile(80, path, files));

    QList<ListedEntry> listed;
    QString error;
    ASSERT_TRUE(listWithSevenZip(path, listed, &error)) << error.toStdString();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].method, QStringLiteral("Copy"));
    // A stored entry takes exactly as many bytes as its source.
    EXPECT_EQ(listed[0].packedSize, random.size());
    EXPECT_EQ(listed[1].method, QStringLiteral("LZMA:24"));
    EXPECT_LE(listed[1].packedSize, mixed.size() * 8 / 10);
    expectReadersAgree(path, files, true);
}

// However large, an entry is one folder of one LZMA stream: 7-Zip,
// libarchive and our reader read it back, beside a small entry that is LZMA
// too and a large incompressible one that is stored.
TEST(SevenZipWriterTest, LargeEntriesAreOneLzmaStreamEveryReaderReads)
{
    // Text, then a part that only compresses a little, then text again:
    // the blocks differ in what they hold.
    QByteArray large = ArchiveTestTools::packageXml(1800000, 3);
    // The loop below clears the top three bits of each byte. Five random bits out of eight remain,
    // so this part cannot shrink much below 5/8 of its 1,500,000 bytes.
    QByteArray grainy = noise(1500000, 9);
    for (qsizetype i = 0; i < grainy.size(); ++i)
        grainy[i] = static_cast<char>(grainy[i] & 0x1F);
    large += grainy + ArchiveTestTools::packageXml(700000, 4);
    SevenZipWriter::SourceFiles files;
    files.push_back({QStringLiteral("pkg/large.mvx"), large});
    files.push_back({QStringLiteral("pkg/small.mvx"), ArchiveTestTools::packageXml(20000, 5)});
    files.push_back({QStringLiteral("pkg/noise.png"), noise(2 << 20, 6)});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.7z"));
    ASSERT_TRUE(SevenZipWriter::writeFile(80, path, files));

    const ToolRun test = runSevenZip({QStringLiteral("t"), path});
    ASSERT_EQ(test.exitCode, 0) << test.output.toStdString();
    QList<ListedEntry> listed;
    QString error;
    ASSERT_TRUE(listWithSevenZip(path, listed, &error)) << error.toStdString();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].method, QStringLiteral("LZMA:24"));
    EXPECT_EQ(listed[0].crc, crcText(large));
    EXPECT_LE(listed[0].packedSize, large.size() * 8 / 10);
    EXPECT_EQ(listed[1].method, QStringLiteral("LZMA:24"));
    EXPECT_EQ(listed[2].method, QStringLiteral("Copy"));

    QList<ReadEntry> read;
    ASSERT_TRUE(readWithLibarchive(path, read, &error)) << error.toStdString();
    ASSERT_EQ(read.size(), 3);
    auto file = files.begin();
    for (qsizetype i = 0; i < read.size(); ++i, ++file) {
        EXPECT_EQ(read[i].path, file->name);
        EXPECT_TRUE(read[i].bytes == file->bytes) << file->name.toStdString();
    }

    // The project's reader looks entries up by name: findEntry supplies the index that readEntry
    // needs.
    Ptv::Archive::SevenZipReader reader(path);
    ASSERT_TRUE(reader.open());
    for (const SevenZipWriter::SourceFile& source : files) {
        SCOPED_TRACE(source.name.toStdString());
        quint32 index = 0;
        ASSERT_TRUE(reader.findEntry(source.name, index));
        QByteArray bytes;
        ASSERT_TRUE(reader.readEntry(index, bytes));
        EXPECT_TRUE(bytes == source.bytes);
    }
    EXPECT_TRUE(reader.close());
}

TEST(SevenZipWriterTest, WriteDeviceCutsNamesAtNulAndReportsRefusedWrites)
{
    SevenZipWriter::SourceFiles files;
    files.push_back({QStringLiteral("kept"), QByteArray("one")});
    // In source files a name ends at its first 0 code unit and the file is still written. Entries
    // given to buildArchive are treated differently: there such a name makes the whole call fail.
    files.back().name += QChar(u'\0');
    files.back().name += QStringLiteral("dropped");
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(SevenZipWriter::writeDevice(0, buffer, files));
    // Threshold 0 keeps the header uncompressed, so names can be searched for as UTF-16 bytes. The
    // length 0B is 11: one leading byte, four letters of two bytes and the two-byte terminator.
    const QByteArray& archive = buffer.data();
    // Stored header: the name is "kept" and its terminator alone.
    EXPECT_TRUE(archive.contains(QByteArray::fromHex("110B00" "6B00" "6500" "7000" "7400" "0000")));
    // These bytes spell "drop", the start of the part that was cut off.
    EXPECT_FALSE(archive.contains(QByteArray::fromHex("6400" "7200" "6F00" "7000")));

    // A buffer opened for reading only refuses every write, which stands in for a device that
    // fails.
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(SevenZipWriter::writeDevice(0, readOnly, files));
}

TEST(SevenZipWriterTest, EntriesTheFormatCannotHoldAreRefusedWithNothingWritten)
{
    const std::string one = "one";
    const std::string two = "second entry";
    // Built from a count, since a plain literal turned into a string would end at its first 0 code
    // unit and come out empty.
    const std::u16string nul(1, u'\0');
    struct Case
    {
        const char* name;
        std::vector<SevenZipWriter::Entry> entries;
        bool written;
    };
    // The bad entry often comes after a good one, so a writer that checked entries only while
    // writing them would already have output. A null pointer is refused with size 3 but accepted
    // with size 0.
    const std::vector<Case> cases = {
        {"a 0 code unit inside a name", {entryOf(u"a" + nul + u"b", one), entryOf(u"c", two)}, false},
        {"a 0 code unit ending a later name", {entryOf(u"a", one), entryOf(u"c" + nul, two)}, false},
        {"a name of one 0 code unit", {entryOf(nul, one)}, false},
        {"a 0 code unit in the name of an empty entry", {entryOf(u"d" + nul + u"e", std::string())}, false},
        {"a size without bytes", {entryOf(u"a", one), SevenZipWriter::Entry{u"b", nullptr, 3}}, false},
        {"an empty name, a name outside ASCII and an empty entry",
         {entryOf(std::u16string(), one), entryOf(u"d\u00e9j\u00e0/\U0001F600", two),
          SevenZipWriter::Entry{u"none", nullptr, 0}},
         true},
    };
    for (const std::uint32_t threshold : {0u, 80u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (threshold == 0 ? ", stored" : ", compressed"));
            SevenZipWriter::Options options;
            options.compressionThreshold = threshold;
            // buildArchive appends, so earlier content must survive: alone after a refusal, and in
            // front of the archive after a success.
            std::string archive = "kept";
            EXPECT_EQ(SevenZipWriter::buildArchive(options, archive, c.entries), c.written);
            if (!c.written) {
                EXPECT_EQ(archive, "kept");
                continue;
            }
            // A fresh reader finds every entry under its name, with its bytes.
            ASSERT_EQ(archive.substr(0, 4), "kept");
            // The four earlier characters are cut off because the reader expects the signature at
            // the start of the device. The buffer works on bytes without owning it, so bytes has
            // to outlive the reader.
            QByteArray bytes = QByteArray::fromStdString(archive.substr(4));
            QBuffer device(&bytes);
            Ptv::Archive::SevenZipReader reader(&device);
            ASSERT_TRUE(reader.open());
            quint32 count = 0;
            ASSERT_TRUE(reader.getEntryCount(count));
            ASSERT_EQ(count, quint32(c.entries.size()));
            for (quint32 i = 0; i < count; ++i) {
                const SevenZipWriter::Entry& entry = c.entries[i];
                QString name;
                ASSERT_TRUE(reader.getEntryName(i, name));
                EXPECT_EQ(name.toStdU16String(), entry.name);
                QByteArray read;
                ASSERT_TRUE(reader.readEntry(i, read));
                EXPECT_EQ(read, QByteArray(static_cast<const char*>(entry.data), qsizetype(entry.size)));
            }
        }
    }
}

TEST(SevenZipWriterTest, WriteFileReplacesOnlyOnSuccess)
{
    QTemporaryDir dir;
    // A folder that does not exist: false, and nothing is made.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/a.7z"));
    EXPECT_FALSE(SevenZipWriter::writeFile(80, missing, sampleFiles()));
    EXPECT_FALSE(QFileInfo::exists(missing));

    // An existing file is replaced by the new archive.
    const QString path = dir.filePath(QStringLiteral("a.7z"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    SevenZipWriter::SourceFiles files;
    files.push_back({QStringLiteral("x/y.txt"), QByteArray("content")});
    ASSERT_TRUE(SevenZipWriter::writeFile(80, path, files));
    expectReadersAgree(path, files, true);
    // The old file had 100000 bytes. A smaller archive written over its start would leave the old
    // tail and the old size.
    EXPECT_LT(QFileInfo(path).size(), 1000);
}

TEST(SevenZipWriterTest, ManyEntriesGiveTheSameArchiveEveryTime)
{
    // Entries are encoded on several threads; the result must not depend on
    // their number or on which finishes first.
    std::vector<QByteArray> contents;
    // Every third entry is noise and the others are text, with sizes growing by index. The
    // encoding times differ, so with several threads entries are likely to finish out of order.
    for (int i = 0; i < 40; ++i) {
        contents.push_back(i % 3 == 0 ? noise(3000 + 500 * i, static_cast<std::uint32_t>(i))
                                      : packageXml(2000 + 3000 * i, i));
    }
    std::vector<SevenZipWriter::Entry> entries;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // The names run from fA to fh, as 'A' + 39 is 'h', so all 40 differ. The entries point
        // into contents, which has to stay unchanged until the last build.
        entries.push_back({u"f" + std::u16string(1, static_cast<char16_t>(u'A' + i)), contents[i].constData(),
                           static_cast<std::uint64_t>(contents[i].size())});
    }
    // One thread gives the reference. The time must be left out, or builds made in different
    // seconds would differ. The thread counts below include 64, more than there are entries.
    const std::string first = build({80, false, 1}, entries);
    for (const std::uint32_t threads : {0u, 2u, 3u, 8u, 64u}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(build({80, false, threads}, entries) == first);
    }
    checkSignatureHeader(first);
}
