#include "image/plugins/DeclaredDataCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <FreeImage.h>

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QList>

namespace Ptv::Image::Plugins {

namespace DeclaredData {

/// The bytes of a file from the device's position, read through a window
/// (an in-memory buffer is read in place); the device is put back where it
/// was at the end.
class FileBytes
{
public:
    explicit FileBytes(QIODevice* device)
        : m_device(device), m_start(device->pos()), m_size(std::uint64_t(std::max<qint64>(device->size() - m_start, 0)))
    {
        if (auto* buffer = qobject_cast<QBuffer*>(device))
            m_whole = &buffer->data();
    }
    ~FileBytes()
    {
        if (!m_whole)
            m_device->seek(m_start);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::uint64_t size() const { return m_size; }

    /// The byte at the offset, -1 past the end (or when the device fails).
    int at(std::uint64_t offset)
    {
        if (offset >= m_size)
            return -1;
        if (m_whole) {
            const std::uint64_t index = std::uint64_t(m_start) + offset;
            return index < std::uint64_t(m_whole->size()) ? std::uint8_t(m_whole->at(qsizetype(index))) : -1;
        }
        if (offset < m_windowAt || offset >= m_windowAt + std::uint64_t(m_window.size())) {
            m_windowAt = offset;
            m_window = m_device->seek(m_start + qint64(offset)) ? m_device->read(1 << 16) : QByteArray();
            if (m_window.isEmpty())
                return -1;
        }
        return std::uint8_t(m_window.at(qsizetype(offset - m_windowAt)));
    }

    /// `count` bytes at the offset as an unsigned number, big-endian or
    /// little-endian; false past the end.
    bool number(std::uint64_t offset, int count, bool bigEndian, std::uint64_t& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const int b = at(offset + std::uint64_t(i));
            if (b < 0)
                return false;
            value |= std::uint64_t(b) << (8 * (bigEndian ? count - 1 - i : i));
        }
        return true;
    }

private:
    QIODevice* m_device;
    qint64 m_start;
    std::uint64_t m_size;
    const QByteArray* m_whole = nullptr;
    QByteArray m_window;
    std::uint64_t m_windowAt = 0;
};

// A PackBits row from `at`, `packed` bytes long, unpacks to exactly
// `length` bytes.
bool packBitsRowIsSound(FileBytes& bytes, std::uint64_t at, std::uint64_t packed, std::uint64_t length)
{
    const std::uint64_t end = at + packed;
    std::uint64_t produced = 0;
    while (at < end) {
        const int header = bytes.at(at++);
        if (header < 0)
            return false;
        if (header < 128) { // header + 1 bytes as they are
            produced += std::uint64_t(header) + 1;
            at += std::uint64_t(header) + 1;
        } else if (header > 128) { // one byte repeated 257 - header times
            produced += 257 - std::uint64_t(header);
            at += 1;
        }
        if (produced > length)
            return false;
    }
    return at == end && produced == length;
}

// The image resources of a Photoshop file, from `at` to `end`: blocks of a
// signature, an identifier, a name padded to an even length and a size,
// each inside the section. The decoder walks them without looking at the
// section's end and takes the sizes of the thumbnails it reads as they
// stand (a thumbnail holds a header of 28 bytes before its JPEG data).
bool photoshopResourcesAreSound(FileBytes& bytes, std::uint64_t at, std::uint64_t end)
{
    while (at < end) {
        std::uint64_t id = 0, nameLength = 0, length = 0;
        if (end - at < 12 || !bytes.number(at + 4, 2, true, id) || !bytes.number(at + 6, 1, true, nameLength))
            return false;
        const std::uint64_t name = (nameLength + 2) / 2 * 2;
        if (end - at - 6 < name + 4 || !bytes.number(at + 6 + name, 4, true, length))
            return false;
        at += 6 + name + 4;
        if (length > end - at || ((id == 1033 || id == 1036) && length < 28))
            return false;
        at += std::min(length + (length & 1), end - at);
    }
    return true;
}

bool photoshopHoldsItsImage(FileBytes& bytes)
{
    std::uint64_t signature = 0, version = 0, channels = 0, height = 0, width = 0, depth = 0;
    if (!bytes.number(0, 4, true, signature) || signature != 0x38425053 || !bytes.number(4, 2, true, version)
        || (version != 1 && version != 2) || !bytes.number(12, 2, true, channels) || !bytes.number(14, 4, true, height)
        || !bytes.number(18, 4, true, width) || !bytes.number(22, 2, true, depth))
        return false;
    const bool large = version == 2;
    // The format's own limits: the decoder allocates by them unchecked.
    const std::uint64_t maxSide = large ? 300000 : 30000;
    if (channels < 1 || channels > 56 || width < 1 || width > maxSide || height < 1 || height > maxSide
        || (depth != 1 && depth != 8 && depth != 16 && depth != 32))
        return false;
    const std::uint64_t size = bytes.size();
    // Colour mode data, image resources, layers and masks: each a length
    // and that many bytes.
    std::uint64_t at = 26;
    const int lengthBytes[] = {4, 4, large ? 8 : 4};
    for (int section = 0; section < 3; ++section) {
        const std::uint64_t count = std::uint64_t(lengthBytes[section]);
        std::uint64_t length = 0;
        if (!bytes.number(at, int(count), true, length) || length > size - at - count)
            return false;
        if (section == 1 && !photoshopResourcesAreSound(bytes, at + count, at + count + length))
            return false;
        at += count + length;
    }
    std::uint64_t compression = 0;
    if (!bytes.number(at, 2, true, compression))
        return false;
    at += 2;
    const std::uint64_t rowBytes = (width * depth + 7) / 8;
    const std::uint64_t rows = channels * height;
    const std::uint64_t left = size - at;
    if (compression == 0)
        return rowBytes == 0 || rows <= left / rowBytes;
    if (compression != 1)
        return true; // not read by FreeImage's reader, which refuses it
    // The packed length of every row, then the rows.
    const int countBytes = large ? 4 : 2;
    if (rows > left / std::uint64_t(countBytes))
        return false;
    std::uint64_t row = at + rows * std::uint64_t(countBytes);
    for (std::uint64_t i = 0; i < rows; ++i) {
        std::uint64_t packed = 0;
        if (!bytes.number(at + i * std::uint64_t(countBytes), countBytes, true, packed) || packed > size - row
            || !packBitsRowIsSound(bytes, row, packed, rowBytes))
            return false;
        row += packed;
    }
    return true;
}

// The TGA 2.0 footer's signature, where FreeImage looks for it: the last 18
// bytes of the file.
bool targaHasFooterSignature(FileBytes& bytes)
{
    static const char signature[] = "TRUEVISION-XFILE.";
    const std::uint64_t size = bytes.size();
    if (size < sizeof signature)
        return false;
    for (std::uint64_t i = 0; i < sizeof signature; ++i)
        if (bytes.at(size - sizeof signature + i) != std::uint8_t(signature[i]))
            return false;
    return true;
}

bool targaHoldsItsPackets(FileBytes& bytes)
{
    constexpr std::uint64_t HeaderBytes = 18;
    constexpr std::uint64_t FooterBytes = 26;
    constexpr std::uint64_t ExtensionBytes = 495;
    constexpr std::uint64_t StampOffsetInExtension = 486;
    std::uint64_t idLength = 0, mapType = 0, imageType = 0, mapLength = 0, mapBits = 0, width = 0, height = 0,
                  depth = 0;
    if (!bytes.number(0, 1, false, idLength) || !bytes.number(1, 1, false, mapType)
        || !bytes.number(2, 1, false, imageType) || !bytes.number(5, 2, false, mapLength)
        || !bytes.number(7, 1, false, mapBits) || !bytes.number(12, 2, false, width)
        || !bytes.number(14, 2, false, height) || !bytes.number(16, 1, false, depth))
        return false;
    // Only the kinds and depths the decoder reads: it takes the others on
    // without checking them.
    const bool compressed = imageType == 9 || imageType == 10 || imageType == 11;
    if (mapType > 1 || !(compressed || imageType == 1 || imageType == 2 || imageType == 3))
        return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return false;
    if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return false;
    const std::uint64_t size = bytes.size();
    const std::uint64_t pixelBytes = (depth + 7) / 8;
    std::uint64_t at = HeaderBytes + idLength + (mapType ? mapLength * ((mapBits + 7) / 8) : 0);
    if (at > size)
        return false;
    // The pixels end before the TGA 2.0 footer and the areas it names. The
    // decoder reads the footer wherever its signature is found, and the
    // extension area and the postage stamp at the offsets it gives, into
    // buffers sized by what it finds there: each must lie inside the file.
    std::uint64_t end = size;
    if (targaHasFooterSignature(bytes)) {
        if (size < HeaderBytes + FooterBytes)
            return false;
        end = size - FooterBytes;
        std::uint64_t extension = 0, developer = 0;
        if (!bytes.number(end, 4, false, extension) || !bytes.number(end + 4, 4, false, developer))
            return false;
        if (extension != 0) {
            std::uint64_t stamp = 0;
            if (extension < at || extension > end || ExtensionBytes > end - extension
                || !bytes.number(extension + StampOffsetInExtension, 4, false, stamp))
                return false;
            if (stamp != 0) {
                std::uint64_t stampWidth = 0, stampHeight = 0;
                if (stamp < at || stamp > end || end - stamp < 2 || !bytes.number(stamp, 1, false, stampWidth)
                    || !bytes.number(stamp + 1, 1, false, stampHeight)
                    || stampWidth * stampHeight * pixelBytes > end - stamp - 2)
                    return false;
                end = std::min(end, stamp);
            }
            end = std::min(end, extension);
        }
        // The developer area is not read; it only bounds the pixels.
        if (developer > at && developer < end)
            end = developer;
    }
    if (at > end)
        return false;
    if (!compressed)
        return width * height * pixelBytes <= end - at;
    std::uint64_t pixels = width * height;
    while (pixels > 0) {
        const int header = bytes.at(at);
        if (header < 0 || at >= end)
            return false;
        const std::uint64_t count = std::uint64_t(header & 0x7F) + 1;
        at += 1 + ((header & 0x80) ? pixelBytes : count * pixelBytes);
        if (at > end)
            return false;
        pixels -= std::min(pixels, count);
    }
    return true;
}

bool pcxHoldsItsPackets(FileBytes& bytes)
{
    std::uint64_t manufacturer = 0, encoding = 0, bits = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0, planes = 0,
                  lineBytes = 0;
    if (!bytes.number(0, 1, false, manufacturer) || manufacturer != 10 || !bytes.number(2, 1, false, encoding)
        || !bytes.number(3, 1, false, bits) || !bytes.number(4, 2, false, xMin) || !bytes.number(6, 2, false, yMin)
        || !bytes.number(8, 2, false, xMax) || !bytes.number(10, 2, false, yMax) || !bytes.number(65, 1, false, planes)
        || !bytes.number(66, 2, false, lineBytes) || xMax < xMin || yMax < yMin)
        return false;
    // Each plane's line holds at least the image's width of pixels: a
    // shorter line makes the decoder run past the rows it fills.
    if (lineBytes * 8 < (xMax - xMin + 1) * bits)
        return false;
    const std::uint64_t size = bytes.size();
    std::uint64_t end = size;
    // An 8-bit image of one plane may end with its palette: a marker and
    // 256 colours.
    if (bits == 8 && planes == 1 && size >= 128 + 769 && bytes.at(size - 769) == 0x0C)
        end = size - 769;
    const std::uint64_t needed = planes * lineBytes * (yMax - yMin + 1);
    if (encoding != 1)
        return end >= 128 && needed <= end - 128;
    std::uint64_t at = 128;
    std::uint64_t produced = 0;
    while (produced < needed) {
        if (at >= end)
            return false;
        const int b = bytes.at(at++);
        if (b < 0)
            return false;
        if ((b & 0xC0) == 0xC0) { // a run: its length, then the byte
            if (at >= end)
                return false;
            ++at;
            produced += std::uint64_t(b & 0x3F);
        } else {
            ++produced;
        }
    }
    return true;
}

// A Dr. Halo CUT file: an 8-byte header (width, height, a reserved word),
// then run-length packets. The decoder moves down a row at every zero
// packet, without checking that a row is left: the packets are walked as
// it walks them, and a file whose pixels would land below the last row, or
// past a row's end, is refused.
bool cutStaysInItsRows(FileBytes& bytes)
{
    std::uint64_t width = 0, height = 0;
    if (!bytes.number(0, 2, false, width) || !bytes.number(2, 2, false, height))
        return false;
    const std::uint64_t pixels = width * height;
    std::uint64_t at = 8, row = 0, column = 0, done = 0;
    while (done < pixels) {
        const int packet = bytes.at(at++);
        if (packet < 0)
            return false;
        if (packet == 0) { // the end of a row, and two bytes some writers add
            ++row;
            column = 0;
            at += 2;
            continue;
        }
        const std::uint64_t count = std::uint64_t(packet & 0x7F);
        if (row >= height || column + count > width)
            return false;
        at += (packet & 0x80) ? 1 : count;
        if (at > bytes.size())
            return false;
        column += count;
        done += count;
    }
    return true;
}

// A Windows icon: a directory of images, the first of which is decoded,
// either a PNG stream or a bitmap header without its file header, the
// pixels and their mask. The decoder sizes the bitmap by the absolute
// values of the header's width and height but reads the pixels by the
// signed ones, and reads palettes of any depth: only upright bitmaps of
// the depths it knows, whose pixels are in the file, are read.
bool iconHoldsItsImage(FileBytes& bytes)
{
    std::uint64_t reserved = 0, type = 0, count = 0, offset = 0;
    if (!bytes.number(0, 2, false, reserved) || !bytes.number(2, 2, false, type) || !bytes.number(4, 2, false, count)
        || reserved != 0 || type != 1 || count == 0 || !bytes.number(6 + 12, 4, false, offset))
        return false;
    const std::uint64_t size = bytes.size();
    if (6 + count * 16 > size || offset > size || size - offset < 8)
        return false;
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool isPng = true;
    for (std::uint64_t i = 0; isPng && i < sizeof png; ++i)
        isPng = bytes.at(offset + i) == png[i];
    if (isPng)
        return true; // read by the PNG decoder, which checks its own chunks
    std::uint64_t headerSize = 0, width = 0, height = 0, planes = 0, depth = 0;
    if (!bytes.number(offset, 4, false, headerSize) || headerSize != 40 || !bytes.number(offset + 4, 4, false, width)
        || !bytes.number(offset + 8, 4, false, height) || !bytes.number(offset + 12, 2, false, planes)
        || !bytes.number(offset + 14, 2, false, depth))
        return false;
    // Width and height are signed; the height counts the pixels and the mask.
    if (width == 0 || width >= 0x80000000u || height < 2 || height >= 0x80000000u)
        return false;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    const std::uint64_t palette = depth <= 8 ? (std::uint64_t(1) << depth) * 4 : 0;
    const std::uint64_t pitch = ((width * depth + 7) / 8 + 3) / 4 * 4;
    const std::uint64_t rows = height / 2;
    const std::uint64_t left = size - offset - 40;
    return palette <= left && (left - palette) / pitch >= rows;
}

// The value of the first "#define <name>_<what> <number>" of an X bitmap's
// text; -1 when there is none.
qint64 xbmDefine(const QByteArray& text, const char* what)
{
    const QByteArray suffix = QByteArray("_") + what;
    for (qsizetype at = text.indexOf("#define"); at >= 0; at = text.indexOf("#define", at + 1)) {
        const QList<QByteArray> words = text.mid(at, text.indexOf('\n', at) - at).simplified().split(' ');
        bool ok = false;
        const qint64 value = words.size() == 3 && words[1].endsWith(suffix) ? words[2].toLongLong(&ok, 0) : -1;
        if (ok && value >= 0)
            return value;
    }
    return -1;
}

bool xbmHoldsItsBits(FileBytes& bytes)
{
    // A text of a few lines and one number a byte of the bitmap: read whole
    // (FreeImage reads it whole too, a character at a time, and goes on
    // looking for the next number at the end of a cut one for ever).
    QByteArray text;
    for (std::uint64_t i = 0; i < bytes.size(); ++i) {
        const int b = bytes.at(i);
        if (b < 0)
            return false;
        text.append(char(b));
    }
    const qint64 width = xbmDefine(text, "width");
    const qint64 height = xbmDefine(text, "height");
    const qsizetype open = text.indexOf('{');
    const qsizetype close = open >= 0 ? text.indexOf('}', open) : -1;
    if (width <= 0 || height <= 0 || close < 0)
        return false;
    // FreeImage finds the array by its declaration and reads numbers until
    // it has them all, past the closing brace and, at the end of the file,
    // for ever: the declaration must be one it knows, and nothing but
    // numbers, commas and blanks may stand between the braces.
    const QByteArray declaration = text.mid(text.lastIndexOf('\n', open) + 1, open - text.lastIndexOf('\n', open) - 1);
    const qsizetype isStatic = declaration.indexOf("static ");
    if (isStatic < 0 || (declaration.indexOf(" char ", isStatic) < 0 && declaration.indexOf(" short ", isStatic) < 0)
        || declaration.indexOf('[', isStatic) < 0)
        return false;
    for (qsizetype at = open + 1; at < close; ++at) {
        const char c = text.at(at);
        if (!std::isxdigit(std::uint8_t(c)) && c != 'x' && c != 'X' && c != ',' && c != ' ' && c != '\t' && c != '\n'
            && c != '\r')
            return false;
    }
    // The numbers between the braces: bytes, or pairs of them in the old
    // form of 16-bit words.
    qint64 values = 0;
    for (qsizetype at = text.indexOf("0x", open); at >= 0 && at < close; at = text.indexOf("0x", at + 2)) {
        qsizetype digits = 0;
        while (at + 2 + digits < close && std::isxdigit(std::uint8_t(text.at(at + 2 + digits))))
            ++digits;
        values += digits > 2 ? 2 : 1;
    }
    return width < (qint64(1) << 20) && height < (qint64(1) << 20) && values >= (width + 7) / 8 * height;
}

// The largest frame of a GIF file: the decoder allocates each frame by the
// size its image descriptor gives, whatever the logical screen says.
std::uint64_t gifLargestFrame(FileBytes& bytes)
{
    std::uint64_t packed = 0, largest = 0;
    if (!bytes.number(10, 1, false, packed))
        return 0;
    std::uint64_t at = 13 + ((packed & 0x80) ? 3 * (std::uint64_t(2) << (packed & 7)) : 0);
    // Sub-blocks: a length byte and that many bytes, until a length of 0.
    auto skipSubBlocks = [&bytes](std::uint64_t& position) {
        while (true) {
            const int length = bytes.at(position);
            if (length < 0)
                return false;
            position += 1 + std::uint64_t(length);
            if (length == 0)
                return true;
        }
    };
    while (true) {
        const int block = bytes.at(at);
        if (block == 0x21) { // an extension: its label, then its data
            at += 2;
            if (!skipSubBlocks(at))
                return largest;
        } else if (block == 0x2C) { // an image: its descriptor, palette and data
            std::uint64_t width = 0, height = 0, flags = 0;
            if (!bytes.number(at + 5, 2, false, width) || !bytes.number(at + 7, 2, false, height)
                || !bytes.number(at + 9, 1, false, flags))
                return largest;
            largest = std::max(largest, width * height);
            at += 10 + ((flags & 0x80) ? 3 * (std::uint64_t(2) << (flags & 7)) : 0) + 1;
            if (!skipSubBlocks(at))
                return largest;
        } else {
            return largest; // the trailer, damage or the end of the file
        }
    }
}

// TIFF: FreeImage reads separate planes sample by sample, and stops the
// process on samples of less than a byte. The first image (the one read) of
// a classic or big TIFF is checked: with separate planes (planar
// configuration 2), its samples must be at least 8 bits (a missing tag means
// 1 bit and contiguous planes). The first occurrence of a tag counts.
bool tiffPlanesHoldWholeBytes(FileBytes& bytes)
{
    const int first = bytes.at(0);
    if (first != 'I' && first != 'M')
        return true;
    const bool big = first == 'M';
    std::uint64_t version = 0;
    if (!bytes.number(2, 2, big, version) || (version != 42 && version != 43))
        return true;
    const bool bigTiff = version == 43;
    const int offsetSize = bigTiff ? 8 : 4;
    std::uint64_t ifd = 0, count = 0;
    if (!bytes.number(bigTiff ? 8 : 4, offsetSize, big, ifd) || !bytes.number(ifd, bigTiff ? 8 : 2, big, count))
        return true;
    const std::uint64_t entrySize = bigTiff ? 20 : 12;
    const std::uint64_t entries = ifd + (bigTiff ? 8 : 2);
    std::uint64_t bitsPerSample = 1, planar = 1;
    bool bitsSeen = false, planarSeen = false;
    // An entry's first value of type SHORT: in the entry when its values fit
    // there, else at the offset the entry gives.
    auto firstShort = [&](std::uint64_t entry, std::uint64_t type, std::uint64_t values, std::uint64_t& value) {
        const std::uint64_t size = type == 3 ? 2 : type == 4 ? 4 : 0;
        if (size == 0 || values == 0)
            return false;
        std::uint64_t at = entry + (bigTiff ? 12 : 8);
        if (values * size > std::uint64_t(offsetSize) && !bytes.number(at, offsetSize, big, at))
            return false;
        return bytes.number(at, int(size), big, value);
    };
    for (std::uint64_t i = 0; i < count && (!bitsSeen || !planarSeen); ++i) {
        const std::uint64_t entry = entries + i * entrySize;
        std::uint64_t tag = 0, type = 0, values = 0;
        if (!bytes.number(entry, 2, big, tag) || !bytes.number(entry + 2, 2, big, type)
            || !bytes.number(entry + 4, bigTiff ? 8 : 4, big, values))
            break; // a cut directory: the decoder's own reads tell it
        if (tag == 258 && !bitsSeen) {
            bitsSeen = true;
            if (!firstShort(entry, type, values, bitsPerSample))
                bitsPerSample = 1;
        } else if (tag == 284 && !planarSeen) {
            planarSeen = true;
            if (!firstShort(entry, type, values, planar))
                planar = 1;
        }
    }
    return planar != 2 || bitsPerSample >= 8;
}

// PBM, PGM and PPM: FreeImage reads the numbers of the header digit by digit
// into an int without bounds, so a side of ten digits or more wraps around
// and its reader writes past the bitmap it made. The header's numbers (two
// for bitmaps, three with the largest value otherwise) must have at most
// nine significant digits; anything before a number that is not a digit is
// skipped as FreeImage skips it, "#" comments to the end of their line.
bool pnmHeaderNumbersFit(FileBytes& bytes)
{
    const int kind = bytes.at(1);
    if (bytes.at(0) != 'P' || kind < '1' || kind > '6')
        return true;
    const int numbers = kind == '1' || kind == '4' ? 2 : 3;
    std::uint64_t at = 2;
    for (int n = 0; n < numbers; ++n) {
        int c = bytes.at(at);
        while (c >= 0 && (c < '0' || c > '9')) {
            if (c == '#') {
                while (c >= 0 && c != '\n' && c != '\r')
                    c = bytes.at(++at);
            }
            c = bytes.at(++at);
        }
        int significant = 0;
        for (; c >= '0' && c <= '9'; c = bytes.at(++at)) {
            if (significant > 0 || c != '0')
                ++significant;
        }
        if (significant > 9)
            return false;
        if (c < 0)
            return true; // a cut header: the decoder's own reads tell it
    }
    return true;
}

} // namespace DeclaredData

std::uint64_t gifLargestFramePixels(QIODevice* device)
{
    if (!device || device->isSequential())
        return 0;
    DeclaredData::FileBytes bytes(device);
    return DeclaredData::gifLargestFrame(bytes);
}

bool fileHoldsDeclaredData(int fif, QIODevice* device)
{
    using namespace DeclaredData;
    if (!device || device->isSequential())
        return true;
    FileBytes bytes(device);
    switch (fif) {
    case FIF_PSD:
        return photoshopHoldsItsImage(bytes);
    case FIF_TARGA:
        return targaHoldsItsPackets(bytes);
    case FIF_PCX:
        return pcxHoldsItsPackets(bytes);
    case FIF_XBM:
        return xbmHoldsItsBits(bytes);
    case FIF_CUT:
        return cutStaysInItsRows(bytes);
    case FIF_ICO:
        return iconHoldsItsImage(bytes);
    case FIF_TIFF:
        return tiffPlanesHoldWholeBytes(bytes);
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
        return pnmHeaderNumbersFit(bytes);
    default:
        return true;
    }
}

} // namespace Ptv::Image::Plugins
