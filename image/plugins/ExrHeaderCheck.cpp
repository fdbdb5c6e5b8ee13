#include "image/plugins/ExrHeaderCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <QByteArray>
#include <QIODevice>

namespace Ptv::Image::Plugins {

namespace ExrHeaderChecking {

// Rows per chunk of a scan-line file, by compression; 0 for a compression
// this check does not know (the decoder judges those).
std::uint64_t rowsPerChunk(int compression)
{
    switch (compression) {
    case 0: // none
    case 1: // RLE
    case 2: // ZIPS
        return 1;
    case 3: // ZIP
    case 5: // PXR24
        return 16;
    case 4: // PIZ
    case 6: // B44
    case 7: // B44A
    case 8: // DWAA
        return 32;
    case 9: // DWAB
        return 256;
    default:
        return 0;
    }
}

// How many times its size a chunk's data can unpack to at most, by
// compression; 0 where no such bound is known. Deflate gives at most 1032
// times, PXR24 deflates floats cut to 24 bits, PIZ codes runs of 256 halves
// in 10 bits or more.
std::uint64_t largestRatio(int compression)
{
    switch (compression) {
    case 0: // none: the data is the block
        return 1;
    case 1: // RLE: two bytes for a run of 128
        return 64;
    case 2: // ZIPS
    case 3: // ZIP
    case 4: // PIZ
        return 1100;
    case 5: // PXR24
        return 1400;
    case 6: // B44: 14 bytes for 4 x 4 halves, 3 for a flat block
    case 7:
        return 11;
    default:
        return 0;
    }
}

struct Channel
{
    std::uint64_t bytes = 4;
    std::int64_t xSampling = 1;
    std::int64_t ySampling = 1;
};

// How many of the numbers from `first` to `last` are multiples of `step`.
std::uint64_t multiplesIn(std::int64_t first, std::int64_t last, std::int64_t step)
{
    if (step <= 0 || last < first)
        return 0;
    const auto floorDiv = [step](std::int64_t value) {
        return value >= 0 ? value / step : -((-value + step - 1) / step);
    };
    return std::uint64_t(floorDiv(last) - floorDiv(first - 1));
}

// What the walk of one part's header found out about its chunks.
// A header that leaves out an attribute has OpenEXR's default for it: a
// data window of 64 x 64 pixels from (0, 0) and ZIP compression.
struct PartLayout
{
    std::uint64_t width = 64;
    std::uint64_t height = 64;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::uint64_t tileWidth = 0;
    std::uint64_t tileHeight = 0;
    int levelMode = 0;
    bool tiled = false;
    bool deep = false;
    int compression = 3;
    std::vector<Channel> channels;

    /// The bytes of the buffer OpenEXR's decompressor allocates for a
    /// block: the rows of a chunk (256 for a compression this check does
    /// not know) of the whole width, or a tile, unpacked; at most `limit + 1`
    /// (the sum saturates there).
    std::uint64_t blockBufferBytes(std::uint64_t limit) const
    {
        const std::uint64_t columns = tiled ? std::max<std::uint64_t>(tileWidth, 1) : width;
        const std::uint64_t rows =
            tiled ? std::max<std::uint64_t>(tileHeight, 1) : (rowsPerChunk(compression) ? rowsPerChunk(compression) : 256);
        std::uint64_t rowBytes = 0;
        for (const Channel& channel : channels) {
            const std::uint64_t sampling = std::uint64_t(std::max<std::int64_t>(channel.xSampling, 1));
            rowBytes += (columns + sampling - 1) / sampling * channel.bytes;
            if (rowBytes > limit)
                return limit + 1;
        }
        return rowBytes > limit / rows ? limit + 1 : rowBytes * rows;
    }

