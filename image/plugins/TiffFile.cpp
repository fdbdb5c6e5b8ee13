/*
 * Reads the header and image directories of a classic or big TIFF through a byte source, without
 * decoding pixels. The constructor settles the byte order, the offset width and the first
 * directory's offset, and the later reads depend on all three. directory() walks the entries and
 * fills a Directory from the two tag tables, keeping array tags as locations and not as values.
 * arrayInFile() and arrayValue() then work on those locations, so a long strip or tile table is
 * never copied.
 */
#include "image/plugins/TiffFile.h"

#include <iterator>

#include "image/plugins/FileBytes.h"

namespace Ptv::Image::Plugins::DeclaredData {

namespace {

// The numeric tags read, the field each fills and its value when missing.
struct NumericTag
{
    std::uint64_t tag;
    std::uint64_t TiffFile::Directory::*field;
    std::uint64_t missing;
};

// An absent tag keeps the default set in Directory, while one that cannot be read gets `missing`
// from here, so the two defaults must agree for every row. directory() also uses a row's index for
// its `seen` flags.
const NumericTag numericTags[] = {
    {256, &TiffFile::Directory::width, 0},
    {257, &TiffFile::Directory::length, 0},
    {258, &TiffFile::Directory::bitsPerSample, 1},
    {262, &TiffFile::Directory::photometric, 0},
    {259, &TiffFile::Directory::compression, 1},
    {277, &TiffFile::Directory::samplesPerPixel, 1},
    {278, &TiffFile::Directory::rowsPerStrip, 0xFFFFFFFF},
    {284, &TiffFile::Directory::planar, 1},
    {322, &TiffFile::Directory::tileWidth, 0},
    {323, &TiffFile::Directory::tileLength, 0},
    {330, &TiffFile::Directory::subImage, 0},
};

// The tags of arrays kept and the field each fills.
struct ArrayTag
{
    std::uint64_t tag;
    TiffFile::Array TiffFile::Directory::*field;
};

const ArrayTag arrayTags[] = {
    {273, &TiffFile::Directory::stripOffsets},
    {279, &TiffFile::Directory::stripByteCounts},
    {324, &TiffFile::Directory::tileOffsets},
    {325, &TiffFile::Directory::tileByteCounts},
};

constexpr std::uint64_t ExifTag = 34665;
constexpr std::uint64_t PhotoshopTag = 34377;

// Bytes of one value of a TIFF type: BYTE, UNDEFINED; SHORT; LONG, IFD;
// LONG8, IFD8. 0 for the types not read here.
std::uint64_t valueBytes(std::uint64_t type)
{
    // A result of 0 makes a numeric tag fall back to its default and keeps a Photoshop tag from
    // being recorded.
    switch (type) {
    case 1:
    case 7:
        return 1;
    case 3:
        return 2;
    case 4:
    case 13:
        return 4;
    case 16:
    case 18:
        return 8;
    default:
        return 0;
    }
}

} // namespace

TiffFile::TiffFile(FileBytes& bytes)
    : m_bytes(bytes)
{
    const int first = bytes.at(0);
    if (first != 'I' && first != 'M')
        return;
    m_bigEndian = first == 'M';
    std::uint64_t version = 0;
    if (!bytes.number(2, 2, m_bigEndian, version) || (version != 42 && version != 43))
        return;
    m_bigTiff = version == 43;
    // The first offset is 8 bytes at byte 8 in a big file and 4 bytes at byte 4 in a classic one.
    // m_tiff is set only after this read, so a header cut short leaves isTiff() false and makes
    // directory() fail.
    if (!bytes.number(m_bigTiff ? 8 : 4, m_bigTiff ? 8 : 4, m_bigEndian, m_first))
        return;
    m_tiff = true;
}

bool TiffFile::directory(std::uint64_t offset, Directory& directory) const
{
    directory = Directory();
    const int offsetSize = m_bigTiff ? 8 : 4;
    std::uint64_t count = 0;
    if (!m_tiff || !m_bytes.number(offset, m_bigTiff ? 8 : 2, m_bigEndian, count))
        return false;
    // An entry holds tag, type, count and a value field: 2 + 2 + 4 + 4 = 12 bytes, or 2 + 2 + 8 +
    // 8 = 20 in a big file.
    const std::uint64_t entrySize = m_bigTiff ? 20 : 12;
    const std::uint64_t entries = offset + (m_bigTiff ? 8 : 2);
    bool seen[std::size(numericTags)] = {};
    // Where an entry's values are: in the entry when they fit there, else
    // at the offset the entry gives.
    const auto valuesAt = [&](std::uint64_t entry, std::uint64_t size, std::uint64_t valueCount, std::uint64_t& at) {
        at = entry + (m_bigTiff ? 12 : 8);
        // Three SHORT values take 6 bytes: a classic entry has room for 4, so its offset is
        // followed, while a big one has room for 8 and holds them itself.
        return valueCount * size <= std::uint64_t(offsetSize) || m_bytes.number(at, offsetSize, m_bigEndian, at);
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = entries + i * entrySize;
        std::uint64_t tag = 0, type = 0, valueCount = 0;
        if (!m_bytes.number(entry, 2, m_bigEndian, tag) || !m_bytes.number(entry + 2, 2, m_bigEndian, type)
            || !m_bytes.number(entry + 4, offsetSize, m_bigEndian, valueCount))
            return true; // a cut directory: the decoder's own reads tell it
        const std::uint64_t size = valueBytes(type);
        if (tag == ExifTag) {
            directory.exif = true;
            continue;
        }
        if (tag == PhotoshopTag) {
            std::uint64_t at = 0;
            if (size == 1 && valueCount > 0 && valuesAt(entry, size, valueCount, at)) {
                directory.photoshopAt = at;
                directory.photoshopLength = valueCount;
            }
            continue;
        }
        for (const ArrayTag& arrayTag : arrayTags) {
            std::uint64_t at = 0;
            // Offsets and byte counts are SHORT, LONG or LONG8 numbers.
            if (tag == arrayTag.tag && (type == 3 || type == 4 || type == 16) && valueCount > 0
                && valuesAt(entry, size, valueCount, at))
                directory.*arrayTag.field = Array{at, valueCount, int(size)};
        }
        for (std::size_t t = 0; t < std::size(numericTags); ++t) {
            if (tag != numericTags[t].tag)
                continue;
            std::uint64_t at = 0, value = 0;
            // Only the first value of a tag is taken, so bits per sample of 8, 8, 8 gives 8.
            // One-byte types are turned down here and count as missing.
            if (size < 2 || valueCount == 0 || !valuesAt(entry, size, valueCount, at)
                || !m_bytes.number(at, int(size), m_bigEndian, value))
                value = numericTags[t].missing;
            std::uint64_t& field = directory.*numericTags[t].field;
            // A tag given twice must say the same both times: which one
            // libtiff keeps is not for the checks to guess.
            if (seen[t] && value != field)
                directory.conflicting = true;
            seen[t] = true;
            field = value;
            // The presence of a tile tag is enough, even when its value could not be read and
            // became 0.
            directory.tiled = directory.tiled || tag == 322 || tag == 323;
        }
    }
    // The link to the next directory follows the last entry. With three entries in a classic
    // directory at offset 8, the entries start at 10 and the link is at 10 + 3 * 12 = 46.
    if (!m_bytes.number(entries + count * entrySize, offsetSize, m_bigEndian, directory.next))
        directory.next = 0;
    return true;
}

bool TiffFile::arrayInFile(const Array& array) const
{
    if (array.count == 0)
        return true;
    const std::uint64_t size = m_bytes.size();
    // Dividing the room left avoids a product that could overflow. With 1000 bytes in the file, an
    // array at 900 of 4-byte values may hold at most 25. The test of `at` comes first, as the
    // subtraction would wrap without it.
    return array.valueBytes > 0 && array.at <= size
           && array.count <= (size - array.at) / std::uint64_t(array.valueBytes);
}

bool TiffFile::arrayValue(const Array& array, std::uint64_t index, std::uint64_t& value) const
{
    return index < array.count && array.valueBytes > 0
           && m_bytes.number(array.at + index * std::uint64_t(array.valueBytes), array.valueBytes, m_bigEndian, value);
}

std::vector<std::uint64_t> TiffFile::thumbnailDirectories(const Directory& image)
{
    std::vector<std::uint64_t> thumbnails;
    if (image.exif && image.next != 0)
        thumbnails.push_back(image.next);
    if (image.subImage != 0)
        thumbnails.push_back(image.subImage);
    return thumbnails;
}

} // namespace Ptv::Image::Plugins::DeclaredData
