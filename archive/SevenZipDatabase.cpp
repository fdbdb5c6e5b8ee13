/*
 * Parses the headers of a 7z archive into the packed stream, folder and entry tables of the
 * database. The read method runs readFrom, which checks the 32-byte start header, loads the header
 * it points to and, as long as that one is encoded, unpacks it and looks again. The plain header
 * is then parsed section by section through one HeaderReader, whose position the read functions
 * share, so each must consume exactly its own section. StreamsInfo carries the stream tables
 * between the steps, and assignStreams comes last because it needs both the streams and the
 * entries.
 */
#include "archive/SevenZipDatabase.h"

#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "archive/Crc32.h"
#include "archive/SevenZipFolderDecoder.h"
#include "archive/SevenZipSource.h"

namespace Ptv::Archive {

namespace SevenZipHeaderIds {

// Property identifiers of the 7z format.
enum : std::uint64_t {
    End = 0x00,
    Header = 0x01,
    ArchiveProperties = 0x02,
    AdditionalStreamsInfo = 0x03,
    MainStreamsInfo = 0x04,
    FilesInfo = 0x05,
    PackInfo = 0x06,
    UnPackInfo = 0x07,
    SubStreamsInfo = 0x08,
    Size = 0x09,
    Crc = 0x0A,
    Folder = 0x0B,
    CodersUnPackSize = 0x0C,
    NumUnPackStream = 0x0D,
    EmptyStream = 0x0E,
    EmptyFile = 0x0F,
    Name = 0x11,
    WinAttributes = 0x15,
    EncodedHeader = 0x17,
};

constexpr unsigned char signature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
// The directory bit of the Windows file attributes; readFilesInfo heeds it for entries without a
// stream.
constexpr std::uint32_t directoryAttribute = 0x10;
// Coders and streams per folder; 7-Zip itself never goes beyond a few.
constexpr std::uint64_t maxCoders = 64;
// With both limits a folder has at most 64 * 64 = 4096 streams each way, which keeps the sums and
// tables in readFolder small.
constexpr std::uint64_t maxCoderStreams = 64;
// An encoded header may hold another encoded header; a few levels at most.
constexpr int maxHeaderLevels = 4;

/// Whether a table of `count` records of `recordSize` bytes stays within
/// the memory limit. A header within the limit may still count more
/// records than the limit can hold, each record taking many times the
/// header bytes that announce it.
bool tableFits(std::uint64_t count, std::size_t recordSize, std::uint64_t memoryLimit)
{
    // Dividing the limit instead of multiplying the count means a huge count cannot wrap around
    // and pass. With a limit of 1000 and records of 16 bytes, up to 62 records fit.
    return count <= memoryLimit / recordSize;
}

/// Bounds-checked reading of header bytes. Every read answers false at the
/// end of the bytes instead of going past them.
class HeaderReader
{
public:
    // The reader borrows the bytes and does not copy them, so the buffer must stay alive and
    // unchanged while the reader or one made by sub is in use.
    HeaderReader(const unsigned char* data, std::uint64_t size) : m_data(data), m_size(size) {}

    // Cannot wrap, because each method checks the bytes left before it moves the position, so the
    // position never passes the size.
    std::uint64_t remaining() const { return m_size - m_position; }

    bool byte(unsigned char& value)
    {
        if (remaining() < 1)
            return false;
        value = m_data[m_position++];
        return true;
    }

    /// A 7z variable-length number.
    bool number(std::uint64_t& value)
    {
        unsigned char first = 0;
        if (!byte(first))
            return false;
        // The leading one bits of the first byte tell how many bytes follow, lowest byte first;
        // the bits below the first zero bit are the top of the value. For 0x81 0x02 the first turn
        // takes 0x02 as the low byte, the second finds bit 0x40 clear and adds (0x81 & 0x3F) << 8,
        // giving 258.
        unsigned char mask = 0x80;
        value = 0;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0) {
                const std::uint64_t high = first & (mask - 1u);
                value |= high << (8 * i);
                return true;
            }
            unsigned char next = 0;
            if (!byte(next))
                return false;
            value |= static_cast<std::uint64_t>(next) << (8 * i);
            mask >>= 1;
        }
        // Reached when the first byte is 0xFF: all eight bytes that follow make up the value and
        // the first byte adds no bits.
        return true;
    }

