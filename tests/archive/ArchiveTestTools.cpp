/*
 * Builds input data for the archive tests, writes archives to test against, and reads archives
 * back by three separate routes: the 7-Zip command, libarchive and the program's own
 * SevenZipReader. The functions share no state, so tests can call them in any order. Listing goes
 * through runSevenZip, which first asks sevenZipProgram for an executable and reports its absence
 * as a failed run. The libarchive reader and writer exchange the same ReadEntry records that
 * expectEntriesReadBack compares with the program's reader, so one list of entries can serve a
 * whole round trip. craftSevenZip instead lays out archive bytes by hand, and appendSevenZipNumber
 * encodes numbers in the form that 7z headers use.
 */
#include "ArchiveTestTools.h"

#include "archive/SevenZipReader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

namespace ArchiveTestTools {

QByteArray noise(qsizetype size, std::uint32_t seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The + 1 keeps seed 0 usable: its state would otherwise be zero, and an xorshift generator
    // never leaves zero.
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (qsizetype i = 0; i < size; ++i) {
        // xorshift64*
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // Takes the top byte of the product, since the high bits of the multiplied state are the
        // best mixed.
        bytes[i] = static_cast<char>((state * 0x2545F4914F6CDD1Dull) >> 56);
    }
    return bytes;
}

// The same size and variant give the same text, because all numbers come from a generator seeded
// by the variant alone. The size is a lower bound: nodes are added whole until it is reached and
// the closing tags come after that, so a size of 0 gives just the opening and closing tags.
QByteArray packageXml(qsizetype size, int variant)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><identifier v=\"pkg"
                     + QByteArray::number(variant) + "\"/><content>\n";
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(variant) * 7919u;
    int node = 0;
    while (xml.size() < size) {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, so the cast to int cannot turn negative.
        const int uid = static_cast<int>(state >> 8);
        xml += "<compNode><uid v=\"" + QByteArray::number(uid) + "\"/><GUILayout><gpos v=\""
               + QByteArray::number((state >> 4) % 2000) + " " + QByteArray::number(node * 48)
               + " 0\"/></GUILayout><compImplementation><compFilter><filter v=\"blend\"/>"
               + "<parameters><parameter><name v=\"opacitymult\"/><paramValue><constantValueFloat1 v=\""
               + QByteArray::number(((state >> 12) % 1000) / 1000.0) + "\"/></paramValue></parameter>"
               + "</parameters></compFilter></compImplementation><connections><connection>"
               + "<identifier v=\"source\"/><connRef v=\"" + QByteArray::number(uid ^ 0x5a5a)
               + "\"/></connection></connections></compNode>\n";
        ++node;
    }
    xml += "</content></package>\n";
    return xml;
}

