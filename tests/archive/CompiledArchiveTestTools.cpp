/*
 * Builds in memory the assemblies, XML descriptions and 7z containers that the archive tests read.
 * Plain containers come from SevenZipWriter, while the solid, padded and zero-header ones are
 * joined byte by byte, so that a test can choose their layout, checksums and cuts. The hand-made
 * ones share one shape: a 32-byte start, the packed streams, then the header or a block that
 * points to it. The start holds the offset, size and CRC of that last part, so the last part has
 * to be finished first.
 */
#include "CompiledArchiveTestTools.h"

#include "archive/Crc32.h"
#include "archive/LzmaBlob.h"
#include "archive/SevenZipWriter.h"

#include <string>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CompiledArchiveTestTools {

QByteArray assemblyBytes(quint32 uid)
{
    // The length keeps the literal's closing zero out, so the uid starts at offset 12. For uid
    // 0x01020304 the loop appends 04 03 02 01, whatever the machine's byte order.
    QByteArray bytes("MVAM\x01\x02\x03\x04\x05\x06\x07\x08", 12);
    for (int i = 0; i < 4; ++i) {
        bytes.append(static_cast<char>(uid >> (8 * i)));
    }
    bytes.append("compiled graph code, opaque to the reader");
    return bytes;
}

QByteArray descriptionXml(quint32 uid, const QString& graphs, const QString& fileUid)
{
    // The graphs go in last, so a percent marker inside them is not taken for a place to fill.
    // Nothing is escaped: fileUid and graphs must already be valid XML text.
    return QStringLiteral("<?xml version=\"1.0\"?><mvxdescription fileUid=\"%1\" asmuid=\"%2\" "
                          "formatversion=\"1.4\"><graphs>%3</graphs></mvxdescription>")
        .arg(fileUid)
        .arg(uid)
        .arg(graphs)
        .toUtf8();
}

QString noiseLibraryGraphs()
{
    // The pieces refer to one another: primaryinput names "scale", and the preset repeats that
    // input's uid 103, identifier and type, so they have to be changed together.
    return QStringLiteral(
        "<graph pkgurl=\"pkg://lib/noise/perlin\" label=\"Perlin Noise\" category=\"noise\" keywords=\"perlin;noise\""
        " author=\"kestrune tests\" primaryinput=\"scale\">"
        "<inputs>"
        "<input identifier=\"quality\" uid=\"101\" type=\"4\" default=\"4\">"
        "<inputgui label=\"Quality\" widget=\"combobox\"><guicombobox>"
        "<guicomboboxitem value=\"1\" text=\"Low\"/><guicomboboxitem value=\"4\" text=\"High\"/>"
        "</guicombobox></inputgui></input>"
        "<input identifier=\"x\" uid=\"102\" type=\"4\" default=\"1\">"
        "<inputgui label=\"X\" widget=\"togglebutton\"><guibutton label0=\"Off\" label1=\"On\"/></inputgui></input>"
        "<input identifier=\"scale\" uid=\"103\" type=\"0\" default=\"0.5\">"
        "<inputgui label=\"Scale\"><guislider min=\"0\" max=\"1\" clamp=\"on\"/></inputgui></input>"
        "</inputs>"
        "<outputs><output identifier=\"out\" uid=\"201\" type=\"5\" format=\"12\">"
        "<outputgui label=\"Output\"><channels><channel names=\"height\" components=\"R\"/></channels></outputgui>"
        "</output></outputs>"
        "<mvxpresets><mvxpreset label=\"Rough\"><presetinput uid=\"103\" identifier=\"scale\" value=\"0.9\" "
        "type=\"0\"/></mvxpreset></mvxpresets>"
        "</graph>");
}