    /// A number that counts items each needing at least one byte of what
    /// follows: larger counts cannot be sound and are refused before any
    /// allocation.
    bool count(std::uint64_t& value) { return number(value) && value <= remaining(); }

    bool uint32(std::uint32_t& value)
    {
        if (remaining() < 4)
            return false;
        // Assembled byte by byte, lowest first, so neither the alignment of the data nor the byte
        // order of the machine matters.
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(m_data[m_position + i]) << (8 * i);
        m_position += 4;
        return true;
    }

    bool bytes(std::uint64_t length, QByteArray& out)
    {
        if (length > remaining())
            return false;
        // This constructor makes a deep copy, so the result stays valid after the header buffer is
        // replaced.
        out = QByteArray(reinterpret_cast<const char*>(m_data + m_position), static_cast<qsizetype>(length));
        m_position += length;
        return true;
    }

    bool skip(std::uint64_t length)
    {
        if (length > remaining())
            return false;
        m_position += length;
        return true;
    }

    /// A reader over the next `length` bytes, which this reader skips.
    bool sub(std::uint64_t length, HeaderReader& out)
    {
        if (length > remaining())
            return false;
        // The new reader starts at position 0 and cannot see past its own bytes. This reader moves
        // past the whole block at once, however much of it the other one later consumes.
        out = HeaderReader(m_data + m_position, length);
        m_position += length;
        return true;
    }

    /// A bit vector of `count` bits, highest bit first in each byte.
    bool bits(std::uint64_t count, std::vector<bool>& out)
    {
        // Checks for all the bytes up front, rounded up, so the loop can index without checks of
        // its own: 10 bits need 2 bytes, and bit 8 is the 0x80 bit of the second.
        if ((count + 7) / 8 > remaining())
            return false;
        out.assign(count, false);
        unsigned char current = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (i % 8 == 0)
                current = m_data[m_position++];
            out[i] = (current & (0x80 >> (i % 8))) != 0;
        }
        return true;
    }

    /// A bit vector preceded by its "all defined" byte.
    bool definedBits(std::uint64_t count, std::vector<bool>& out)
    {
        unsigned char all = 0;
        if (!byte(all))
            return false;
        // A nonzero byte stands for the whole vector, and no bits follow it in the header.
        if (all != 0) {
            out.assign(count, true);
            return true;
        }
        return bits(count, out);
    }

    /// Skips the properties up to the next id and reads that id: unknown
    /// properties are (id, size, data) records.
    bool skipUnknownUntil(std::uint64_t& id)
    {
        std::uint64_t size = 0;
        return number(size) && skip(size) && number(id);
    }

private:
    const unsigned char* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};

// Reads the bits telling which items have a CRC, then one 32-bit value for each that has. With 3
// items and bits 1, 0, 1, eight bytes of values follow and values[1] stays 0.
bool readDigests(HeaderReader& reader, std::uint64_t count, std::vector<bool>& defined,
                 std::vector<std::uint32_t>& values)
{
    if (!reader.definedBits(count, defined))
        return false;
    values.assign(count, 0);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (defined[i] && !reader.uint32(values[i]))
            return false;
    }
    return true;
}

/// Reads the properties that stand up to End, `id` holding the first: each
/// digest record (of `count` items) into `defined`/`values`, then `onDigests`
/// when given; unknown properties are skipped.
bool readDigestsUntilEnd(HeaderReader& reader, std::uint64_t& id, std::uint64_t count, std::vector<bool>& defined,
                         std::vector<std::uint32_t>& values, const std::function<void()>& onDigests = {})
{
    while (id != End) {
        if (id == Crc) {
            if (!readDigests(reader, count, defined, values))
                return false;
            if (onDigests)
                onDigests();
            // The loop relies on id holding the next property at each turn. On success End itself
            // has been consumed, so the caller goes on with the number after it.
            if (!reader.number(id))
                return false;
        } else if (!reader.skipUnknownUntil(id)) {
            return false;
        }
    }
    return true;
}

