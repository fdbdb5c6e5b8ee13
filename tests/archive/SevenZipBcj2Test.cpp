// Folders behind the BCJ2 converter: archives 7-Zip makes with it (its four
// streams LZMA, LZMA2 or stored), and folders put together here from streams
// converted by a small encoder of the test's own, for the cases 7-Zip does
// not make on purpose: opcodes at the very end, operands cut by the end,
// streams that end early or hold too much.
#include "archive/SevenZipReader.h"

#include "ArchiveTestTools.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>

using Ptv::Archive::SevenZipReader;
using namespace ArchiveTestTools;

namespace {

// x86-like code: near calls and jumps to nearby code, conditional jumps,
// short jumps and other bytes, with runs of noise between them.
QByteArray x86Like(qsizetype size, std::uint32_t seed)
{
    QByteArray code;
    code.reserve(size + 8);
    const QByteArray filler = noise(4096, seed);
    qsizetype next = 0;
    while (code.size() < size) {
        seed = seed * 1103515245u + 12345u;
        const unsigned pick = (seed >> 16) % 8;
        const auto target = static_cast<std::int32_t>((seed >> 4) % 20000) - 10000;
        auto operand = [&code](std::int32_t value) {
            for (int i = 0; i < 4; ++i)
                code.append(static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i)));
        };
        if (pick == 0 || pick == 1) {
            code.append('\xE8');
            operand(target);
        } else if (pick == 2) {
            code.append('\xE9');
            operand(target);
        } else if (pick == 3) {
            code.append('\x0F');
            code.append(static_cast<char>(0x80 | ((seed >> 8) & 0x0F)));
            operand(target);
        } else {
            const qsizetype run = 1 + (seed >> 20) % 24;
            code.append(filler.mid(next % (filler.size() - run), run));
            next += run;
        }
    }
    code.truncate(size);
    return code;
}

// The first megabytes of this test program: real x86-64 code, built here.
QByteArray ownCode(qsizetype size)
{
    QFile file(QCoreApplication::applicationFilePath());
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

// The four streams of BCJ2 in the order the converter reads them.
struct Bcj2Streams
{
    QByteArray main;
    QByteArray call;
    QByteArray jump;
    QByteArray rangeCoded;
};

// The encoding side of the bit stream: an LZMA-style range encoder.
class RangeEncoder
{
public:
    void encode(std::uint16_t& probability, bool bit)
    {
        const std::uint32_t bound = (m_range >> 11) * probability;
        if (!bit) {
            m_range = bound;
            probability = static_cast<std::uint16_t>(probability + ((2048 - probability) >> 5));
        } else {
            m_low += bound;
            m_range -= bound;
            probability = static_cast<std::uint16_t>(probability - (probability >> 5));
        }
        while (m_range < (1u << 24)) {
            m_range <<= 8;
            shiftLow();
        }
    }

    QByteArray finish()
    {
        for (int i = 0; i < 5; ++i)
            shiftLow();
        return m_out;
    }

private:
    void shiftLow()
    {
        if (static_cast<std::uint32_t>(m_low) < 0xFF000000u || (m_low >> 32) != 0) {
            unsigned char carry = m_cache;
            do {
                m_out.append(static_cast<char>(carry + static_cast<unsigned char>(m_low >> 32)));
                carry = 0xFF;
            } while (--m_cacheSize != 0);
            m_cache = static_cast<unsigned char>(static_cast<std::uint32_t>(m_low) >> 24);
        }
        ++m_cacheSize;
        m_low = static_cast<std::uint32_t>(m_low) << 8;
    }

    std::uint64_t m_low = 0;
    std::uint32_t m_range = 0xFFFFFFFFu;
    unsigned char m_cache = 0;
    std::uint64_t m_cacheSize = 1;
    QByteArray m_out;
};

// Splits code into the BCJ2 streams; `convert(position)` decides for the
// branch opcode before `position` whether its operand moves out. An operand
// cut by the end of the code moves out too when asked (its missing bytes
// count as 0).
Bcj2Streams bcj2Encode(const QByteArray& code, const std::function<bool(qsizetype)>& convert)
{
    Bcj2Streams streams;
    RangeEncoder encoder;
    std::uint16_t probabilities[2 + 256];
    for (std::uint16_t& p : probabilities)
        p = 1024;
    const auto* bytes = reinterpret_cast<const unsigned char*>(code.constData());
    const qsizetype size = code.size();
    unsigned char previous = 0;
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = bytes[i++];
        streams.main.append(static_cast<char>(b));
        const bool branch = (b & 0xFE) == 0xE8 || (previous == 0x0F && (b & 0xF0) == 0x80);
        if (!branch) {
            previous = b;
            continue;
        }
        if (i == size)
            break; // the last byte has no bit
        const bool moved = convert(i);
        encoder.encode(probabilities[b == 0xE8 ? 2 + previous : b == 0xE9 ? 1 : 0], moved);
        if (!moved) {
            previous = b;
            continue;
        }
        std::uint32_t relative = 0;
        const qsizetype length = std::min<qsizetype>(4, size - i);
        for (qsizetype k = 0; k < length; ++k)
            relative |= std::uint32_t(bytes[i + k]) << (8 * k);
        const std::uint32_t absolute = relative + static_cast<std::uint32_t>(i + 4);
        QByteArray& operands = b == 0xE8 ? streams.call : streams.jump;
        for (int k = 3; k >= 0; --k)
            operands.append(static_cast<char>(absolute >> (8 * k)));
        i += length;
        previous = static_cast<unsigned char>(relative >> 24);
    }
    streams.rangeCoded = encoder.finish();
    return streams;
}

