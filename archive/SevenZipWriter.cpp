#include "archive/SevenZipWriter.h"

#include "archive/EncoderAdmission.h"
#include "archive/LzmaBlob.h"
#include "core/FileSaveDevice.h"
#include "core/PathNames.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <QDateTime>
#include <QIODevice>
#include <QStringView>
#include <QThread>

#include <zlib.h>

namespace Ptv::Archive {

namespace {

// Property identifiers of the 7z format.
enum : unsigned char {
    kEnd = 0x00,
    kHeader = 0x01,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnPackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCRC = 0x0A,
    kFolder = 0x0B,
    kCodersUnPackSize = 0x0C,
    kNumUnPackStream = 0x0D,
    kEmptyStream = 0x0E,
    kEmptyFile = 0x0F,
    kName = 0x11,
    kMTime = 0x14,
    kWinAttributes = 0x15,
    kEncodedHeader = 0x17,
};

constexpr unsigned char kSignature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
constexpr std::uint32_t kNormalFileAttribute = 0x80;
// 100-nanosecond units between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ull;

std::uint32_t crc32Of(const void* data, std::uint64_t size)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong crc = crc32_z(0L, Z_NULL, 0);
    // crc32_z takes a size_t length; feed the run in pieces all the same so
    // that any length fits.
    constexpr std::uint64_t kPiece = 1ull << 30;
    while (size > 0) {
        const std::uint64_t length = std::min(size, kPiece);
        crc = crc32_z(crc, bytes, static_cast<z_size_t>(length));
        bytes += length;
        size -= length;
    }
    return static_cast<std::uint32_t>(crc);
}

void appendByte(std::string& out, unsigned char byte)
{
    out.push_back(static_cast<char>(byte));
}

void appendUInt32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        appendByte(out, static_cast<unsigned char>(value >> (8 * i)));
    }
}

