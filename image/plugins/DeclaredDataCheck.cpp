#include "image/plugins/DeclaredDataCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <utility>

#include <FreeImage.h>

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QList>

#include "image/plugins/CameraRawSize.h"
#include "image/plugins/FileBytes.h"
#include "image/plugins/JpegHeader.h"
#include "image/plugins/JpegWork.h"
#include "image/plugins/LibjpegTrial.h"
#include "image/plugins/PhotoshopResources.h"
#include "image/plugins/TiffFile.h"

namespace Ptv::Image::Plugins {

namespace DeclaredData {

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
        // FreeImage's reader stops the process on a block of Exif data 3.
        bool exifData3 = false;
        if (section == 1
            && (!PhotoshopResources::walk(bytes, at + count, at + count + length,
                                          [&exifData3](std::uint64_t id, std::uint64_t, std::uint64_t) {
                                              exifData3 = exifData3 || id == PhotoshopResources::ExifData3;
                                          })
                || exifData3))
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
        // A packet running past the last pixel: the decoder writes it past
        // its bitmap.
        if (at > end || count > pixels)
            return false;
        pixels -= count;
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

// The value of the "#define <name>_<what> <number>" lines of an X bitmap's
// text; -1 when there is none. FreeImage reads the value as a decimal
// number, and takes a name that is <what> alone too: so that it cannot
// read another value than the one checked, every such line (wherever it
// stands) must give the same plain decimal number, of no leading zero (an
// octal-looking "010" is ten to FreeImage) and fewer than eight digits,
// and no line may hold a second "#define" (each line is read once); else
// -2.
qint64 xbmDefine(const QByteArray& text, const char* what)
{
    qint64 found = -1;
    for (qsizetype at = text.indexOf("#define"), end = 0; at >= 0; at = text.indexOf("#define", end)) {
        end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const qsizetype next = text.indexOf("#define", at + 1);
        if (next >= 0 && next < end)
            return -2;
        const QList<QByteArray> words = text.mid(at, end - at).simplified().split(' ');
        if (words.size() < 2 || !words[1].endsWith(what))
            continue;
        const QByteArray digits = words.size() == 3 ? words[2] : QByteArray();
        bool plain = !digits.isEmpty() && digits.size() < 8 && digits[0] >= '1' && digits[0] <= '9';
        for (const char c : digits)
            plain = plain && c >= '0' && c <= '9';
        if (!plain || (found >= 0 && digits.toLongLong() != found))
            return -2;
        found = digits.toLongLong();
    }
    return found;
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
// process on samples of less than a byte; it reads a tiled image through a
// buffer of one tile, allocated at the tile's declared size. The first
// image (the one read) of a classic or big TIFF is checked, and so is each
// image FreeImage decodes as its thumbnail: with separate planes (planar
// configuration 2), its samples must be at least 8 bits (a missing tag
// means 1 bit and contiguous planes); its tiles must be no larger than the
// image rounded up to whole tiles of 16 x 16 pixels, or a tile of 1024 x
// 1024 pixels. A tag given twice must give one value.
bool tiffImageIsSound(const TiffFile::Directory& image)
{
    if (image.conflicting || (image.planar == 2 && image.bitsPerSample < 8))
        return false;
    if (image.tiled) {
        // Sides of 2^31 or more are none libtiff reads; the products stay
        // in 64 bits.
        const auto wholeTiles = [](std::uint64_t side) {
            return (std::clamp<std::uint64_t>(side, 1, std::uint64_t(1) << 31) + 15) / 16 * 16;
        };
        const std::uint64_t tilePixels =
            std::max<std::uint64_t>(image.tileWidth, 1) * std::max<std::uint64_t>(image.tileLength, 1);
        if (tilePixels > std::max<std::uint64_t>(wholeTiles(image.width) * wholeTiles(image.length), 1 << 20))
            return false;
    }
    return true;
}

// A JPEG-compressed TIFF image (compression 7): libtiff hands each strip
// or tile to libjpeg as a stream of its own, once the tables of its
// JPEGTables tag are read (a stream of tables alone, no scan: libtiff
// refuses others), and libjpeg decodes every block of the strip's frame for
// each scan as it does for a JPEG file (libtiff refuses a frame larger than
// the strip or tile). Each strip and tile the directory gives, from its
// offset up to its byte count (or the end of the file when there is none),
// is held to the bound of the scans of a JPEG file, against its own
// frame, and its decode is counted in the file's work: strips that name
// one stream are walked once and counted each. The offsets and byte counts
// must lie in the file (libtiff reads them whole, as many as declared);
// only the strips or tiles the image's sides make are walked, as libtiff
// decodes no others, so the walk reads no more than libtiff reads of them.
// Old-style JPEG (compression 6) needs none: libtiff writes the scan
// header itself, with every component of the frame, so libjpeg reads a
// single scan.
bool tiffJpegStripsWithinBound(FileBytes& bytes, const TiffFile& tiff, const TiffFile::Directory& image,
                               JpegWork& work)
{
    if (image.compression != 7)
        return true;
    // The strips or tiles of each plane, across and down; the count stops
    // at the largest 64-bit number.
    const auto parts = [](std::uint64_t side, std::uint64_t part) {
        part = std::max<std::uint64_t>(part, 1);
        return side / part + (side % part != 0);
    };
    const auto times = [](std::uint64_t a, std::uint64_t b) {
        return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
    };
    const std::uint64_t planes = image.planar == 2 ? image.samplesPerPixel : 1;
    const std::uint64_t used =
        times(planes, image.tiled ? times(parts(image.width, image.tileWidth), parts(image.length, image.tileLength))
                                  : parts(image.length, image.rowsPerStrip));
    const std::pair<const TiffFile::Array*, const TiffFile::Array*> arrays[] = {
        {&image.stripOffsets, &image.stripByteCounts}, {&image.tileOffsets, &image.tileByteCounts}};
    for (const auto& [offsets, byteCounts] : arrays) {
        if (!tiff.arrayInFile(*offsets) || !tiff.arrayInFile(*byteCounts))
            return false;
        for (std::uint64_t i = 0; i < std::min(offsets->count, used); ++i) {
            std::uint64_t offset = 0, byteCount = 0;
            if (!tiff.arrayValue(*offsets, i, offset) || offset >= bytes.size())
                continue; // a strip that is not in the file: libtiff's read fails
            std::uint64_t end = bytes.size();
            if (tiff.arrayValue(*byteCounts, i, byteCount))
                end = offset + std::min(byteCount, end - offset);
            const JpegWork::Stream* stream = work.decode(bytes, offset, end);
            if (!stream || !stream->scans.withinBound)
                return false;
        }
    }
    return true;
}

bool tiffImagesAreSound(FileBytes& bytes, JpegWork& work)
{
    const TiffFile tiff(bytes);
    TiffFile::Directory first;
    if (!tiff.isTiff() || !tiff.directory(tiff.firstDirectory(), first))
        return true; // not a TIFF FreeImage reads: its own reads tell
    if (!tiffImageIsSound(first) || !tiffJpegStripsWithinBound(bytes, tiff, first, work))
        return false;
    for (const std::uint64_t offset : TiffFile::thumbnailDirectories(first)) {
        TiffFile::Directory thumbnail;
        if (tiff.directory(offset, thumbnail)
            && (!tiffImageIsSound(thumbnail) || !tiffJpegStripsWithinBound(bytes, tiff, thumbnail, work)))
            return false;
    }
    return true;
}

// A camera raw file: the JPEG data LibRaw has libjpeg decode (the tiles of
// a lossy DNG image, a Kodak file's JPEG data), each from its place to the
// end of the file as LibRaw reads it, is held to the bound of a JPEG
// file's scans against its own frame, which must be no larger than a tile
// (libjpeg allocates by the frame, LibRaw checks it against nothing), and
// counted in the file's work: tiles that name one place are walked once.
// JPEG data that libjpeg cannot decode to its end (no frame or no scan
// where the table points, or scans the file cuts short) is refused, and so
// is data on which libjpeg stops with an error before the first row (a
// table, a scan's header or a marker it refuses, in the header or between
// the scans): LibRaw's error handler throws out of libjpeg there, past the
// decompressor it then never destroys, and libjpeg's memory stays taken.
// libjpeg itself tries each tile that far (`libjpegStartsDecompressing`,
// which destroys its decompressor whichever way libjpeg leaves), in
// LibRaw's order through one decompressor as LibRaw has it (a tile that
// uses a table it does not define takes the one an earlier tile left,
// which may be one libjpeg refuses), and each trial is counted as a
// decode. A tile must decode to three components a pixel: LibRaw reads
// its rows into a buffer of three, which more overrun and fewer leave
// partly unwritten (what the memory held before shows in the image). A Kodak file's JPEG data is weighed
// and tried as LibRaw hands it to libjpeg, its bytes swapped in pairs, and
// whole: LibRaw ends no decode that stops before its end, nor one of other
// sides than the image's.
bool cameraRawJpegWithinBound(QIODevice* device, FileBytes& bytes, JpegWork& work)
{
    CameraRawJpeg jpeg;
    if (!cameraRawJpeg(device, jpeg))
        return false;
    // Within the bound, decoded to its end, its frame no larger than a tile.
    const auto weighed = [&jpeg](const JpegWork::Stream* stream) {
        return stream && stream->scans.withinBound && stream->header.hasFrame() && stream->header.scanAt() != 0
               && !stream->scans.cut && stream->header.width() <= jpeg.tileWidth
               && stream->header.height() <= jpeg.tileLength;
    };
    if (jpeg.kodak) {
        QBuffer buffer(&jpeg.swappedData);
        if (jpeg.imageHeight % 2 != 0 || !buffer.open(QIODevice::ReadOnly))
            return false;
        FileBytes swapped(&buffer);
        const JpegWork::Stream* stream = work.decode(swapped, 0, swapped.size());
        return weighed(stream) && work.decoded(*stream)
               && libjpegDecodesWhole(swapped, 0, swapped.size(), jpeg.imageWidth, jpeg.imageHeight / 2, 3);
    }
    for (const std::uint64_t at : jpeg.streams) {
        const JpegWork::Stream* stream = work.decode(bytes, at, bytes.size(), 2);
        if (!weighed(stream))
            return false;
    }
    return libjpegStartsDecompressing(bytes, jpeg.streams, bytes.size(), 3);
}

// PBM, PGM, PPM and PFM: FreeImage reads the numbers of the header digit by
// digit into an int without bounds (skipping whatever is not a digit, a
// minus sign too), so a side of ten digits or more wraps around, into a
// small one or one its PNM reader writes past. The header's numbers (two for
// bitmaps and float maps, three with the largest value otherwise) must have
// at most nine significant digits; anything before a number that is not a
// digit is skipped as FreeImage skips it, "#" comments up to the next line
// feed (a carriage return does not end them) (the float map's scale, a
// number with a point, is not read here).
// Behind them the samples must be in the file: the binary kinds hold
// their rows whole, the text kinds at least a character a sample.
bool pnmHoldsItsSamples(FileBytes& bytes)
{
    const int kind = bytes.at(1);
    if (bytes.at(0) != 'P' || !((kind >= '1' && kind <= '6') || kind == 'F' || kind == 'f'))
        return true;
    const bool floats = kind == 'F' || kind == 'f';
    const int count = kind == '1' || kind == '4' || floats ? 2 : 3;
    std::uint64_t numbers[3] = {0, 0, 0};
    std::uint64_t at = 2;
    for (int n = 0; n < count; ++n) {
        int c = bytes.at(at);
        while (c >= 0 && (c < '0' || c > '9')) {
            if (c == '#') { // to the end of the line: FreeImage knows no other end than '\n'
                while (c >= 0 && c != '\n')
                    c = bytes.at(++at);
            }
            c = bytes.at(++at);
        }
        int significant = 0;
        for (; c >= '0' && c <= '9'; c = bytes.at(++at)) {
            if (significant > 0 || c != '0')
                ++significant;
            if (significant > 9)
                return false;
            numbers[n] = numbers[n] * 10 + std::uint64_t(c - '0');
        }
        if (c < 0)
            return false; // the header is cut
    }
    const std::uint64_t samples = numbers[0] * numbers[1];
    const std::uint64_t left = bytes.size() - std::min(bytes.size(), at + 1);
    switch (kind) {
    case '4': // a bit a pixel, rows padded to a byte
        return (numbers[0] + 7) / 8 * numbers[1] <= left;
    case '5':
    case '6':
        return samples * (kind == '6' ? 3 : 1) * (numbers[2] > 255 ? 2 : 1) <= left;
    case 'F':
    case 'f':
        return samples * (kind == 'F' ? 3 : 1) * 4 <= left;
    default: // text: at least a digit a sample
        return samples * (kind == '3' ? 3 : 1) <= left;
    }
}

// Radiance RGBE (.hdr): lines of a header up to an empty one, then a line
// of the sizes, "-Y <height> +X <width>" (or "+X <n> +Y <n>"), then the
// rows. FreeImage reads the sizes with sscanf's "%d" into unsigned numbers:
// a minus sign, or more digits than an int holds, give it another size than
// the one it allocated its bitmap by, and it writes outside that (through a
// null pointer, for a height of forty digits). Both sizes must be plain
// numbers from 1 to 2^31 - 1, and the rows must be in the file at their
// shortest: flat, four bytes a pixel; run-length encoded (widths from 8 to
// 32767), a row header and for each of the four components packets of at
// most 127 pixels of two bytes each.
bool hdrHoldsItsRows(FileBytes& bytes)
{
    const std::uint64_t size = bytes.size();
    std::uint64_t at = 0;
    // The lines up to the empty one that ends the header; a line whose
    // first byte is a zero ends it too, as FreeImage reads it.
    if (bytes.at(0) != '#' || bytes.at(1) != '?')
        return false;
    bool first = true;
    while (true) {
        const std::uint64_t line = at;
        int c = bytes.at(at);
        while (c >= 0 && c != '\n')
            c = bytes.at(++at);
        if (c < 0)
            return false; // no size line: FreeImage refuses it too
        ++at;
        if (!first && (at - line == 1 || bytes.at(line) == 0))
            break;
        first = false;
    }
    // sscanf's rules: a blank of the pattern matches any run of blanks,
    // "%d" skips blanks, takes a sign and digits.
    const auto blanks = [&bytes](std::uint64_t& position) {
        for (int c = bytes.at(position); c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
             c = bytes.at(++position)) {
        }
    };
    const auto literal = [&](const char* text, std::uint64_t& position) {
        for (; *text; ++text) {
            if (*text == ' ') {
                blanks(position);
            } else if (bytes.at(position) == std::uint8_t(*text)) {
                ++position;
            } else {
                return false;
            }
        }
        return true;
    };
    // A number as FreeImage must take it: no minus sign, at most nine
    // significant digits, not zero.
    const auto number = [&](std::uint64_t& position, std::uint64_t& value) {
        blanks(position);
        if (bytes.at(position) == '-')
            return false;
        if (bytes.at(position) == '+')
            ++position;
        int significant = 0, digits = 0;
        value = 0;
        for (int c = bytes.at(position); c >= '0' && c <= '9'; c = bytes.at(++position), ++digits) {
            if (significant > 0 || c != '0')
                ++significant;
            if (significant > 9)
                return false;
            value = value * 10 + std::uint64_t(c - '0');
        }
        return digits > 0 && value > 0 && value <= 0x7FFFFFFF;
    };
    std::uint64_t height = 0, width = 0;
    std::uint64_t position = at;
    if (literal("-Y ", position)) {
        if (!number(position, height) || !literal(" +X ", position) || !number(position, width))
            return false;
    } else {
        position = at;
        // FreeImage takes the first number of this form for the height.
        if (!literal("+X ", position) || !number(position, height) || !literal(" +Y ", position)
            || !number(position, width))
            return false;
    }
    while (bytes.at(position) >= 0 && bytes.at(position) != '\n')
        ++position;
    const std::uint64_t left = size - std::min(size, position + 1);
    std::uint64_t rowBytes = 4 * width;
    if (width >= 8 && width <= 0x7FFF)
        rowBytes = std::min(rowBytes, 4 + 4 * 2 * ((width + 126) / 127));
    return height <= left / rowBytes;
}

// Byte-encoded Sun raster data from `at`: 0x80 then a count n and a byte
// for n + 1 copies of it (0x80 0 for one 0x80), any other byte as it is.
// FreeImage's reader keeps the copies of a run it has not given yet from
// one load to the next (and shares them between threads): the runs must
// give exactly `length` bytes, the last ending at the image's last byte,
// and lie in the file. Walked in runs: at most a byte and a half a byte
// of the image.
bool sunRasterRunsEndWithTheImage(FileBytes& bytes, std::uint64_t at, std::uint64_t length)
{
    constexpr int RunMarker = 0x80;
    std::uint64_t produced = 0;
    while (produced < length) {
        const int b = bytes.at(at++);
        if (b < 0)
            return false;
        if (b != RunMarker) {
            ++produced;
            continue;
        }
        const int count = bytes.at(at++);
        if (count < 0)
            return false;
        if (count > 0 && bytes.at(at++) < 0)
            return false;
        const std::uint64_t copies = std::uint64_t(count) + 1;
        if (count == 0)
            ++produced;
        else if (copies > length - produced)
            return false; // a run past the end of the image
        else
            produced += copies;
    }
    return true;
}

// Sun raster: a header of eight big-endian words (magic, width, height,
// depth, data length, type, colour-map type, colour-map length), the
// colour map, then rows padded to 16 bits, as they are or byte-encoded.
// FreeImage computes a row's length in 32 bits: its bits must fit them.
bool sunRasterHoldsItsRows(FileBytes& bytes)
{
    std::uint64_t width = 0, height = 0, depth = 0, type = 0, mapLength = 0;
    if (!bytes.number(4, 4, true, width) || !bytes.number(8, 4, true, height) || !bytes.number(12, 4, true, depth)
        || !bytes.number(20, 4, true, type) || !bytes.number(28, 4, true, mapLength))
        return false;
    // Depths past 32 bits are none FreeImage reads; refused before the
    // product below could pass 64 bits.
    if (depth > 32 || width * depth >= (std::uint64_t(1) << 32) || 32 + mapLength > bytes.size())
        return false;
    const std::uint64_t rowBytes = (width * depth + 15) / 16 * 2;
    const std::uint64_t left = bytes.size() - 32 - mapLength;
    if (type != 2) // as they are
        return rowBytes == 0 || height <= left / rowBytes;
    // Byte-encoded: three bytes give a run of 256 at most, so an image
    // larger than that is refused before its runs are walked.
    return rowBytes == 0
           || (height <= (left / 3 + 1) * 256 / rowBytes
               && sunRasterRunsEndWithTheImage(bytes, 32 + mapLength, rowBytes * height));
}

// SGI: a 512-byte header (storage, bytes a sample, dimension, sizes), then
// each channel's rows as they are, or run-length encoded behind tables of
// every row's offset and length. The rows must lie in the file.
bool sgiHoldsItsRows(FileBytes& bytes)
{
    std::uint64_t storage = 0, sampleBytes = 0, width = 0, height = 0, channels = 0;
    if (!bytes.number(2, 1, true, storage) || !bytes.number(3, 1, true, sampleBytes)
        || !bytes.number(6, 2, true, width)
        || !bytes.number(8, 2, true, height) || !bytes.number(10, 2, true, channels))
        return false;
    const std::uint64_t size = bytes.size();
    if (size < 512)
        return false;
    // The sizes as given, whatever the dimension says (a sound file of one
    // row or one channel gives 1 for the sizes it does not use).
    const std::uint64_t rows = std::max<std::uint64_t>(height, 1) * std::max<std::uint64_t>(channels, 1);
    const std::uint64_t rowBytes = width * std::max<std::uint64_t>(sampleBytes, 1);
    if (storage == 0)
        return rowBytes == 0 || rows <= (size - 512) / rowBytes;
    if (rows > (size - 512) / 8)
        return false;
    for (std::uint64_t row = 0; row < rows; ++row) {
        std::uint64_t offset = 0, length = 0;
        if (!bytes.number(512 + 4 * row, 4, true, offset) || !bytes.number(512 + 4 * (rows + row), 4, true, length)
            || offset > size || length > size - offset)
            return false;
    }
    return true;
}

// Wireless bitmap: a type of 0 and a header byte, as FreeImage reads them:
// the type a multi-byte integer (seven bits a byte, the top bit telling
// another byte follows), the header byte followed, when its top bit is
// set, by extension fields (each a byte, with a multi-byte integer or with
// parameters of the sizes it gives behind it, as long as their top bit is
// set); then width and height as multi-byte integers, which FreeImage cuts
// to 16 bits: larger ones are refused, not wrapped. The position of the
// rows is left in `at`.
bool wbmpHeader(FileBytes& bytes, std::uint64_t& width, std::uint64_t& height, std::uint64_t& at)
{
    at = 0;
    const auto multiByte = [&bytes, &at](std::uint64_t& value) {
        value = 0;
        for (int count = 0;; ++count) {
            const int c = bytes.at(at++);
            if (c < 0 || count == 3)
                return false; // three bytes hold more than 16 bits
            value = value << 7 | std::uint64_t(c & 0x7F);
            if (!(c & 0x80))
                return true;
        }
    };
    std::uint64_t type = 0;
    if (!multiByte(type) || type != 0)
        return false;
    const int fixed = bytes.at(at++);
    if (fixed < 0)
        return false;
    for (int extension = fixed; extension & 0x80;) {
        extension = bytes.at(at++);
        if (extension < 0)
            return false;
        std::uint64_t ignored = 0;
        if ((extension & 0x60) == 0x00 && !multiByte(ignored))
            return false;
        if ((extension & 0x60) == 0x60)
            at += std::uint64_t((extension & 0x70) >> 4) + std::uint64_t(extension & 0x0F);
    }
    return multiByte(width) && multiByte(height) && width <= 0xFFFF && height <= 0xFFFF;
}

// Its rows, of a bit a pixel, must be in the file.
bool wbmpHoldsItsRows(FileBytes& bytes)
{
    std::uint64_t width = 0, height = 0, at = 0;
    if (!wbmpHeader(bytes, width, height, at))
        return false;
    const std::uint64_t rowBytes = (width + 7) / 8;
    return rowBytes == 0 || height <= (bytes.size() - std::min(bytes.size(), at)) / rowBytes;
}

// DirectDraw surface: behind the 128-byte header the first image, in
// blocks of 4 x 4 pixels (8 bytes each for DXT1, 16 for DXT2 to DXT5) or
// in rows of the pixel format's bits. Other kinds FreeImage refuses.
bool ddsHoldsItsImage(FileBytes& bytes)
{
    std::uint64_t height = 0, width = 0, formatFlags = 0, fourCc = 0, bits = 0;
    if (!bytes.number(12, 4, false, height) || !bytes.number(16, 4, false, width)
        || !bytes.number(80, 4, false, formatFlags) || !bytes.number(84, 4, false, fourCc)
        || !bytes.number(88, 4, false, bits))
        return false;
    const std::uint64_t left = bytes.size() - std::min<std::uint64_t>(bytes.size(), 128);
    std::uint64_t unitBytes = 0, units = 0, unitsPerRow = 0;
    if (formatFlags & 0x4) { // a four-character code
        if (fourCc == 0x31545844) // "DXT1"
            unitBytes = 8;
        else if ((fourCc & 0x00FFFFFF) == 0x545844 && (fourCc >> 24) >= '2' && (fourCc >> 24) <= '5') // "DXT2" to "DXT5"
            unitBytes = 16;
        else
            return true;
        unitsPerRow = (width + 3) / 4;
        units = (height + 3) / 4;
    } else {
        if (bits > 128)
            return false; // no pixel format has more, and the product below stays in 64 bits
        unitBytes = (width * bits + 7) / 8;
        unitsPerRow = 1;
        units = height;
    }
    const std::uint64_t rowBytes = unitBytes * unitsPerRow;
    return rowBytes == 0 || units <= left / rowBytes;
}

// Windows bitmap: rows as they are (no compression, or bit fields) must be
// in the file behind the headers; run-length encoded rows can end the
// image in two bytes, and are left to the decoder's reads.
bool bmpHoldsItsRows(FileBytes& bytes)
{
    std::uint64_t headerSize = 0, width = 0, height = 0, depth = 0, compression = 0;
    if (!bytes.number(14, 4, false, headerSize))
        return false;
    if (headerSize == 12) { // OS/2: sides of 16 bits, no compression
        if (!bytes.number(18, 2, false, width) || !bytes.number(20, 2, false, height)
            || !bytes.number(24, 2, false, depth))
            return false;
    } else {
        if (!bytes.number(18, 4, false, width) || !bytes.number(22, 4, false, height)
            || !bytes.number(28, 2, false, depth) || !bytes.number(30, 4, false, compression))
            return false;
        // Signed: a negative height is a top-down image.
        if (height >= 0x80000000u)
            height = 0x100000000u - height;
        if (width >= 0x80000000u)
            return false;
        if (compression != 0 && compression != 3)
            return true;
    }
    const std::uint64_t pitch = (width * depth + 31) / 32 * 4;
    const std::uint64_t start = 14 + headerSize;
    return pitch == 0 || (start <= bytes.size() && height <= (bytes.size() - start) / pitch);
}

// Interchange File Format (ILBM and PBM pictures): a FORM of chunks, each
// a name, a big-endian length and its data padded to an even length. The
// bitmap header gives the sides, the planes and the compression; the body
// holds the rows, each plane's row of a bit a pixel padded to 16 bits (in
// PBM a byte a pixel padded to 16 bits), as they are or packed (two bytes
// at least for 128). Every chunk must lie in the file, and the body hold
// the rows.
struct IffPicture
{
    std::uint64_t width = 0, height = 0, planes = 0, masking = 0, compression = 0;
    bool chunky = false, headerFound = false;
    std::uint64_t bodyLength = 0;
    bool bodyFound = false;
};

bool iffChunksAreSound(FileBytes& bytes, IffPicture& picture)
{
    std::uint64_t formLength = 0, kind = 0;
    if (!bytes.number(0, 4, true, kind) || kind != 0x464F524D /* FORM */ || !bytes.number(4, 4, true, formLength)
        || !bytes.number(8, 4, true, kind))
        return false;
    picture.chunky = kind == 0x50424D20; // "PBM "
    // To the end of the file, whatever the FORM's length says: a chunk
    // behind it must not hold another bitmap header than the one checked.
    const std::uint64_t end = bytes.size();
    std::uint64_t at = 12;
    while (at + 8 <= end) {
        std::uint64_t name = 0, length = 0;
        if (!bytes.number(at, 4, true, name) || !bytes.number(at + 4, 4, true, length) || length > end - at - 8)
            return false;
        if (name == 0x424D4844) { // BMHD
            // FreeImage takes the last of several: they must agree.
            IffPicture header;
            if (length < 20 || !bytes.number(at + 8, 2, true, header.width)
                || !bytes.number(at + 10, 2, true, header.height) || !bytes.number(at + 16, 1, true, header.planes)
                || !bytes.number(at + 17, 1, true, header.masking)
                || !bytes.number(at + 18, 1, true, header.compression))
                return false;
            if (picture.headerFound
                && std::tie(header.width, header.height, header.planes, header.masking, header.compression)
                       != std::tie(picture.width, picture.height, picture.planes, picture.masking, picture.compression))
                return false;
            picture.width = header.width;
            picture.height = header.height;
            picture.planes = header.planes;
            picture.masking = header.masking;
            picture.compression = header.compression;
            picture.headerFound = true;
        } else if (name == 0x424F4459 && !picture.bodyFound) { // BODY
            picture.bodyFound = true;
            picture.bodyLength = length;
        }
        at += 8 + length + (length & 1);
    }
    return picture.headerFound && picture.bodyFound;
}

bool iffHoldsItsRows(FileBytes& bytes)
{
    IffPicture picture;
    if (!iffChunksAreSound(bytes, picture))
        return false;
    const std::uint64_t rowBytes = picture.chunky ? (picture.width * std::max<std::uint64_t>(picture.planes / 8, 1) + 1) / 2 * 2
                                                  : (picture.width + 15) / 16 * 2
                                                        * (picture.planes + (picture.masking == 1 ? 1 : 0));
    const std::uint64_t available = picture.compression == 1 ? picture.bodyLength * 64 + 128 : picture.bodyLength;
    return rowBytes == 0 || picture.height <= available / rowBytes;
}

// JPEG 2000: the code stream's size marker gives the image area and the
// components, by which OpenJPEG allocates a 32-bit plane for each before
// FreeImage allocates its bitmap, and the tiles, for each of which
// OpenJPEG allocates its coding parameters as it reads the main header. A
// JP2 file holds the code stream in its "jp2c" box, behind boxes that must
// lie in the file.
bool jpeg2000Size(FileBytes& bytes, std::uint64_t& width, std::uint64_t& height, std::uint64_t& components,
                  std::uint64_t& tiles)
{
    std::uint64_t at = 0, marker = 0;
    if (!bytes.number(0, 2, true, marker))
        return false;
    if (marker != 0xFF4F) { // a JP2 file: find the code stream's box
        bool found = false;
        while (!found) {
            std::uint64_t length = 0, type = 0, header = 8;
            if (!bytes.number(at, 4, true, length) || !bytes.number(at + 4, 4, true, type))
                return false;
            if (length == 1) {
                if (!bytes.number(at + 8, 8, true, length))
                    return false;
                header = 16;
            } else if (length == 0) {
                length = bytes.size() - at;
            }
            if (length < header || length > bytes.size() - at)
                return false;
            if (type == 0x6A703263) { // jp2c
                found = true;
                at += header;
            } else {
                at += length;
            }
        }
        if (!bytes.number(at, 2, true, marker) || marker != 0xFF4F)
            return false;
    }
    std::uint64_t siz = 0, x1 = 0, y1 = 0, x0 = 0, y0 = 0;
    if (!bytes.number(at + 2, 2, true, siz) || siz != 0xFF51 || !bytes.number(at + 8, 4, true, x1)
        || !bytes.number(at + 12, 4, true, y1) || !bytes.number(at + 16, 4, true, x0)
        || !bytes.number(at + 20, 4, true, y0) || !bytes.number(at + 40, 2, true, components))
        return false;
    if (x1 <= x0 || y1 <= y0 || components == 0)
        return false;
    width = x1 - x0;
    height = y1 - y0;
    // The tile grid starts at or before the image (OpenJPEG refuses it
    // otherwise) and covers it; its counts across and down fit 32 bits.
    std::uint64_t tileWidth = 0, tileHeight = 0, tileX = 0, tileY = 0;
    if (!bytes.number(at + 24, 4, true, tileWidth) || !bytes.number(at + 28, 4, true, tileHeight)
        || !bytes.number(at + 32, 4, true, tileX) || !bytes.number(at + 36, 4, true, tileY) || tileWidth == 0
        || tileHeight == 0 || tileX > x0 || tileY > y0)
        return false;
    tiles = ((x1 - tileX + tileWidth - 1) / tileWidth) * ((y1 - tileY + tileHeight - 1) / tileHeight);
    return true;
}

} // namespace DeclaredData

bool iffPictureSize(QIODevice* device, std::uint64_t& width, std::uint64_t& height, std::uint64_t& bitsPerPixel)
{
    if (!device || device->isSequential())
        return false;
    DeclaredData::FileBytes bytes(device);
    DeclaredData::IffPicture picture;
    if (!DeclaredData::iffChunksAreSound(bytes, picture))
        return false;
    width = picture.width;
    height = picture.height;
    bitsPerPixel = picture.planes <= 8 ? 8 : 32;
    return true;
}

bool mngLargestImage(QIODevice* device, std::uint64_t& pixels, std::uint64_t& bitsPerPixel)
{
    // MNG and JNG: a signature, then chunks of a big-endian length, a name,
    // the data and a CRC. FreeImage copies the chunks of the first image
    // into a PNG or JPEG stream of its own and decodes that, so the sizes
    // of every image header (IHDR, and JHDR with the frame of the JPEG data
    // that follows it) are what it allocates by. Every chunk must lie in
    // the file (FreeImage allocates each at its declared length), up to the
    // chunk that ends the stream (FreeImage's reader goes on asking for
    // the next chunk at the end of the file for ever).
    pixels = 0;
    bitsPerPixel = 32;
    if (!device || device->isSequential())
        return true;
    DeclaredData::FileBytes bytes(device);
    const std::uint64_t size = bytes.size();
    const bool jng = bytes.at(0) == 0x8B;
    const std::uint64_t last = jng ? 0x49454E44 : 0x4D454E44; // IEND, MEND
    std::uint64_t at = 8;
    // The JPEG data of a JNG image, its JDAT chunks one behind the other,
    // read once the image ends: a JNG image whose JPEG data gives no frame,
    // or whose scans decode its blocks past the bound, is refused.
    QByteArray jpeg;
    bool inJpeg = false;
    const auto jpegEnds = [&]() {
        if (!inJpeg)
            return true;
        inJpeg = false;
        QBuffer stream(&jpeg);
        stream.open(QIODevice::ReadOnly);
        DeclaredData::FileBytes streamBytes(&stream);
        DeclaredData::JpegWork work(size);
        const DeclaredData::JpegWork::Stream& found = work.stream(streamBytes, 0, streamBytes.size());
        if (!found.header.hasFrame() || !found.scans.withinBound)
            return false;
        const DeclaredData::JpegHeader& header = found.header;
        pixels = std::max(pixels, header.width() * header.height());
        // libjpeg may keep 2 bytes of every sample beside the bitmap.
        bitsPerPixel = std::max<std::uint64_t>(bitsPerPixel, 32 + 16 * header.components());
        jpeg.clear();
        return true;
    };
    while (true) {
        std::uint64_t length = 0, name = 0;
        if (!bytes.number(at, 4, true, length) || !bytes.number(at + 4, 4, true, name) || length > size - at - 8
            || size - at - 8 - length < 4)
            return false;
        const std::uint64_t data = at + 8;
        if (name == 0x49484452 || name == 0x4A484452) { // IHDR, JHDR
            std::uint64_t width = 0, height = 0;
            if (!jpegEnds() || length < 8 || !bytes.number(data, 4, true, width)
                || !bytes.number(data + 4, 4, true, height))
                return false;
            if (width >= 0x80000000u || height >= 0x80000000u)
                return false;
            pixels = std::max(pixels, width * height);
            if (name == 0x49484452) {
                std::uint64_t depth = 0;
                bytes.number(data + 8, 1, true, depth);
                bitsPerPixel = std::max<std::uint64_t>(bitsPerPixel, 4 * std::max<std::uint64_t>(depth, 8));
            }
            inJpeg = name == 0x4A484452;
        } else if (name == 0x4A444154 && inJpeg) { // JDAT: the chunk lies in the file
            for (std::uint64_t i = 0; i < length; ++i)
                jpeg.append(char(bytes.at(data + i)));
        } else if (name == 0x49454E44 || name == last) { // IEND ends an image
            if (!jpegEnds())
                return false;
            if (name == last)
                return true;
        }
        at = data + length + 4;
    }
}

bool jpeg2000ImageSize(QIODevice* device, std::uint64_t& width, std::uint64_t& height, std::uint64_t& components,
                       std::uint64_t& tiles)
{
    if (!device || device->isSequential())
        return false;
    DeclaredData::FileBytes bytes(device);
    return DeclaredData::jpeg2000Size(bytes, width, height, components, tiles);
}

bool jpegFrameSize(QIODevice* device, std::uint64_t& width, std::uint64_t& height, std::uint64_t& components,
                   std::uint64_t& coefficientBytes)
{
    if (!device || device->isSequential())
        return false;
    DeclaredData::FileBytes bytes(device);
    const DeclaredData::JpegHeader header(bytes, 0, bytes.size());
    width = header.width();
    height = header.height();
    components = header.components();
    coefficientBytes = header.coefficientBytes();
    return header.hasFrame();
}

bool wbmpSize(QIODevice* device, std::uint64_t& width, std::uint64_t& height)
{
    if (!device || device->isSequential())
        return false;
    DeclaredData::FileBytes bytes(device);
    std::uint64_t at = 0;
    return DeclaredData::wbmpHeader(bytes, width, height, at);
}

std::uint64_t gifLargestFramePixels(QIODevice* device)
{
    if (!device || device->isSequential())
        return 0;
    DeclaredData::FileBytes bytes(device);
    return DeclaredData::gifLargestFrame(bytes);
}

bool fileHoldsDeclaredData(int fif, QIODevice* device, DeclaredData::JpegWork* work)
{
    using namespace DeclaredData;
    if (!device || device->isSequential())
        return true;
    FileBytes bytes(device);
    JpegWork ownWork(bytes.size());
    JpegWork& jpegWork = work ? *work : ownWork;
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
        return tiffImagesAreSound(bytes, jpegWork);
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
    case FIF_PFM:
        return pnmHoldsItsSamples(bytes);
    case FIF_HDR:
        return hdrHoldsItsRows(bytes);
    case FIF_RAS:
        return sunRasterHoldsItsRows(bytes);
    case FIF_SGI:
        return sgiHoldsItsRows(bytes);
    case FIF_WBMP:
        return wbmpHoldsItsRows(bytes);
    case FIF_DDS:
        return ddsHoldsItsImage(bytes);
    case FIF_BMP:
        return bmpHoldsItsRows(bytes);
    case FIF_IFF:
        return iffHoldsItsRows(bytes);
    case FIF_JPEG: {
        const JpegWork::Stream* stream = jpegWork.decode(bytes, 0, bytes.size());
        return stream && stream->scans.withinBound;
    }
    case FIF_RAW:
        return cameraRawJpegWithinBound(device, bytes, jpegWork);
    default:
        return true;
    }
}

} // namespace Ptv::Image::Plugins