// Reads one folder: its coders, the bind pairs that feed the output of one coder to the input of
// another, and the inputs fed from packed streams. Stream indices count through all coders in
// order. The sizes in outSizes stay 0 until readUnpackInfo fills them in.
bool readFolder(HeaderReader& reader, SevenZipDatabase::Folder& folder)
{
    std::uint64_t coderCount = 0;
    if (!reader.number(coderCount) || coderCount == 0 || coderCount > maxCoders)
        return false;
    std::uint64_t totalIn = 0;
    std::uint64_t totalOut = 0;
    for (std::uint64_t i = 0; i < coderCount; ++i) {
        unsigned char flags = 0;
        if (!reader.byte(flags) || (flags & 0x80) != 0) // alternative methods: never written
            return false;
        SevenZipDatabase::Coder coder;
        // The low four bits of the flags are the length of the method id, so an id has at most 15
        // bytes.
        if (!reader.bytes(flags & 0x0F, coder.method))
            return false;
        // Without this flag the coder keeps its defaults of one stream in and one out. An output
        // count of 0 is refused, so totalOut is at least 1 after the loop.
        if ((flags & 0x10) != 0) {
            std::uint64_t in = 0;
            std::uint64_t out = 0;
            if (!reader.number(in) || !reader.number(out) || in > maxCoderStreams || out > maxCoderStreams
                || out == 0)
                return false;
            coder.inStreams = static_cast<std::uint32_t>(in);
            coder.outStreams = static_cast<std::uint32_t>(out);
        }
        if ((flags & 0x20) != 0) {
            std::uint64_t size = 0;
            if (!reader.number(size) || !reader.bytes(size, coder.properties))
                return false;
        }
        totalIn += coder.inStreams;
        totalOut += coder.outStreams;
        folder.coders.push_back(std::move(coder));
    }
    // Every output but one feeds another coder, and totalOut is at least 1, so this cannot wrap. A
    // coder with 4 inputs and 1 output plus three plain coders gives 7 inputs and 4 outputs: 3
    // bind pairs, leaving 4 inputs for packed streams.
    const std::uint64_t bindPairCount = totalOut - 1;
    if (bindPairCount > totalIn)
        return false;
    // Marks the inputs and outputs already taken, so that no stream is bound twice. The packed
    // streams below use inBound in the same way.
    std::vector<bool> inBound(totalIn, false);
    std::vector<bool> outBound(totalOut, false);
    for (std::uint64_t i = 0; i < bindPairCount; ++i) {
        std::uint64_t in = 0;
        std::uint64_t out = 0;
        if (!reader.number(in) || !reader.number(out) || in >= totalIn || out >= totalOut || inBound[in]
            || outBound[out])
            return false;
        inBound[in] = outBound[out] = true;
        folder.bindPairs.emplace_back(in, out);
    }
    const std::uint64_t packedCount = totalIn - bindPairCount;
    if (packedCount == 0)
        return false;
    // A single packed stream is not listed in the header, since it can only feed the one input
    // left unbound. With several, their order matters and the header lists an index for each.
    if (packedCount == 1) {
        for (std::uint64_t i = 0; i < totalIn; ++i) {
            if (!inBound[i]) {
                folder.packedStreams.push_back(i);
                break;
            }
        }
    } else {
        for (std::uint64_t i = 0; i < packedCount; ++i) {
            std::uint64_t in = 0;
            if (!reader.number(in) || in >= totalIn || inBound[in])
                return false;
            inBound[in] = true;
            folder.packedStreams.push_back(in);
        }
    }
    if (folder.packedStreams.size() != packedCount)
        return false;
    // totalOut is no valid index and stands for "none found". As totalOut - 1 different outputs
    // are bound, one is left, and its bytes are those of the folder.
    folder.mainOutStream = totalOut;
    for (std::uint64_t i = 0; i < totalOut; ++i) {
        if (!outBound[i]) {
            folder.mainOutStream = i;
            break;
        }
    }
    if (folder.mainOutStream == totalOut)
        return false;
    // One size for each output, which makes outSizes[mainOutStream] in unpackSize a valid index
    // from here on.
    folder.outSizes.assign(totalOut, 0);
    return true;
}

/// Streams information: packed streams, folders and, optionally, how each
/// folder splits into entries (sizes and CRCs per entry).
struct StreamsInfo
{
    // Counted from the end of the 32-byte signature header, not from the start of the archive.
    std::uint64_t packPosition = 0;
    std::vector<std::uint64_t> packSizes;
    std::vector<SevenZipDatabase::Folder> folders;
    // This vector and the two after it run in parallel: one item per unpacked stream, through all
    // folders in folder order. assignStreams reads the three with one index.
    std::vector<std::uint64_t> streamSizes;
    std::vector<bool> streamCrcDefined;
    std::vector<std::uint32_t> streamCrcs;
};