// An archive of one file whose folder is the BCJ2 coder alone over four
// stored packed streams (7-Zip's layout for `-m0=BCJ2`), of `size` bytes,
// without a CRC: only the converter's own checks stand.
QByteArray bcj2Archive(const Bcj2Streams& streams, quint64 size)
{
    const QList<QByteArray> packed = {streams.main, streams.call, streams.jump, streams.rangeCoded};
    QByteArray header("\x01\x04\x06", 3);
    appendSevenZipNumber(header, 0);
    appendSevenZipNumber(header, 4);
    header += '\x09';
    for (const QByteArray& stream : packed)
        appendSevenZipNumber(header, static_cast<quint64>(stream.size()));
    header += QByteArray("\x00\x07\x0B\x01\x00", 5);
    // One coder: id of 4 bytes, complex (4 in streams, 1 out), no
    // properties; no bind pairs; the packed streams feed in streams 0 to 3.
    header += QByteArray("\x01\x14\x03\x03\x01\x1B\x04\x01\x00\x01\x02\x03", 12);
    header += '\x0C';
    appendSevenZipNumber(header, size);
    header += QByteArray(2, '\0');
    header += QByteArray("\x05\x01\x11", 3);
    const QByteArray name("c\0o\0d\0e\0\0\0", 10);
    appendSevenZipNumber(header, static_cast<quint64>(name.size() + 1));
    header += QByteArray(1, '\0') + name + QByteArray(2, '\0');
    return craftSevenZip(packed.join(), header);
}

// Opens the archive and reads its only entry; false when either fails.
bool readOnlyEntry(QByteArray archive, QByteArray& bytes, quint64 memoryLimit = SevenZipReader::DefaultMemoryLimit)
{
    QBuffer device(&archive);
    SevenZipReader reader(&device);
    reader.setMemoryLimit(memoryLimit);
    return reader.open() && reader.readEntry(0, bytes);
}

} // namespace

TEST(SevenZipBcj2Test, FoldersOfSevenZipReadBackWhateverTheOrderAndLength)
{
    const QString program = sevenZipProgram();
    ASSERT_FALSE(program.isEmpty()) << "no 7-Zip command (7zz or 7z) on this machine";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray own = ownCode(3 << 20);
    ASSERT_GT(own.size(), 1 << 20);
    // Entries of odd sizes, some of them tiny, one the real code of this
    // program: read whole and in pieces, so that the converter is asked for
    // bytes a little at a time.
    const QList<ReadEntry> entries = {
        {QStringLiteral("code/own.bin"), own, false},
        {QStringLiteral("code/a.bin"), x86Like(200003, 1), false},
        {QStringLiteral("code/b.bin"), x86Like(5, 2), false},
        {QStringLiteral("code/c.bin"), x86Like(65537, 3), false},
        {QStringLiteral("code/d.bin"), QByteArray("\xE8", 1), false},
        {QStringLiteral("code/e.txt"), packageXml(100000, 4), false},
    };
    for (const ReadEntry& entry : entries) {
        QFile file(dir.filePath(entry.path));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("code")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(entry.bytes);
    }
    const QString lzmaStreams = QStringLiteral("-m0=BCJ2 -m1=LZMA:d25 -m2=LZMA:d19 -m3=LZMA:d19 -mb0s0:1 -mb0s1:2 -mb0s2:3");
    const QStringList layouts = {
        lzmaStreams,                                           // one solid folder, LZMA streams
        lzmaStreams + QStringLiteral(" -ms=off -mhc=off"),     // a folder per file, plain header
        QStringLiteral("-mf=BCJ2"),                            // LZMA2 code stream, LZMA operands
        QStringLiteral("-m0=BCJ2"),                            // the four streams stored
    };
    for (qsizetype l = 0; l < layouts.size(); ++l) {
        SCOPED_TRACE(layouts[l].toStdString());
        const QString target = dir.filePath(QStringLiteral("bcj2-%1.7z").arg(l));
        const ToolRun run = runSevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), target,
                                                    QStringLiteral("code")}
                                            + layouts[l].split(QLatin1Char(' ')),
                                        dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        QList<ListedEntry> listed;
        QString error;
        ASSERT_TRUE(listWithSevenZip(target, listed, &error)) << error.toStdString();
        const auto own = std::find_if(listed.begin(), listed.end(),
                                      [](const ListedEntry& e) { return e.path.endsWith(QLatin1String("own.bin")); });
        ASSERT_NE(own, listed.end());
        EXPECT_TRUE(own->method.contains(QLatin1String("BCJ2"))) << own->method.toStdString();
        QByteArray archive = readFile(target);
        for (const bool reverse : {false, true}) {
            expectEntriesReadBack(archive, entries, reverse, 1001);
        }
        // Within too small a memory limit the folder fails, cleanly.
        QBuffer device(&archive);
        SevenZipReader reader(&device);
        reader.setMemoryLimit(1 << 20);
        ASSERT_TRUE(reader.open());
        quint32 index = 0;
        ASSERT_TRUE(reader.findEntry(entries.front().path, index));
        QByteArray read;
        EXPECT_FALSE(reader.readEntry(index, read));
        EXPECT_TRUE(read.isEmpty());

        // Cut anywhere, the archive is refused, or its damaged entries are.
        for (const qsizetype length : {archive.size() / 3, archive.size() / 2, archive.size() - 1}) {
            QByteArray cut = archive.left(length);
            QBuffer cutDevice(&cut);
            SevenZipReader cutReader(&cutDevice);
            EXPECT_FALSE(cutReader.open()) << "cut to " << length;
        }
    }
}