    /// The bytes of the rows from `firstRow` to `lastRow` and the columns
    /// from `firstColumn` to `lastColumn` (within the data window) unpacked:
    /// each channel's samples at its sampling, in its size.
    std::uint64_t unpackedBytes(std::int64_t firstColumn, std::int64_t lastColumn, std::int64_t firstRow,
                                std::int64_t lastRow) const
    {
        std::uint64_t total = 0;
        for (const Channel& channel : channels)
            total += multiplesIn(firstColumn, lastColumn, channel.xSampling)
                     * multiplesIn(firstRow, lastRow, channel.ySampling) * channel.bytes;
        return total;
    }
};

std::uint32_t littleEndian32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::uint64_t littleEndian64(const char* p)
{
    return std::uint64_t(littleEndian32(p)) | std::uint64_t(littleEndian32(p + 4)) << 32;
}

// Whether the chunk layout of the part is known: scan lines of a known
// compression, or tiles. Every level mode lists the tiles of the full
// resolution first, row by row.
bool layoutKnown(const PartLayout& part)
{
    const bool tiles = part.tiled && part.levelMode <= 2 && part.tileWidth > 0 && part.tileHeight > 0;
    const bool rowsKnown = !part.tiled && rowsPerChunk(part.compression) > 0;
    return !part.deep && !part.channels.empty() && (rowsKnown || tiles);
}

// Whether `chunkCountOf` gives every chunk of the part: all but tiles of
// several levels.
bool chunkCountExact(const PartLayout& part)
{
    return layoutKnown(part) && (!part.tiled || part.levelMode == 0);
}

// The chunks of the part: for tiles, those of the full resolution (a lower
// bound for several levels).
std::uint64_t chunkCountOf(const PartLayout& part)
{
    if (part.tiled) {
        const std::uint64_t across = std::max<std::uint64_t>(part.tileWidth, 1);
        const std::uint64_t down = std::max<std::uint64_t>(part.tileHeight, 1);
        return ((part.width + across - 1) / across) * ((part.height + down - 1) / down);
    }
    // Scan lines come in blocks of 256 rows at most.
    const std::uint64_t rows = rowsPerChunk(part.compression) > 0 ? rowsPerChunk(part.compression) : 256;
    return (part.height + rows - 1) / rows;
}

// Every chunk of the first part lies in the file behind the tables of
// offsets, which end at `chunksAt`; `table` begins the part's own table,
// with the `chunks` of the full resolution. Where the layout of the blocks
// is known, each chunk begins with the number of the part (in a file of
// several parts: 0), the coordinates of its own block and a size no larger
// than the block unpacked. The chunk headers are read through `readAt`.
template <typename ReadAt>
bool chunksFitFile(const PartLayout& part, std::uint64_t chunks, std::uint64_t chunksAt, const QByteArray& table,
                   bool numbered, std::uint64_t size, ReadAt readAt)
{
    const std::uint64_t rows = part.tiled ? 0 : rowsPerChunk(part.compression);
    const bool known = layoutKnown(part);
    const std::uint64_t tilesAcross = known && part.tiled ? (part.width + part.tileWidth - 1) / part.tileWidth : 0;
    const std::uint64_t ratio = largestRatio(part.compression);
    const std::uint64_t partBytes = numbered ? 4 : 0;
    const std::uint64_t headerBytes = (part.tiled ? 20 : 8) + partBytes;
    for (std::uint64_t i = 0; i < chunks; ++i) {
        const std::uint64_t offset = littleEndian64(table.constData() + i * 8);
        if (offset < chunksAt || offset > size || size - offset < headerBytes)
            return false;
        if (!known)
            continue;
        char numberedHeader[24];
        if (!readAt(offset, numberedHeader, headerBytes) || (numbered && littleEndian32(numberedHeader) != 0))
            return false;
        const char* header = numberedHeader + partBytes;
        std::uint64_t unpacked = 0;
        const std::int64_t right = part.left + std::int64_t(part.width) - 1;
        const std::int64_t bottom = part.top + std::int64_t(part.height) - 1;
        if (part.tiled) {
            const std::uint64_t column = i % tilesAcross;
            const std::uint64_t row = i / tilesAcross;
            if (littleEndian32(header) != column || littleEndian32(header + 4) != row
                || littleEndian32(header + 8) != 0 || littleEndian32(header + 12) != 0)
                return false;
            const std::int64_t x = part.left + std::int64_t(column * part.tileWidth);
            const std::int64_t y = part.top + std::int64_t(row * part.tileHeight);
            unpacked = part.unpackedBytes(x, std::min(right, x + std::int64_t(part.tileWidth) - 1), y,
                                          std::min(bottom, y + std::int64_t(part.tileHeight) - 1));
        } else {
            const std::int64_t y = part.top + std::int64_t(i * rows);
            if (std::int64_t(std::int32_t(littleEndian32(header))) != y)
                return false;
            unpacked = part.unpackedBytes(part.left, right, y, std::min(bottom, y + std::int64_t(rows) - 1));
        }
        // A block is stored packed when that makes it smaller, else as it
        // is; packed, it cannot unpack to more than the compression allows.
        const std::int32_t data = std::int32_t(littleEndian32(numberedHeader + headerBytes - 4));
        if (data < 0 || std::uint64_t(data) > size - offset - headerBytes || std::uint64_t(data) > unpacked
            || (ratio != 0 && std::uint64_t(data) * ratio + 64 < unpacked))
            return false;
    }
    return true;
}

} // namespace ExrHeaderChecking

bool exrHeaderFitsFile(QIODevice* device, std::uint64_t blockBufferLimit)
{
    using namespace ExrHeaderChecking;
    if (device->isSequential())
        return true;
    const qint64 start = device->pos();
    const std::uint64_t size = std::uint64_t(std::max<qint64>(device->size() - start, 0));
    // The header is read as far as the walk goes, not the whole file.
    QByteArray bytes;
    bool readable = true;
    // True when the bytes up to `end` are at hand; reads up to the end of
    // the file towards it.
    auto ensure = [&](std::uint64_t wanted) {
        const std::uint64_t end = std::min(wanted, size);
        while (readable && std::uint64_t(bytes.size()) < end) {
            const QByteArray more =
                device->read(qint64(std::max<std::uint64_t>(end - std::uint64_t(bytes.size()), 1u << 16)));
            readable = !more.isEmpty();
            bytes.append(more);
        }
        return std::uint64_t(bytes.size()) >= wanted;
    };
    auto byteAt = [&bytes](std::uint64_t from) { return std::uint8_t(bytes.at(qsizetype(from))); };
    auto le32 = [&bytes](std::uint64_t from) { return littleEndian32(bytes.constData() + from); };
    std::uint64_t at = 8;
    auto readName = [&](QByteArray& name) {
        ensure(at + 256);
        const qsizetype end = at < std::uint64_t(bytes.size()) ? bytes.indexOf('\0', qsizetype(at)) : -1;
        if (end < 0 || std::uint64_t(end) - at > 255)
            return false; // cut, or longer than any name the format allows
        name = bytes.mid(qsizetype(at), qsizetype(std::uint64_t(end) - at));
        at = std::uint64_t(end) + 1;
        return true;
    };
    auto take = [&](std::uint64_t count) {
        if (count > size - at || !ensure(at + count))
            return false;
        at += count;
        return true;
    };
    auto finish = [&](bool sound) { return device->seek(start) && sound; };
    if (!ensure(8))
        return finish(false); // no room for the magic number and the version
    static const std::map<QByteArray, std::uint64_t> fixedLengths = {
        {"box2i", 16}, {"box2f", 16}, {"chromaticities", 32}, {"compression", 1}, {"deepImageState", 1},
        {"double", 8}, {"envmap", 1}, {"float", 4}, {"int", 4}, {"keycode", 28}, {"lineOrder", 1}, {"m33f", 36},
        {"m33d", 72}, {"m44f", 64}, {"m44d", 128}, {"rational", 8}, {"tiledesc", 9}, {"timecode", 8},
        {"v2i", 8}, {"v2f", 8}, {"v2d", 16}, {"v3i", 12}, {"v3f", 12}, {"v3d", 24}};
    const bool multiPart = (le32(4) & 0x1000) != 0;
    const bool tiledFile = (le32(4) & 0x200) != 0;
    const bool deepFile = (le32(4) & 0x800) != 0;
    // The chunks of every part, and the first part (the one read) with its
    // own count.
    std::uint64_t chunks = 0;
    PartLayout first;
    std::uint64_t firstChunks = 0;
    QByteArray name, type;
    for (int parts = 0;; ++parts) {
        int attributes = 0;
        PartLayout part;
        part.deep = deepFile;
        std::int64_t declaredChunks = -1;
        while (true) {
            if (!readName(name))
                return finish(false);
            if (name.isEmpty())
                break;
            ++attributes;
            if (!readName(type) || !take(4))
                return finish(false);
            const std::int32_t declared = std::int32_t(le32(at - 4));
            if (declared < 0 || std::uint64_t(declared) > size - at)
                return finish(false);
            const std::uint64_t valueAt = at;
            if (type == "chlist") {
                QByteArray channel;
                do {
                    if (!readName(channel) || (!channel.isEmpty() && !take(16)))
                        return finish(false);
                    // 0: 32-bit unsigned, 1: half, 2: float; then the
                    // linear flag, three reserved bytes and the samplings.
                    if (!channel.isEmpty())
                        part.channels.push_back({le32(at - 16) == 1 ? 2u : 4u, std::int32_t(le32(at - 8)),
                                                 std::int32_t(le32(at - 4))});
                } while (!channel.isEmpty());
            } else if (type == "preview") {
                if (!take(8))
                    return finish(false);
                const std::uint64_t pixels = std::uint64_t(le32(at - 8)) * le32(at - 4);
                if (pixels > size / 4 || !take(pixels * 4))
                    return finish(false);
            } else if (type == "stringvector") {
                while (at - valueAt < std::uint64_t(declared)) {
                    if (!take(4) || !take(le32(at - 4)))
                        return finish(false);
                }
            } else if (const auto fixed = fixedLengths.find(type); fixed != fixedLengths.end()) {
                if (!take(fixed->second))
                    return finish(false);
            } else if (!take(std::uint64_t(declared))) {
                return finish(false);
            }
            if (type == "box2i" && name == "dataWindow") {
                const auto lower = [&](std::uint64_t from) { return std::int64_t(std::int32_t(le32(valueAt + from))); };
                part.width = std::uint64_t(std::max<std::int64_t>(0, lower(8) - lower(0) + 1));
                part.height = std::uint64_t(std::max<std::int64_t>(0, lower(12) - lower(4) + 1));
                part.left = lower(0);
                part.top = lower(4);
            } else if (type == "tiledesc") {
                part.tileWidth = le32(valueAt);
                part.tileHeight = le32(valueAt + 4);
                part.levelMode = byteAt(valueAt + 8) & 0x0F;
            } else if (type == "compression" && name == "compression") {
                part.compression = byteAt(valueAt);
            } else if (type == "int" && name == "chunkCount") {
                declaredChunks = std::int32_t(le32(valueAt));
            } else if (type == "string" && name == "type") {
                part.deep = part.deep || bytes.mid(qsizetype(valueAt), declared).startsWith("deep");
            }
        }
        if (multiPart && attributes == 0)
            break; // the empty header that ends the list
        part.tiled = tiledFile || part.tileWidth || part.tileHeight;
        // Each chunk has its 8-byte offset in the file. A file of several
        // parts gives each part's count; where the layout is known it must
        // be the count the part's blocks make.
        const std::uint64_t fullResolution = chunkCountOf(part);
        std::uint64_t partChunks = fullResolution;
        if (multiPart) {
            if (declaredChunks < 0 || (chunkCountExact(part) && std::uint64_t(declaredChunks) != partChunks)
                || std::uint64_t(declaredChunks) < partChunks)
                return finish(false);
            partChunks = std::uint64_t(declaredChunks);
        }
        if (partChunks > size / 8 || chunks > size / 8 - partChunks)
            return finish(false);
        chunks += partChunks;
        if (parts == 0) {
            first = part;
            firstChunks = fullResolution;
        }
        if (!multiPart)
            break;
    }

    // The decompressor of the first part allocates a buffer of one block
    // before it reads a chunk: a few bytes of header can make it huge.
    if (first.blockBufferBytes(blockBufferLimit) > blockBufferLimit)
        return finish(false);
    // The tables of offsets follow the headers, the first part's first (its
    // full resolution first), then the chunks.
    if (chunks > (size - std::min(size, at)) / 8 || !ensure(at + firstChunks * 8))
        return finish(false);
    const QByteArray table = bytes.mid(qsizetype(at), qsizetype(firstChunks * 8));
    bytes.clear();
    auto readAt = [&](std::uint64_t offset, char* into, std::uint64_t count) {
        return device->seek(start + qint64(offset)) && device->read(into, qint64(count)) == qint64(count);
    };
    return finish(chunksFitFile(first, firstChunks, at + chunks * 8, table, multiPart, size, readAt));
}

} // namespace Ptv::Image::Plugins