bool readPackInfo(HeaderReader& reader, StreamsInfo& info, std::uint64_t memoryLimit)
{
    std::uint64_t count = 0;
    // Each packed stream takes its size and its offset.
    if (!reader.number(info.packPosition) || !reader.count(count)
        || !tableFits(count, 2 * sizeof(std::uint64_t), memoryLimit))
        return false;
    std::uint64_t id = 0;
    if (!reader.number(id))
        return false;
    if (id == Size) {
        // The count has passed the checks against the bytes left and the memory limit, so the
        // allocation is bounded.
        info.packSizes.resize(count);
        for (std::uint64_t& size : info.packSizes) {
            if (!reader.number(size))
                return false;
        }
        if (!reader.number(id))
            return false;
    } else if (count != 0) {
        return false;
    }
    // CRCs of packed streams are read to get past them and then dropped.
    std::vector<bool> defined;
    std::vector<std::uint32_t> values;
    return readDigestsUntilEnd(reader, id, count, defined, values);
}

// Reads the folders in two passes, because the header first describes all folders and then lists
// the unpacked sizes of all their outputs.
bool readUnpackInfo(HeaderReader& reader, StreamsInfo& info, std::uint64_t memoryLimit)
{
    std::uint64_t id = 0;
    std::uint64_t count = 0;
    unsigned char external = 0;
    // The order of the tests matters: they run from left to right as the fields stand in the
    // header, and the count is checked before the resize below. A nonzero external byte is
    // refused.
    if (!reader.number(id) || id != Folder || !reader.count(count)
        || !tableFits(count, sizeof(SevenZipDatabase::Folder), memoryLimit) || !reader.byte(external)
        || external != 0)
        return false;
    info.folders.resize(count);
    std::uint64_t firstPack = 0;
    for (SevenZipDatabase::Folder& folder : info.folders) {
        if (!readFolder(reader, folder))
            return false;
        // Packed streams are dealt out to the folders in order. Folders using 1, 4 and 1 of them
        // start at 0, 1 and 5.
        folder.firstPackStream = firstPack;
        firstPack += folder.packedStreams.size();
    }
    if (!reader.number(id) || id != CodersUnPackSize)
        return false;
    for (SevenZipDatabase::Folder& folder : info.folders) {
        for (std::uint64_t& size : folder.outSizes) {
            if (!reader.number(size))
                return false;
        }
    }
    if (!reader.number(id))
        return false;
    std::vector<bool> defined;
    std::vector<std::uint32_t> values;
    // The callback runs right after a digest record has filled both vectors, while they are still
    // in scope. Without such a record the folders keep crcDefined false.
    return readDigestsUntilEnd(reader, id, count, defined, values, [&info, &defined, &values, count] {
        for (std::uint64_t i = 0; i < count; ++i) {
            info.folders[i].crcDefined = defined[i];
            info.folders[i].crc = values[i];
        }
    });
}