TEST(SevenZipBcj2Test, ConvertedStreamsOfEveryShapeReadBack)
{
    const QByteArray code = x86Like(50000, 7);
    struct Case
    {
        const char* name;
        QByteArray code;
        std::function<bool(qsizetype)> convert;
    };
    const auto all = [](qsizetype) { return true; };
    const QList<Case> cases = {
        {"every operand moved out", code, all},
        {"every other operand left in place", code, [](qsizetype at) { return at % 2 == 0; }},
        {"no operand moved out", code, [](qsizetype) { return false; }},
        {"no branch at all", QByteArray(3000, 'a'), all},
        {"a call as the very last byte", QByteArray("abc\xE8", 4), all},
        {"a conditional jump as the very last bytes", QByteArray("abc\x0F\x85", 5), all},
        {"an operand cut by the end after one byte", QByteArray("ab\xE8\x10", 4), all},
        {"an operand cut by the end after three bytes", QByteArray("ab\xE9\x10\x20\x30", 6), all},
        {"branch opcodes back to back", QByteArray("\xE8\xE8\xE9\x0F\x80\xE8\xE9\xE9\xE8\x00\x00", 11), all},
        {"the real code of this program", ownCode(1 << 20), all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bcj2Streams streams = bcj2Encode(c.code, c.convert);
        QByteArray bytes;
        ASSERT_TRUE(readOnlyEntry(bcj2Archive(streams, static_cast<quint64>(c.code.size())), bytes));
        EXPECT_TRUE(bytes == c.code) << bytes.size() << " bytes";
    }
}

TEST(SevenZipBcj2Test, StreamsThatEndEarlyOrHoldTooMuchAreRefused)
{
    const QByteArray code = x86Like(20000, 11);
    // Operands moved out or not at random: the bit stream is long.
    const QByteArray coin = noise(code.size(), 12);
    const Bcj2Streams sound = bcj2Encode(code, [&coin](qsizetype at) { return (coin[at] & 1) != 0; });
    ASSERT_GT(sound.call.size(), 8);
    ASSERT_GT(sound.jump.size(), 8);
    ASSERT_GT(sound.rangeCoded.size(), 100);
    const auto size = static_cast<quint64>(code.size());
    QByteArray bytes;
    ASSERT_TRUE(readOnlyEntry(bcj2Archive(sound, size), bytes));
    ASSERT_TRUE(bytes == code);

    struct Case
    {
        const char* name;
        std::function<void(Bcj2Streams&, quint64&)> damage;
    };
    const QList<Case> cases = {
        {"code stream cut", [](Bcj2Streams& s, quint64&) { s.main.chop(1); }},
        {"code stream one byte too long", [](Bcj2Streams& s, quint64&) { s.main.append('x'); }},
        {"call stream cut", [](Bcj2Streams& s, quint64&) { s.call.chop(4); }},
        {"call stream one operand too long", [](Bcj2Streams& s, quint64&) { s.call.append(4, '\0'); }},
        {"jump stream cut by a byte", [](Bcj2Streams& s, quint64&) { s.jump.chop(1); }},
        {"jump stream one operand too long", [](Bcj2Streams& s, quint64&) { s.jump.append(4, '\0'); }},
        {"bit stream cut to half", [](Bcj2Streams& s, quint64&) { s.rangeCoded.truncate(s.rangeCoded.size() / 2); }},
        {"bit stream shorter than its start", [](Bcj2Streams& s, quint64&) { s.rangeCoded.truncate(4); }},
        {"bit stream empty", [](Bcj2Streams& s, quint64&) { s.rangeCoded.clear(); }},
        {"folder longer than its streams give",
         [](Bcj2Streams& s, quint64& folder) { folder = quint64(s.main.size() + s.call.size() + s.jump.size()) + 1; }},
        {"folder of a huge size", [](Bcj2Streams&, quint64& folder) { folder = quint64(1) << 40; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bcj2Streams streams = sound;
        quint64 folder = size;
        c.damage(streams, folder);
        bytes.clear();
        EXPECT_FALSE(readOnlyEntry(bcj2Archive(streams, folder), bytes));
        EXPECT_TRUE(bytes.isEmpty());
    }
}