QByteArray sevenZip(const Entries& entries)
{
    Ptv::Archive::SevenZipWriter::SourceFiles files;
    for (const auto& entry : entries) {
        files.push_back({entry.first, entry.second});
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Ptv::Archive::SevenZipWriter::writeDevice(80, buffer, files);
    return buffer.data();
}

namespace {

// A 7z container of the packed streams followed by a header that is `header`
// then `padding` zero bytes, LZMA-packed, and the block that points to it.
QByteArray withEncodedHeader(const QByteArray& streams, const QByteArray& header, qsizetype padding)
{
    using Ptv::Archive::LzmaBlob;
    using Ptv::Archive::SevenZipWriter;
    const QByteArray zeros(padding, '\0');
    const LzmaBlob::Span spans[2] = {{header.constData(), quint64(header.size())},
                                     {zeros.constData(), quint64(zeros.size())}};
    std::string packedHeader;
    LzmaBlob::StringSink sink(packedHeader);
    unsigned char properties[LzmaBlob::PropertiesSize] = {};
    if (!LzmaBlob::compress(LzmaBlob::Kind::Raw, sink, properties, spans, 2, LzmaBlob::Options())) {
        return QByteArray();
    }
    std::string block("\x17\x06", 2);
    // Pack positions count from the end of the 32-byte start, and the packed header lies right
    // behind the streams, so its position is their size.
    SevenZipWriter::writeNumber(block, quint64(streams.size()));
    block += std::string("\x01\x09", 2);
    SevenZipWriter::writeNumber(block, packedHeader.size());
    // The length has to be passed: the literal starts with a zero byte and would otherwise give an
    // empty string.
    block += std::string("\x00\x07\x0B\x01\x00\x01\x23\x03\x01\x01\x05", 11); // one LZMA folder
    block.append(reinterpret_cast<const char*>(properties), sizeof properties);
    block += '\x0C';
    // The zeros were packed as a second span of the same stream, so the unpacked size counts both:
    // a header of 50 bytes with 1000 of padding declares 1050.
    SevenZipWriter::writeNumber(block, quint64(header.size()) + quint64(padding));
    block += std::string("\x00\x00", 2);

    auto appendLE = [](std::string& out, quint64 value, int size) {
        for (int i = 0; i < size; ++i) {
            out += static_cast<char>(value >> (8 * i));
        }
    };
    std::string tail;
    // The block's offset counts from byte 32 too: 100 bytes of streams and a packed header of 40
    // give 140. The tail's 20 bytes, the 8 leading bytes and the tail's own 4-byte CRC make up the
    // 32.
    appendLE(tail, quint64(streams.size()) + packedHeader.size(), 8);
    appendLE(tail, block.size(), 8);
    appendLE(tail, Ptv::Archive::Crc32::of(block.data(), block.size()), 4);
    std::string archive("\x37\x7A\xBC\xAF\x27\x1C\x00\x04", 8);
    appendLE(archive, Ptv::Archive::Crc32::of(tail.data(), tail.size()), 4);
    archive += tail;
    archive.append(streams.constData(), std::size_t(streams.size()));
    archive += packedHeader + block;
    return QByteArray(archive.data(), static_cast<qsizetype>(archive.size()));
}

} // namespace

QByteArray sevenZipWithPaddedHeader(const Entries& entries, qsizetype padding)
{
    // Stored, the writer's archive holds the entries' bytes, then the plain
    // header, then the block that points to it: 17 06, the header's pack
    // position, 01 09 and its size.
    Ptv::Archive::SevenZipWriter::SourceFiles files;
    for (const auto& entry : entries) {
        files.push_back({entry.first, entry.second});
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (entries.isEmpty() || !Ptv::Archive::SevenZipWriter::writeDevice(0, buffer, files)) {
        return QByteArray();
    }
    const QByteArray stored = buffer.data();
    quint64 nextOffset = 0;
    for (int i = 0; i < 8; ++i) {
        // Bytes 12 to 19 hold the block's offset. Without the cast to unsigned char, a byte such
        // as 0x80 could be widened with its sign and set all the higher bits.
        nextOffset |= quint64(static_cast<unsigned char>(stored[12 + i])) << (8 * i);
    }
    qsizetype at = qsizetype(32 + nextOffset) + 2; // past 17 06
    // Reads one 7z number and moves `at` past it. The leading one bits of the first byte count the
    // bytes that follow, low byte first; its remaining bits are the highest. For 81 23 one byte
    // follows: 0x23 plus 1 shifted by 8 is 0x123, or 291.
    auto number = [&stored, &at] {
        const auto first = static_cast<unsigned char>(stored[at++]);
        int extra = 0;
        while (extra < 8 && (first & (0x80u >> extra)) != 0) {
            ++extra;
        }
        quint64 value = 0;
        for (int i = 0; i < extra; ++i) {
            value |= quint64(static_cast<unsigned char>(stored[at++])) << (8 * i);
        }
        // After a first byte of FF no value bits are left in it, and the shift by 64 would be
        // undefined.
        if (extra < 8) {
            value |= quint64(first & ((0x80u >> extra) - 1)) << (8 * extra);
        }
        return value;
    };
    const quint64 packPosition = number();
    at += 2; // 01 09
    const quint64 headerSize = number();
    // The plain header is used again unchanged: its pack positions count from byte 32, and the
    // entries' bytes are put back there.
    return withEncodedHeader(stored.mid(32, qsizetype(packPosition)),
                             stored.mid(qsizetype(32 + packPosition), qsizetype(headerSize)), padding);
}

QByteArray sevenZipWithHeaderOfZeros(qsizetype size)
{
    return withEncodedHeader(QByteArray(), QByteArray(), size);
}

QByteArray solidSevenZip(const QList<Entries>& folders)
{
    return solidSevenZip(folders, nullptr);
}

QByteArray solidSevenZip(const QList<Entries>& folders, const Ptv::Archive::LzmaBlob::Options* lzma)
{
    return solidSevenZip(folders, lzma, EntryCrcs::None);
}

QByteArray solidSevenZip(const QList<Entries>& folders, const Ptv::Archive::LzmaBlob::Options* lzma, EntryCrcs crcs,
                         double kept)
{
    using Ptv::Archive::LzmaBlob;
    using Ptv::Archive::SevenZipWriter;
    std::string packed;
    std::string header("\x01\x04\x06", 3); // header, streams, pack info
    SevenZipWriter::writeNumber(header, 0);
    SevenZipWriter::writeNumber(header, static_cast<quint64>(folders.size()));
    header += '\x09';
    // The header lists all packed sizes, then all coders, then all unpacked sizes. One pass over
    // the folders writes the first at once and keeps the other two here and in `coders` until
    // their turn.
    std::vector<quint64> folderSizes;
    std::string coders;
    for (const Entries& entries : folders) {
        std::string bytes;
        for (const auto& entry : entries) {
            bytes.append(entry.second.constData(), static_cast<std::size_t>(entry.second.size()));
        }
        // Taken before compression replaces `bytes`, so a cut stream still declares its full
        // unpacked size and ends too early for it.
        folderSizes.push_back(bytes.size());
        if (lzma == nullptr) {
            coders += std::string("\x01\x01\x00", 3); // one coder: copy
        } else {
            std::string stream;
            LzmaBlob::StringSink sink(stream);
            unsigned char properties[LzmaBlob::PropertiesSize] = {};
            LzmaBlob::compressBuffer(LzmaBlob::Kind::Raw, sink, properties, bytes.data(), bytes.size(), *lzma);
            bytes = stream;
            // The cut rounds down: 0.5 of 101 bytes leaves 50. It applies to LZMA folders; stored
            // ones ignore `kept`.
            if (kept < 1.0)
                bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * kept));
            coders += std::string("\x01\x23\x03\x01\x01\x05", 6); // one coder: LZMA
            coders.append(reinterpret_cast<const char*>(properties), sizeof properties);
        }
        packed += bytes;
        SevenZipWriter::writeNumber(header, bytes.size());
    }
    header += std::string("\x00\x07\x0B", 3); // end of pack info; folders
    SevenZipWriter::writeNumber(header, static_cast<quint64>(folders.size()));
    header += '\x00';
    header += coders;
    header += '\x0C';
    for (const quint64 size : folderSizes) {
        SevenZipWriter::writeNumber(header, size);
    }
    header += std::string("\x00\x08\x0D", 3); // end of folders; entries per folder
    for (const Entries& entries : folders) {
        SevenZipWriter::writeNumber(header, static_cast<quint64>(entries.size()));
    }
    header += '\x09';
    std::string names;
    quint64 fileCount = 0;
    for (const Entries& entries : folders) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // A folder's last size is left out, as a reader gets it from what remains: for entries
            // of 3, 5 and 4 bytes, 3 and 5 are written, and 12 - 8 gives 4.
            if (i + 1 < entries.size()) {
                SevenZipWriter::writeNumber(header, static_cast<quint64>(entries[i].second.size()));
            }
            // Names are UTF-16, low byte first, each ended by two zero bytes: "a" becomes 61 00 00
            // 00. They are gathered now and written after the file count.
            for (const QChar c : entries[i].first) {
                names += static_cast<char>(c.unicode() & 0xFF);
                names += static_cast<char>(c.unicode() >> 8);
            }
            names.append(2, '\0');
            ++fileCount;
        }
    }
    if (crcs != EntryCrcs::None) {
        header += std::string("\x0A\x01", 2); // the CRC of every entry
        for (const Entries& entries : folders) {
            for (const auto& entry : entries) {
                // The CRC is of the unpacked bytes; flipping its lowest bit is certain to give a
                // different value.
                const std::uint32_t crc = Ptv::Archive::Crc32::of(entry.second.constData(), quint64(entry.second.size()))
                                          ^ (crcs == EntryCrcs::Wrong ? 1u : 0u);
                for (int i = 0; i < 4; ++i)
                    header += static_cast<char>(crc >> (8 * i));
            }
        }
    }
    header += std::string("\x00\x00\x05", 3); // end of sizes, of streams; files
    SevenZipWriter::writeNumber(header, fileCount);
    header += '\x11';
    // The size also counts the zero byte written before the names, hence the one added.
    SevenZipWriter::writeNumber(header, static_cast<quint64>(names.size() + 1));
    header += '\x00';
    header += names;
    header.append(2, '\0'); // end of files, of header

    auto appendLE = [](std::string& out, quint64 value, int size) {
        for (int i = 0; i < size; ++i) {
            out += static_cast<char>(value >> (8 * i));
        }
    };
    std::string tail;
    // The total size of the packed streams is the header's offset, which holds only while the
    // archive is joined in the order below.
    appendLE(tail, packed.size(), 8);
    appendLE(tail, header.size(), 8);
    appendLE(tail, Ptv::Archive::Crc32::of(header.data(), header.size()), 4);
    std::string archive("\x37\x7A\xBC\xAF\x27\x1C\x00\x04", 8);
    appendLE(archive, Ptv::Archive::Crc32::of(tail.data(), tail.size()), 4);
    archive += tail + packed + header;
    return QByteArray(archive.data(), static_cast<qsizetype>(archive.size()));
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Opening truncates an older file. write() may just fill a buffer, so flush() is needed for a
    // disk error to show in the result.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

Entries libraryArchiveEntries(quint32 uid, const QString& graphs)
{
    // The same uid goes into the assembly and its description, and "images/thumb.png" is the last
    // entry's path as seen from the folder of metadata.json.
    return {
        {QStringLiteral("assemblies/content/0/lib.mvxasm"), assemblyBytes(uid)},
        {QStringLiteral("assemblies/content/0/lib.xml"), descriptionXml(uid, graphs)},
        {QStringLiteral("assemblies/content/0/metadata.json"),
         QByteArray("{\"thumbnail\": \"images/thumb.png\", \"license\": \"license.txt\"}")},
        {QStringLiteral("assemblies/content/0/images/thumb.png"), QByteArray("\x89PNG not really a picture", 25)},
    };
}

} // namespace CompiledArchiveTestTools