// Splits the folders into their entry streams. It needs the folders with their sizes and CRCs in
// place, so it must run after readUnpackInfo. Without a NumUnPackStream record each folder keeps
// its default of one stream.
bool readSubStreamsInfo(HeaderReader& reader, StreamsInfo& info, std::uint64_t memoryLimit)
{
    std::uint64_t id = 0;
    if (!reader.number(id))
        return false;
    if (id == NumUnPackStream) {
        // Each stream takes its size, its CRC and whether it has one.
        std::uint64_t streams = 0;
        for (SevenZipDatabase::Folder& folder : info.folders) {
            // A folder of n streams lists n - 1 sizes of at least one byte each, hence the 1 added
            // to the bytes left.
            if (!reader.number(folder.streamCount) || folder.streamCount > reader.remaining() + 1)
                return false;
            streams += folder.streamCount;
            if (!tableFits(streams, sizeof(std::uint64_t) + sizeof(std::uint32_t) + 1, memoryLimit))
                return false;
        }
        if (!reader.number(id))
            return false;
    }
    info.streamSizes.clear();
    for (const SevenZipDatabase::Folder& folder : info.folders) {
        if (folder.streamCount == 0)
            continue;
        std::uint64_t sum = 0;
        for (std::uint64_t j = 1; j < folder.streamCount; ++j) {
            std::uint64_t size = 0;
            // Each size must fit in what is left of the folder, so sum never exceeds unpackSize
            // and the subtractions here and below cannot wrap.
            if (id != Size || !reader.number(size) || size > folder.unpackSize() - sum)
                return false;
            sum += size;
            info.streamSizes.push_back(size);
        }
        // The last size is not stored but is the rest of the folder: 100 bytes in 3 streams with
        // 30 and 50 listed leave 20 for the third. A folder of one stream gets its whole size this
        // way, with no Size record needed.
        info.streamSizes.push_back(folder.unpackSize() - sum);
    }
    // The id was kept at Size while the sizes were read, as the loop tests it; now it moves on to
    // the property after them.
    if (id == Size && !reader.number(id))
        return false;

    // Digests: a folder of one entry with a CRC of its own gives it to the
    // entry; every other entry may have one here.
    std::uint64_t missing = 0;
    for (const SevenZipDatabase::Folder& folder : info.folders) {
        if (!(folder.streamCount == 1 && folder.crcDefined))
            missing += folder.streamCount;
    }
    // These start as "no CRC", which is what the streams keep if there is no digest record.
    std::vector<bool> defined(missing, false);
    std::vector<std::uint32_t> values(missing, 0);
    if (!readDigestsUntilEnd(reader, id, missing, defined, values))
        return false;
    info.streamCrcDefined.clear();
    info.streamCrcs.clear();
    // Walks the digests just read, and so stands still for a folder that gives its own CRC. With
    // folders of 1 stream (CRC known), 3 and 0 streams, 3 digests are read and all go to the
    // second folder.
    std::uint64_t next = 0;
    for (const SevenZipDatabase::Folder& folder : info.folders) {
        if (folder.streamCount == 1 && folder.crcDefined) {
            info.streamCrcDefined.push_back(true);
            info.streamCrcs.push_back(folder.crc);
            continue;
        }
        for (std::uint64_t j = 0; j < folder.streamCount; ++j, ++next) {
            info.streamCrcDefined.push_back(defined[next]);
            info.streamCrcs.push_back(values[next]);
        }
    }
    return true;
}

// Reads the sections in their fixed order. Each may be absent, in which case id is carried on to
// the next test, and anything left over that is not End is refused.
bool readStreamsInfo(HeaderReader& reader, StreamsInfo& info, std::uint64_t memoryLimit)
{
    std::uint64_t id = 0;
    if (!reader.number(id))
        return false;
    if (id == PackInfo) {
        if (!readPackInfo(reader, info, memoryLimit) || !reader.number(id))
            return false;
    }
    if (id == UnPackInfo) {
        if (!readUnpackInfo(reader, info, memoryLimit) || !reader.number(id))
            return false;
    }
    bool hasSubStreams = false;
    if (id == SubStreamsInfo) {
        if (!readSubStreamsInfo(reader, info, memoryLimit) || !reader.number(id))
            return false;
        hasSubStreams = true;
    }
    if (id != End)
        return false;
    if (!hasSubStreams) {
        // One entry per folder, with the folder's size and CRC.
        for (const SevenZipDatabase::Folder& folder : info.folders) {
            info.streamSizes.push_back(folder.unpackSize());
            info.streamCrcDefined.push_back(folder.crcDefined);
            info.streamCrcs.push_back(folder.crc);
        }
    }
    // Folders must use the packed streams there are.
    std::uint64_t used = 0;
    // Folders take packed streams one after the other, so comparing the total is enough to keep
    // each folder's range, from firstPackStream on, inside packSizes.
    for (const SevenZipDatabase::Folder& folder : info.folders)
        used += folder.packedStreams.size();
    return used <= info.packSizes.size();
}

/// Places the packed streams in the archive: they follow the 32-byte
/// signature header from the pack position on, one after the other, and
/// must all lie inside the archive.
bool placePackStreams(const StreamsInfo& info, const SevenZipSource& source, std::vector<std::uint64_t>& offsets)
{
    offsets.clear();
    // Keeps the addition of the 32 header bytes below from wrapping around to a small offset.
    if (info.packPosition > std::numeric_limits<std::uint64_t>::max() - 32)
        return false;
    std::uint64_t offset = 32 + info.packPosition;
    for (const std::uint64_t size : info.packSizes) {
        if (!source.contains(offset, size))
            return false;
        // With a pack position of 0 and sizes 100 and 50, the offsets are 32 and 132.
        offsets.push_back(offset);
        offset += size;
    }
    return true;
}