void appendUInt64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        appendByte(out, static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Coder description of one folder: LZMA with its properties, or the copy
// coder. The copy coder's identifier 00 is written out with its size 1
// (bytes 01 00) rather than as an empty identifier: some readers
// (libarchive) cannot read a coder of identifier size 0 in an encoded
// header, and 7-Zip reads both. Kept so on purpose.
void appendCoder(std::string& out, bool compressed, const unsigned char* properties)
{
    if (compressed) {
        out.append("\x23\x03\x01\x01\x05", 5);
        out.append(reinterpret_cast<const char*>(properties), LzmaBlob::PropertiesSize);
    } else {
        out.append("\x01\x00", 2);
    }
}

LzmaBlob::Options lzmaOptions()
{
    LzmaBlob::Options options;
    options.level = 5;
    options.dictionarySize = 16777216;
    options.literalContextBits = 3;
    options.literalPositionBits = 0;
    options.positionBits = 2;
    options.fastBytes = 32;
    options.threads = 2;
    return options;
}

// Takes the encoder's output up to a limit and refuses anything beyond it, so
// that an entry that cannot stay compressed stops its encoding early.
class LimitedSink : public LzmaBlob::Sink
{
public:
    LimitedSink(std::string& target, std::uint64_t limit) : m_target(target), m_limit(limit) {}

    std::size_t write(const void* data, std::size_t size) override
    {
        if (m_target.size() + size > m_limit) {
            m_exceeded = true;
            return 0;
        }
        m_target.append(static_cast<const char*>(data), size);
        return size;
    }

    bool exceeded() const { return m_exceeded; }

private:
    std::string& m_target;
    std::uint64_t m_limit;
    bool m_exceeded = false;
};

// Whether the archive can hold the entry as it is: a name without a 0 code
// unit (the names' separator) that is UTF-16 (no lone surrogate, which a
// reader cannot turn into a name), and bytes to read when it has a size.
bool representable(const SevenZipWriter::Entry& entry)
{
    return entry.name.find(u'\0') == std::u16string::npos
        && QStringView(entry.name.data(), qsizetype(entry.name.size())).isValidUtf16()
        && (entry.data != nullptr || entry.size == 0);
}

struct Record
{
    const SevenZipWriter::Entry* entry = nullptr;
    std::uint64_t packedSize = 0;
    std::string compressedBytes;
    unsigned char properties[LzmaBlob::PropertiesSize] = {};
    bool compressed = false;
};

// Largest compressed size an entry may have and still be kept compressed:
// threshold percent of its size, rounded down, without overflow.
std::uint64_t compressionLimit(std::uint32_t threshold, std::uint64_t size)
{
    return (size / 100) * threshold + (size % 100) * threshold / 100;
}

// The room reserved for an entry's LZMA stream before it is encoded.
std::uint64_t scratchSize(std::uint32_t threshold, std::uint64_t size)
{
    return std::min<std::uint64_t>(size / 2, compressionLimit(threshold, size));
}

// Compresses one entry and decides whether it keeps the LZMA form. A failed
// encoding (the encoder's own failure, or no memory for it) leaves the entry
// stored; so does an encoding that outgrows the limit, which stops there.
void compressRecord(Record& record, std::uint32_t threshold)
{
    const SevenZipWriter::Entry& entry = *record.entry;
    record.packedSize = entry.size;
    record.compressed = false;
    const std::uint64_t limit = compressionLimit(threshold, entry.size);
    try {
        std::string scratch;
        scratch.reserve(static_cast<std::size_t>(scratchSize(threshold, entry.size)));
        LimitedSink sink(scratch, limit);
        const bool ok = LzmaBlob::compressBuffer(LzmaBlob::Kind::Raw, sink, record.properties,
                                                 entry.data, entry.size, lzmaOptions());
        if (ok && !sink.exceeded() && scratch.size() <= limit) {
            record.compressedBytes = std::move(scratch);
            record.packedSize = record.compressedBytes.size();
            record.compressed = true;
        }
    } catch (const std::exception&) {
        record.compressedBytes.clear();
    }
}

// Threads that encode entries at the same time: as asked, or the processors
// this process may run on, at most 8; never more than there are entries.
std::size_t encodingThreads(std::uint32_t asked, std::size_t entries)
{
    constexpr int kMaxThreads = 8;
    const std::size_t threads = asked != 0 ? asked
                                           : static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 1, kMaxThreads));
    return std::max<std::size_t>(1, std::min(threads, entries));
}

// Every entry is an LZMA stream of its own, encoded on one thread: the
// entries are shared out among a few threads, the largest first so that the
// longest encodings do not start last. An encoder (each holds a match finder
// of up to about 200 MB) starts only while those running, the new one
// included, stay within a quarter of the physical memory; the next entry
// waits for room, whichever thread takes it. Each entry's stream depends on
// its bytes alone, so the archive is the same whatever the number of threads
// and whichever finishes first.
void compressRecords(std::vector<Record>& records, const SevenZipWriter::Options& options)
{
    const std::uint32_t threshold = options.compressionThreshold;
    std::vector<Record*> pending;
    for (Record& record : records) {
        // An empty entry never compresses to at most 0 bytes.
        if (record.entry->size > 0) {
            pending.push_back(&record);
        }
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Record* a, const Record* b) { return a->entry->size > b->entry->size; });
    std::vector<std::uint64_t> memory;
    memory.reserve(pending.size());
    for (const Record* record : pending) {
        memory.push_back(SevenZipWriter::encoderMemory(record->entry->size, threshold));
    }
    const std::size_t count = encodingThreads(options.threads, pending.size());
    const std::uint64_t physical =
        options.physicalMemory != 0 ? options.physicalMemory : EncoderAdmission::physicalMemory();
    EncoderAdmission admission(EncoderAdmission::budgetOf(physical), count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    const auto work = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return next == pending.size() || admission.mayStart(memory[next]); });
            if (next == pending.size()) {
                return;
            }
            const std::size_t i = next++;
            admission.start(memory[i]);
            lock.unlock();
            compressRecord(*pending[i], threshold); // answers every failure by storing the entry
            lock.lock();
            admission.finish(memory[i]);
            changed.notify_all();
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < count; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::exception&) {
            break; // fewer threads; the calling thread does the rest
        }
    }
    work();
    for (std::thread& thread : helpers) {
        thread.join();
    }
    if (options.peaks != nullptr) {
        options.peaks->encoders = admission.mostRunning();
        options.peaks->memory = admission.mostMemory();
    }
}

} // namespace