QString crcText(const QByteArray& bytes)
{
    // The inner call with a null buffer returns zlib's starting value, to which the outer call
    // adds the bytes. Empty input therefore gives "00000000".
    const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                              static_cast<z_size_t>(bytes.size()));
    // Pads with zeros to eight digits, as 0x1A2B becomes "00001A2B"; without the padding a CRC
    // with leading zeros would not match the listed text.
    return QStringLiteral("%1").arg(static_cast<qulonglong>(crc), 8, 16, QLatin1Char('0')).toUpper();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An empty file and an unreadable one give the same result, so a caller that must tell them
    // apart has to check separately.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString sevenZipProgram()
{
    for (const char* name : {"7zz", "7z", "7za"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

// exitCode keeps its default of -1 when no program is found or the wait fails, and is set to -1
// after a crash, so a caller needs just the test against 0. In the first two cases output holds a
// message from here instead of the tool's text.
ToolRun runSevenZip(const QStringList& arguments, const QString& workingFolder)
{
    ToolRun run;
    const QString program = sevenZipProgram();
    if (program.isEmpty()) {
        run.output = QStringLiteral("no 7-Zip command (7zz or 7z) on this machine");
        return run;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // Merges standard error into standard output, so that the tool's error messages reach
    // run.output too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty()) {
        process.setWorkingDirectory(workingFolder);
    }
    process.start(program, arguments);
    // Waits at most two minutes. A program that fails to start also ends up here, since
    // waitForFinished then returns false.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        process.waitForFinished();
        run.output = QStringLiteral("7-Zip did not finish");
        return run;
    }
    run.output = QString::fromUtf8(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Appends to entries without clearing them. On failure the list is untouched and error, when not
// null, receives the tool's output.
bool listWithSevenZip(const QString& archive, QList<ListedEntry>& entries, QString* error)
{
    const ToolRun run = runSevenZip({QStringLiteral("l"), QStringLiteral("-slt"), archive});
    if (run.exitCode != 0) {
        if (error != nullptr) {
            *error = run.output;
        }
        return false;
    }
    // Entries follow the "----------" line, one "Key = value" block each.
    const QStringList lines = run.output.split(QLatin1Char('\n'));
    // The archive's own properties come before the dashes and include a Path line as well, which
    // must not be taken for an entry.
    bool inEntries = false;
    ListedEntry* current = nullptr;
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        if (line == QLatin1String("----------")) {
            inEntries = true;
            continue;
        }
        if (!inEntries) {
            continue;
        }
        // "Key = value", or "Key =" when the value is empty.
        QString key = line;
        QString value;
        // Splits at the first " =", so "Path = a = b" gives the key "Path" and the value "a = b".
        // Searching for " = " would miss keys with an empty value.
        const qsizetype equals = line.indexOf(QLatin1String(" ="));
        if (equals >= 0) {
            key = line.left(equals);
            value = line.mid(equals + 2).trimmed();
        }
        if (key == QLatin1String("Path")) {
            entries.append(ListedEntry());
            // The pointer stays valid until the next append, which may move the list's storage;
            // that append is directly followed by a new assignment here.
            current = &entries.last();
            current->path = value;
        } else if (current == nullptr) {
            continue;
        } else if (key == QLatin1String("Size")) {
            // An empty value parses as 0, while a key that never appears leaves the field at -1.
            // The same holds for the packed size.
            current->size = value.toLongLong();
        } else if (key == QLatin1String("Packed Size")) {
            current->packedSize = value.toLongLong();
        } else if (key == QLatin1String("Modified")) {
            current->modified = value;
        } else if (key == QLatin1String("Attributes")) {
            current->attributes = value;
        } else if (key == QLatin1String("CRC")) {
            current->crc = value;
        } else if (key == QLatin1String("Method")) {
            current->method = value;
        } else if (key == QLatin1String("Block")) {
            current->block = value;
        }
    }
    return true;
}

// Entries are appended as they are completed, so those read before an error stay in the list when
// this returns false.
bool readWithLibarchive(const QString& archivePath, QList<ReadEntry>& entries, QString* error)
{
    struct archive* reader = archive_read_new();
    archive_read_support_format_7zip(reader);
    // Copies the error text before freeing the reader, which owns that string. Each failing path
    // returns through this lambda, so the reader is released exactly once.
    auto fail = [&](const char* what) {
        if (error != nullptr) {
            const char* text = archive_error_string(reader);
            *error = QString::fromLatin1(what) + QStringLiteral(": ")
                     + QString::fromUtf8(text != nullptr ? text : "(no message)");
        }
        archive_read_free(reader);
        return false;
    };
    const QByteArray path = QFile::encodeName(archivePath);
    if (archive_read_open_filename(reader, path.constData(), 1 << 16) != ARCHIVE_OK) {
        return fail("open");
    }
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int result = archive_read_next_header(reader, &entry);
        if (result == ARCHIVE_EOF) {
            break;
        }
        // Warnings count as failures too, since anything but ARCHIVE_OK or the end of the archive
        // stops the read.
        if (result != ARCHIVE_OK) {
            return fail("header");
        }
        ReadEntry read;
        // Prefers the wide name, and falls back to the narrow one, read as UTF-8, when libarchive
        // cannot supply it. The entry belongs to the reader and is not freed here.
        const wchar_t* wide = archive_entry_pathname_w(entry);
        read.path = wide != nullptr ? QString::fromWCharArray(wide)
                                    : QString::fromUtf8(archive_entry_pathname(entry));
        read.isDirectory = archive_entry_filetype(entry) == AE_IFDIR;
        char buffer[1 << 16];
        for (;;) {
            // One call may return just part of the data; 0 marks the end of the entry and a
            // negative value an error.
            const la_ssize_t got = archive_read_data(reader, buffer, sizeof buffer);
            if (got < 0) {
                return fail("data");
            }
            if (got == 0) {
                break;
            }
            read.bytes.append(buffer, static_cast<qsizetype>(got));
        }
        entries.append(read);
    }
    archive_read_free(reader);
    return true;
}

bool writeWithLibarchive(const QString& archivePath, const QList<ReadEntry>& entries, const QString& compression,
                         QString* error)
{
    struct archive* writer = archive_write_new();
    auto fail = [&](const char* what) {
        if (error != nullptr) {
            const char* text = archive_error_string(writer);
            *error = QString::fromLatin1(what) + QStringLiteral(": ")
                     + QString::fromUtf8(text != nullptr ? text : "(no message)");
        }
        archive_write_free(writer);
        return false;
    };
    // The order matters to libarchive: the format must be chosen before its options are set, and
    // both come before the file is opened.
    if (archive_write_set_format_7zip(writer) != ARCHIVE_OK) {
        return fail("format");
    }
    // An empty string leaves libarchive's default compression in place.
    if (!compression.isEmpty()
        && archive_write_set_format_option(writer, "7zip", "compression", compression.toUtf8().constData())
               != ARCHIVE_OK) {
        return fail("option");
    }
    const QByteArray path = QFile::encodeName(archivePath);
    if (archive_write_open_filename(writer, path.constData()) != ARCHIVE_OK) {
        return fail("open");
    }
    for (const ReadEntry& item : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname_w(entry, item.path.toStdWString().c_str());
        archive_entry_set_filetype(entry, item.isDirectory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, item.isDirectory ? 0755 : 0644);
        // The size must be known before the header is written, and the data that follows has to
        // match it.
        archive_entry_set_size(entry, item.isDirectory ? 0 : item.bytes.size());
        // Directories and empty files end with the header. For others, a write that returns fewer
        // bytes than requested counts as failure.
        const bool written = archive_write_header(writer, entry) == ARCHIVE_OK
                             && (item.isDirectory || item.bytes.isEmpty()
                                 || archive_write_data(writer, item.bytes.constData(),
                                                       static_cast<size_t>(item.bytes.size()))
                                        == item.bytes.size());
        // Freed before the result is checked, so the failing path does not leak the entry.
        archive_entry_free(entry);
        if (!written) {
            return fail("entry");
        }
    }
    // Closing finishes the archive and can still fail, so it is checked separately while the
    // writer can still supply the error text.
    if (archive_write_close(writer) != ARCHIVE_OK) {
        return fail("close");
    }
    archive_write_free(writer);
    return true;
}

// The leading one bits of the first byte count the bytes that follow, and its remaining low bits
// hold the top of the value; the rest follows lowest byte first. For 0x1234 one extra byte is
// needed: the first byte is 0x80 | 0x12 = 0x92, then comes 0x34. Values below 128 take a single
// byte.
void appendSevenZipNumber(QByteArray& bytes, quint64 value)
{
    unsigned char first = 0;
    unsigned char mask = 0x80;
    int i = 0;
    // If no length fits, the loop ends with i at 8 and first at 0xFF, and all eight bytes of the
    // value follow. The largest shift in the test is 56, so it stays within 64 bits.
    for (; i < 8; ++i) {
        if (value < (quint64(1) << (7 * (i + 1)))) {
            first |= static_cast<unsigned char>(value >> (8 * i));
            break;
        }
        first |= mask;
        mask >>= 1;
    }
    bytes.append(static_cast<char>(first));
    for (int k = 0; k < i; ++k) {
        bytes.append(static_cast<char>(value >> (8 * k)));
    }
}

// A failed ASSERT leaves this function but not the calling test, which goes on unless it checks
// for fatal failures itself.
void expectEntriesReadBack(const QByteArray& archive, const QList<ReadEntry>& entries, bool reverse,
                           qsizetype headLength)
{
    // QBuffer needs a non-const array that outlives it; declaring bytes, device and reader in this
    // order destroys them in reverse.
    QByteArray bytes = archive;
    QBuffer device(&bytes);
    Ptv::Archive::SevenZipReader reader(&device);
    ASSERT_TRUE(reader.open());
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const ReadEntry& entry = entries[reverse ? entries.size() - 1 - k : k];
        SCOPED_TRACE(entry.path.toStdString());
        quint32 index = 0;
        ASSERT_TRUE(reader.findEntry(entry.path, index));
        if (headLength != 0) {
            QByteArray head;
            ASSERT_TRUE(reader.readEntryHead(index, static_cast<quint64>(headLength), head));
            // For an entry shorter than headLength, left() gives the whole entry, so the reader is
            // expected to return just that. A mismatch prints the size instead of the contents.
            EXPECT_TRUE(head == entry.bytes.left(headLength)) << head.size() << " bytes";
        }
        QByteArray read;
        ASSERT_TRUE(reader.readEntry(index, read));
        EXPECT_TRUE(read == entry.bytes) << read.size() << " bytes";
    }
}

// The result is 8 signature and version bytes, a 4-byte CRC and the 20-byte tail, 32 bytes in all,
// then the packed streams and the header.
QByteArray craftSevenZip(const QByteArray& packedStreams, const QByteArray& header, const qint64* nextHeaderCrc)
{
    auto crc = [](const QByteArray& bytes) {
        return static_cast<quint32>(crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                                            static_cast<z_size_t>(bytes.size())));
    };
    auto appendLE = [](QByteArray& out, quint64 value, int size) {
        for (int i = 0; i < size; ++i) {
            out.append(static_cast<char>(value >> (8 * i)));
        }
    };
    QByteArray tail;
    // The header's offset counts from the end of those 32 bytes, so it equals the length of the
    // packed streams.
    appendLE(tail, static_cast<quint64>(packedStreams.size()), 8);
    appendLE(tail, static_cast<quint64>(header.size()), 8);
    // A pointer lets any value, 0 included, be given as the CRC; its low four bytes are written.
    // The tail's own CRC is computed afterwards and covers the replaced value, so it still
    // matches.
    appendLE(tail, nextHeaderCrc != nullptr ? static_cast<quint64>(*nextHeaderCrc) : crc(header), 4);
    // The explicit length is needed because the literal contains a zero byte, where the text would
    // otherwise end.
    QByteArray archive("\x37\x7A\xBC\xAF\x27\x1C\x00\x04", 8);
    appendLE(archive, crc(tail), 4);
    archive += tail + packedStreams + header;
    return archive;
}

} // namespace ArchiveTestTools