// Reads the properties of the entries, each a column over all entries, and combines them at the
// end, once all are known. The stream fields of the entries (size, CRC, folder and offset) are
// left to assignStreams.
bool readFilesInfo(HeaderReader& reader, std::vector<SevenZipDatabase::Entry>& entries, std::uint64_t memoryLimit)
{
    std::uint64_t count = 0;
    if (!reader.count(count) || !tableFits(count, sizeof(SevenZipDatabase::Entry), memoryLimit))
        return false;
    entries.assign(count, SevenZipDatabase::Entry());
    std::vector<bool> emptyStream(count, false);
    std::vector<bool> emptyFile;
    std::uint64_t emptyCount = 0;
    std::vector<bool> attributeDefined(count, false);
    std::vector<std::uint32_t> attributes(count, 0);

    for (;;) {
        std::uint64_t type = 0;
        if (!reader.number(type))
            return false;
        if (type == End)
            break;
        std::uint64_t size = 0;
        HeaderReader property(nullptr, 0);
        // Each property is read through a reader of its own, so one that is skipped or not read to
        // its end cannot shift the start of the next.
        if (!reader.number(size) || !reader.sub(size, property))
            return false;
        switch (type) {
        case EmptyStream:
            if (!property.bits(count, emptyStream))
                return false;
            emptyCount = 0;
            for (const bool empty : emptyStream)
                emptyCount += empty ? 1 : 0;
            // EmptyFile has one bit for each entry without a stream, not for each entry, so it can
            // be read only after EmptyStream has set this count. Entries it does not mark count as
            // directories.
            emptyFile.assign(emptyCount, false);
            break;
        case EmptyFile:
            if (!property.bits(emptyCount, emptyFile))
                return false;
            break;
        case Name: {
            unsigned char external = 0;
            // The names are UTF-16 units of two bytes, so an odd number of bytes is refused.
            if (!property.byte(external) || external != 0 || property.remaining() % 2 != 0)
                return false;
            QByteArray raw;
            if (!property.bytes(property.remaining(), raw))
                return false;
            const auto* units = reinterpret_cast<const unsigned char*>(raw.constData());
            const qsizetype unitCount = raw.size() / 2;
            qsizetype start = 0;
            std::uint64_t index = 0;
            for (qsizetype i = 0; i < unitCount; ++i) {
                // Units are stored low byte first and are put together by hand, so the byte order
                // of the machine does not matter. A zero unit ends a name.
                const char16_t unit = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
                if (unit != 0)
                    continue;
                if (index >= count)
                    return false;
                QString name(i - start, Qt::Uninitialized);
                for (qsizetype k = start; k < i; ++k)
                    name[k - start] = QChar(static_cast<char16_t>(units[2 * k] | (units[2 * k + 1] << 8)));
                entries[index++].name = std::move(name);
                start = i + 1;
            }
            // There must be exactly one name per entry, and the last must end with its zero unit:
            // start reaches unitCount only if nothing follows the last terminator.
            if (index != count || start != unitCount)
                return false;
            break;
        }
        case WinAttributes: {
            unsigned char external = 0;
            // The external byte stands between the defined bits and the values, so it has to be
            // read here.
            if (!property.definedBits(count, attributeDefined) || !property.byte(external) || external != 0)
                return false;
            for (std::uint64_t i = 0; i < count; ++i) {
                if (attributeDefined[i] && !property.uint32(attributes[i]))
                    return false;
            }
            break;
        }
        default:
            break; // times, start positions, padding: not needed here
        }
    }

    // Index into emptyFile, which moves on only at entries without a stream. With emptyStream 0,
    // 1, 1 and emptyFile 0, 1, entry 0 has bytes, entry 1 is a directory and entry 2 an empty
    // file.
    std::uint64_t emptyIndex = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        SevenZipDatabase::Entry& entry = entries[i];
        entry.hasStream = !emptyStream[i];
        if (!entry.hasStream) {
            entry.isDirectory = !emptyFile[emptyIndex];
            ++emptyIndex;
        }
        // An entry holding bytes is a file, whatever its attributes say: it
        // is read, and only entries without a stream may be directories.
        if (!entry.hasStream && attributeDefined[i] && (attributes[i] & directoryAttribute) != 0)
            entry.isDirectory = true;
    }
    return true;
}