std::uint64_t SevenZipWriter::encoderMemory(std::uint64_t size, std::uint32_t compressionThreshold)
{
    return LzmaBlob::encoderMemory(size, lzmaOptions()) + scratchSize(compressionThreshold, size);
}

void SevenZipWriter::writeNumber(std::string& output, std::uint64_t value)
{
    unsigned char first = 0;
    unsigned char mask = 0x80;
    for (int i = 0; i < 8; ++i) {
        if (value < (1ull << (7 * (i + 1)))) {
            first |= static_cast<unsigned char>(value >> (8 * i));
            appendByte(output, first);
            for (int j = 0; j < i; ++j) {
                appendByte(output, static_cast<unsigned char>(value >> (8 * j)));
            }
            return;
        }
        first |= mask;
        mask >>= 1;
    }
    appendByte(output, 0xFF);
    appendUInt64(output, value);
}

bool SevenZipWriter::buildArchive(const Options& options, std::string& output,
                                  const std::vector<Entry>& entries)
{
    const std::size_t count = entries.size();
    if (options.peaks != nullptr) {
        *options.peaks = {};
    }
    // What the format cannot hold is refused before anything is written: a
    // name is stored with a 0 code unit as its end, so a name holding one
    // would shift every later name and the archive would not read.
    for (const Entry& entry : entries) {
        if (!representable(entry)) {
            return false;
        }
    }

    // No entry: the signature header alone, with an empty next header, as
    // 7-Zip writes it. A header listing zero pack streams is refused by some
    // readers (libarchive).
    if (count == 0) {
        std::string start;
        start.append(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
        appendByte(start, 0);
        appendByte(start, 3);
        const std::string tail(20, '\0');
        appendUInt32(start, crc32Of(tail.data(), tail.size()));
        start += tail;
        output += start;
        return true;
    }

    // Step 1: the packed form of every entry, and the names.
    std::vector<Record> records(count);
    std::u16string names;
    std::uint64_t totalPacked = 0;
    for (std::size_t i = 0; i < count; ++i) {
        records[i].entry = &entries[i];
        records[i].packedSize = entries[i].size;
    }
    if (options.compressionThreshold != 0) {
        compressRecords(records, options);
    }
    for (std::size_t i = 0; i < count; ++i) {
        totalPacked += records[i].packedSize;
        names += entries[i].name;
        names.push_back(u'\0');
    }

    // Step 2: the plain header. An empty entry has no stream of its own: it
    // is marked in the empty-stream and empty-file vectors, the standard 7z
    // form of an empty file (a zero-sized pack stream between others is
    // misread by some readers, libarchive among them). Kept so on purpose,
    // like the signature-only form of an archive without entries above.
    std::vector<const Record*> streams;
    streams.reserve(count);
    for (const Record& record : records) {
        if (record.entry->size > 0) {
            streams.push_back(&record);
        }
    }
    const std::size_t emptyCount = count - streams.size();

    std::string header;
    header.reserve(35 * count + 2 * names.size() + 40);
    appendByte(header, kHeader);
    if (!streams.empty()) {
        appendByte(header, kMainStreamsInfo);

        appendByte(header, kPackInfo);
        writeNumber(header, 0);
        writeNumber(header, streams.size());
        appendByte(header, kSize);
        for (const Record* record : streams) {
            writeNumber(header, record->packedSize);
        }
        appendByte(header, kEnd);

        appendByte(header, kUnPackInfo);
        appendByte(header, kFolder);
        writeNumber(header, streams.size());
        appendByte(header, 0x00); // not external
        for (const Record* record : streams) {
            appendByte(header, 0x01); // one coder
            appendCoder(header, record->compressed, record->properties);
        }
        appendByte(header, kCodersUnPackSize);
        for (const Record* record : streams) {
            writeNumber(header, record->entry->size);
        }
        appendByte(header, kEnd);

        appendByte(header, kSubStreamsInfo);
        appendByte(header, kNumUnPackStream);
        header.append(streams.size(), '\x01');
        appendByte(header, kSize);
        appendByte(header, kCRC);
        appendByte(header, 0x01); // all defined
        for (const Record* record : streams) {
            appendUInt32(header, crc32Of(record->entry->data, record->entry->size));
        }
        appendByte(header, kEnd);
        appendByte(header, kEnd);
    }

    appendByte(header, kFilesInfo);
    writeNumber(header, count);
    if (emptyCount > 0) {
        appendByte(header, kEmptyStream);
        writeNumber(header, (count + 7) / 8);
        std::string vector((count + 7) / 8, '\0');
        for (std::size_t i = 0; i < count; ++i) {
            if (entries[i].size == 0) {
                vector[i / 8] = static_cast<char>(vector[i / 8] | (0x80 >> (i % 8)));
            }
        }
        header += vector;
        // Every empty stream is an empty file, not a folder.
        appendByte(header, kEmptyFile);
        writeNumber(header, (emptyCount + 7) / 8);
        std::string files((emptyCount + 7) / 8, '\0');
        for (std::size_t i = 0; i < emptyCount; ++i) {
            files[i / 8] = static_cast<char>(files[i / 8] | (0x80 >> (i % 8)));
        }
        header += files;
    }
    appendByte(header, kName);
    writeNumber(header, 2 * static_cast<std::uint64_t>(names.size()) + 1);
    appendByte(header, 0x00); // not external
    for (const char16_t unit : names) {
        appendByte(header, static_cast<unsigned char>(unit & 0xFF));
        appendByte(header, static_cast<unsigned char>(unit >> 8));
    }
    if (options.writeModificationTimes) {
        const std::uint64_t now = static_cast<std::uint64_t>(QDateTime::currentSecsSinceEpoch());
        const std::uint64_t fileTime = now * 10000000ull + kFileTimeOf1970;
        appendByte(header, kMTime);
        writeNumber(header, 8 * static_cast<std::uint64_t>(count) + 2);
        appendByte(header, 0x01); // all defined
        appendByte(header, 0x00); // not external
        for (std::size_t i = 0; i < count; ++i) {
            appendUInt64(header, fileTime);
        }
    }
    appendByte(header, kWinAttributes);
    writeNumber(header, 4 * static_cast<std::uint64_t>(count) + 2);
    appendByte(header, 0x01); // all defined
    appendByte(header, 0x00); // not external
    for (std::size_t i = 0; i < count; ++i) {
        appendUInt32(header, kNormalFileAttribute);
    }
    appendByte(header, kEnd);
    appendByte(header, kEnd);

    // Step 3: the packed header. A header whose encoding fails is stored.
    std::string packedHeader;
    unsigned char headerProperties[LzmaBlob::PropertiesSize] = {};
    bool headerCompressed = false;
    if (options.compressionThreshold != 0) {
        LzmaBlob::StringSink sink(packedHeader);
        headerCompressed = LzmaBlob::compressBuffer(LzmaBlob::Kind::Raw, sink, headerProperties,
                                                    header.data(), header.size(), lzmaOptions());
        if (!headerCompressed) {
            packedHeader.clear();
        }
    }
    const std::string& headerStream = headerCompressed ? packedHeader : header;

    // Step 4: the encoded header block.
    std::string block;
    appendByte(block, kEncodedHeader);
    appendByte(block, kPackInfo);
    writeNumber(block, totalPacked);
    appendByte(block, 0x01); // one pack stream
    appendByte(block, kSize);
    writeNumber(block, headerStream.size());
    appendByte(block, kEnd);
    appendByte(block, kUnPackInfo);
    appendByte(block, kFolder);
    appendByte(block, 0x01); // one folder
    appendByte(block, 0x00); // not external
    appendByte(block, 0x01); // one coder
    appendCoder(block, headerCompressed, headerProperties);
    appendByte(block, kCodersUnPackSize);
    writeNumber(block, header.size());
    appendByte(block, kCRC);
    appendByte(block, 0x01);
    appendUInt32(block, crc32Of(header.data(), header.size()));
    appendByte(block, kEnd);
    appendByte(block, kEnd);

    // Step 5: signature header, packed streams, packed header, header block.
    std::string start;
    start.append(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
    appendByte(start, 0);
    appendByte(start, 3);
    std::string tail;
    appendUInt64(tail, totalPacked + headerStream.size());
    appendUInt64(tail, block.size());
    appendUInt32(tail, crc32Of(block.data(), block.size()));
    appendUInt32(start, crc32Of(tail.data(), tail.size()));
    start += tail;

    output.reserve(output.size() + start.size() + totalPacked + headerStream.size() + block.size());
    output += start;
    for (const Record& record : records) {
        if (record.compressed) {
            output += record.compressedBytes;
        } else if (record.entry->size > 0) {
            output.append(static_cast<const char*>(record.entry->data), record.entry->size);
        }
    }
    output += headerStream;
    output += block;
    return true;
}

bool SevenZipWriter::writeDevice(int compressionThreshold, QIODevice& device, const SourceFiles& files)
{
    std::vector<Entry> entries;
    entries.reserve(files.size());
    for (const SourceFile& file : files) {
        Entry entry;
        const QString& name = file.name;
        const qsizetype end = name.indexOf(QChar(u'\0'));
        const QStringView kept = end < 0 ? QStringView(name) : QStringView(name).left(end);
        entry.name.assign(kept.utf16(), kept.utf16() + kept.size());
        entry.data = file.bytes.constData();
        entry.size = static_cast<std::uint64_t>(file.bytes.size());
        entries.push_back(std::move(entry));
    }

    Options options;
    options.compressionThreshold = static_cast<std::uint32_t>(std::max(0, compressionThreshold));
    options.writeModificationTimes = true;
    std::string archive;
    if (!buildArchive(options, archive, entries)) {
        return false;
    }
    const qint64 size = static_cast<qint64>(archive.size());
    return device.write(archive.data(), size) == size;
}

bool SevenZipWriter::writeFile(int compressionThreshold, const QString& path, const SourceFiles& files,
                               QString* error)
{
    // The archive goes to a temporary file beside the target, which replaces
    // the target only once every byte is on disk: never a device, a FIFO or
    // a socket, and a failed write leaves an earlier archive whole.
    Ptv::Core::FileSaveDevice file(path);
    const auto failed = [&file, error](const QString& reason) {
        if (error)
            *error = reason.isEmpty() ? file.errorString() : reason;
        return false;
    };
    // An entry's name is UTF-16: a file name holding bytes that are not
    // UTF-8 has no such form, and is refused before anything is written.
    for (const SourceFile& source : files) {
        if (!source.name.isValidUtf16())
            return failed(QStringLiteral("the entry %1 names a file whose name holds bytes that are not UTF-8, which a "
                                         "7z archive cannot hold")
                              .arg(Ptv::Core::PathNames::shown(source.name)));
    }
    if (!file.open(QIODevice::WriteOnly))
        return failed({});
    if (!writeDevice(compressionThreshold, file, files)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(reason.isEmpty() ? QStringLiteral("the archive cannot be built") : reason);
    }
    if (!file.commit())
        return failed({});
    return true;
}

} // namespace Ptv::Archive