/// Gives every entry with bytes its slice of a folder, in folder order.
bool assignStreams(const StreamsInfo& info, std::vector<SevenZipDatabase::Entry>& entries)
{
    std::uint64_t folder = 0;
    std::uint64_t inFolder = 0;
    std::uint64_t offset = 0;
    // Counts streams through all folders, while inFolder and offset start again with each folder.
    std::uint64_t stream = 0;
    for (SevenZipDatabase::Entry& entry : entries) {
        if (!entry.hasStream)
            continue;
        // A loop and not a single step, because folders without streams have to be passed over.
        // With stream counts 2, 0 and 1, three entries with bytes go to folders 0, 0 and 2.
        while (folder < info.folders.size() && inFolder >= info.folders[folder].streamCount) {
            ++folder;
            inFolder = 0;
            offset = 0;
        }
        // More entries with bytes than there are streams is an error. An archive without streams
        // information fails here at its first entry with bytes.
        if (folder >= info.folders.size() || stream >= info.streamSizes.size())
            return false;
        entry.folder = static_cast<std::int64_t>(folder);
        entry.offset = offset;
        entry.size = info.streamSizes[stream];
        entry.crcDefined = info.streamCrcDefined[stream];
        entry.crc = info.streamCrcs[stream];
        // The streams of a folder lie end to end, so sizes 30 and 50 start at offsets 0 and 30.
        offset += entry.size;
        ++inFolder;
        ++stream;
    }
    return true;
}

} // namespace SevenZipHeaderIds

void SevenZipDatabase::clear()
{
    packOffsets.clear();
    packSizes.clear();
    folders.clear();
    entries.clear();
}

bool SevenZipDatabase::isSupported(const Folder& folder)
{
    return SevenZipFolderDecoder::supports(folder);
}

// The counts in unpack are added to and not reset, so one HeaderUnpack can hold several reads to a
// common budget.
bool SevenZipDatabase::read(SevenZipSource& source, std::uint64_t memoryLimit, HeaderUnpack& unpack)
{
    clear();
    bool ok = false;
    try {
        // A table within the memory limit may still fail to allocate; that counts as a failed read
        // like the others.
        ok = readFrom(source, memoryLimit, unpack);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // readFrom writes packOffsets and entries before its last checks, so a failure can leave them
    // partly filled.
    if (!ok)
        clear();
    return ok;
}

bool SevenZipDatabase::readFrom(SevenZipSource& source, std::uint64_t memoryLimit, HeaderUnpack& unpack)
{
    using namespace SevenZipHeaderIds;
    {
        // Layout as read below: signature in bytes 0 to 5, a CRC in 8 to 11 that covers bytes 12
        // to 31, then the offset, size and CRC of the next header at 12, 20 and 28.
        unsigned char start[32];
        if (!source.read(0, reinterpret_cast<char*>(start), sizeof start)
            || std::memcmp(start, signature, sizeof signature) != 0 || start[6] != 0)
            return false;
        // Covers bytes 8 to 31. The reads below take 4 + 16 + 4 = 24 bytes, exactly what it holds,
        // so their results need no test.
        HeaderReader startReader(start + 8, 24);
        std::uint32_t startCrc = 0;
        startReader.uint32(startCrc);
        if (Crc32::of(start + 12, 20) != startCrc)
            return false;
        std::uint64_t nextOffset = 0;
        std::uint64_t nextSize = 0;
        std::uint32_t nextCrc = 0;
        for (int i = 0; i < 8; ++i)
            nextOffset |= static_cast<std::uint64_t>(start[12 + i]) << (8 * i);
        for (int i = 0; i < 8; ++i)
            nextSize |= static_cast<std::uint64_t>(start[20 + i]) << (8 * i);
        startReader.skip(16);
        startReader.uint32(nextCrc);
        if (nextSize == 0)
            return nextOffset == 0 && nextCrc == 0; // an archive without entries
        // The first test keeps 32 + nextOffset from wrapping in the second, and the size is held
        // to the memory limit before the buffer is allocated.
        if (nextOffset > std::numeric_limits<std::uint64_t>::max() - 32 || !source.contains(32 + nextOffset, nextSize)
            || nextSize > memoryLimit)
            return false;
        QByteArray header(static_cast<qsizetype>(nextSize), Qt::Uninitialized);
        if (!source.read(32 + nextOffset, header.data(), header.size())
            || Crc32::of(header.constData(), nextSize) != nextCrc)
            return false;

        // Each turn either finds the plain header and stops or unpacks one level. Levels 0 to 3
        // may be encoded, so up to four are unpacked and a fifth is refused.
        for (int level = 0;; ++level) {
            HeaderReader reader(reinterpret_cast<const unsigned char*>(header.constData()),
                                static_cast<std::uint64_t>(header.size()));
            std::uint64_t id = 0;
            if (!reader.number(id))
                return false;
            if (id == Header)
                break;
            if (id != EncodedHeader || level >= maxHeaderLevels)
                return false;
            StreamsInfo info;
            std::vector<std::uint64_t> offsets;
            if (!readStreamsInfo(reader, info, memoryLimit) || info.folders.empty() || !placePackStreams(info, source, offsets))
                return false;
            // The header is taken from the first folder. The reference points into info, which
            // lives until the end of this turn and so outlasts the decoder.
            const Folder& folder = info.folders.front();
            if (!isSupported(folder))
                return false;
            // The header is weighed by the size it declares before any of
            // it is unpacked: a few KiB of LZMA can declare, and deliver, a
            // GiB of header. (The decoder weighs it against the memory
            // limit and against what its packed bytes can give.)
            const std::uint64_t declared = folder.unpackSize();
            // Testing for an overdrawn budget first keeps the subtraction from wrapping. With a
            // budget of 100 and 70 used, a header declaring 30 passes and one declaring 31 is
            // refused.
            if (unpack.budget != 0 && (unpack.unpacked > unpack.budget || declared > unpack.budget - unpack.unpacked)) {
                unpack.exhausted = true;
                return false;
            }
            SevenZipFolderDecoder decoder(source, folder, offsets, info.packSizes, memoryLimit);
            const bool decoded = decoder.decodeAll();
            // A failed decoding is charged too, so broken headers also use up the budget.
            unpack.unpacked += decoded ? decoder.decoded() : decoder.unpacked();
            if (!decoded)
                return false;
            // Replaces the bytes the current reader points into; that reader is not used again,
            // and the next turn makes a new one.
            header = decoder.takeAll();
        }

        HeaderReader reader(reinterpret_cast<const unsigned char*>(header.constData()),
                            static_cast<std::uint64_t>(header.size()));
        std::uint64_t id = 0;
        // Reads once more the id the loop has already seen, now with a reader that goes on through
        // the rest, so it cannot fail.
        reader.number(id); // Header
        if (!reader.number(id))
            return false;
        if (id == ArchiveProperties) {
            for (;;) {
                std::uint64_t type = 0;
                if (!reader.number(type))
                    return false;
                if (type == End)
                    break;
                std::uint64_t size = 0;
                if (!reader.number(size) || !reader.skip(size))
                    return false;
            }
            if (!reader.number(id))
                return false;
        }
        if (id == AdditionalStreamsInfo) {
            // Parsed like the main streams, but just to move the reader past this section; the
            // result is dropped.
            StreamsInfo ignored;
            if (!readStreamsInfo(reader, ignored, memoryLimit) || !reader.number(id))
                return false;
        }
        // Stays empty when the archive has no main streams, which is valid as long as no entry has
        // bytes.
        StreamsInfo info;
        if (id == MainStreamsInfo) {
            if (!readStreamsInfo(reader, info, memoryLimit) || !placePackStreams(info, source, packOffsets) || !reader.number(id))
                return false;
        }
        if (id == FilesInfo) {
            if (!readFilesInfo(reader, entries, memoryLimit) || !reader.number(id))
                return false;
        }
        // assignStreams reads info.folders, so it must run before the tables are moved out below.
        if (id != End || !assignStreams(info, entries))
            return false;
        packSizes = std::move(info.packSizes);
        folders = std::move(info.folders);
        return true;
    }
}

} // namespace Ptv::Archive
