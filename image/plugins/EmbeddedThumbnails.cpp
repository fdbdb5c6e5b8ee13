#include "image/plugins/EmbeddedThumbnails.h"

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

#include <FreeImage.h>

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include "image/plugins/CameraRawSize.h"
#include "image/plugins/FileBytes.h"
#include "image/plugins/JpegHeader.h"
#include "image/plugins/JpegWork.h"
#include "image/plugins/PhotoshopResources.h"
#include "image/plugins/TiffFile.h"

namespace Ptv::Image::Plugins {

namespace {

using DeclaredData::FileBytes;
using DeclaredData::JpegHeader;
using DeclaredData::JpegWork;
using DeclaredData::PhotoshopResources;
using DeclaredData::TiffFile;

// A part of the file in which FreeImage finds thumbnails.
enum class RegionKind
{
    Jpeg,      // a JPEG stream, whose APP1 segments may hold Exif data
    Thumbnail, // a JPEG stream FreeImage decodes as a thumbnail
    Exif,      // Exif data: a TIFF structure behind its signature
    Resources, // Photoshop image resources
};

struct Region
{
    RegionKind kind;
    std::uint64_t at;
    std::uint64_t end;
    /// For resources: where the JPEG data of a thumbnail among them may run
    /// to (0: their end). FreeImage has libjpeg read a Photoshop file's
    /// thumbnail from the file as it lies, on past its resource up to the
    /// end of the image; those of a TIFF tag from the tag's bytes.
    std::uint64_t streamEnd = 0;
    /// For a thumbnail: its decode is counted in the file's work already.
    bool counted = false;
};

// Adds the bytes of a bitmap of `pixels` at `bits` a pixel to `total`; the
// sum stops at the largest number.
void addBitmap(std::uint64_t& total, std::uint64_t pixels, std::uint64_t bits)
{
    constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t bytes = pixels <= Largest / 8 / bits ? pixels * bits / 8 : Largest;
    total = bytes > Largest - total ? Largest : total + bytes;
}

// The bytes from `at` to `end` start with the signature.
bool startsWith(FileBytes& bytes, std::uint64_t at, std::uint64_t end, const char* signature, std::uint64_t length)
{
    if (end < at || end - at < length)
        return false;
    for (std::uint64_t i = 0; i < length; ++i)
        if (bytes.at(at + i) != std::uint8_t(signature[i]))
            return false;
    return true;
}

// An APP1 segment's data (or data FreeImage takes as one, an Exif chunk of
// a WebP file): Exif data behind its signature.
void exifData(FileBytes& bytes, std::uint64_t at, std::uint64_t end, std::vector<Region>& found)
{
    static const char signature[] = {'E', 'x', 'i', 'f', 0, 0};
    if (startsWith(bytes, at, end, signature, sizeof signature))
        found.push_back({RegionKind::Exif, at + sizeof signature, end});
}

// Exif data from `at` to `end`, read as FreeImage reads it: a TIFF header
// (its byte order and the place of the first directory), the first
// directory, and from its link the second, whose JPEGInterchangeFormat and
// JPEGInterchangeFormatLength tags place the thumbnail (each value read as
// 32 bits, whatever the type; the last of a tag given twice counts).
// FreeImage reads both directories without looking at the end of the
// data, and checks the thumbnail's end in 32 bits: false when it would
// read outside the data.
bool exifThumbnail(FileBytes& bytes, const Region& exif, std::vector<Region>& found)
{
    const std::uint64_t length = exif.end - exif.at;
    const auto inside = [&](std::uint64_t offset, std::uint64_t count) {
        return offset <= length && count <= length - offset;
    };
    const int order0 = bytes.at(exif.at), order1 = bytes.at(exif.at + 1);
    if (length < 8 || order0 != order1 || (order0 != 'I' && order0 != 'M'))
        return true; // no Exif data FreeImage reads
    const bool big = order0 == 'M';
    std::uint64_t version = 0, first = 0;
    bytes.number(exif.at + 2, 2, big, version);
    bytes.number(exif.at + 4, 4, big, first);
    if (version != 42 || first > length)
        return true;
    std::uint64_t count = 0, next = 0;
    if (!inside(first, 2) || !bytes.number(exif.at + first, 2, big, count) || !inside(first + 2, count * 12 + 4))
        return false;
    bytes.number(exif.at + first + 2 + count * 12, 4, big, next);
    if (next == 0 || next >= length)
        return true; // no thumbnail
    std::uint64_t thumbnailCount = 0;
    if (!inside(next, 2) || !bytes.number(exif.at + next, 2, big, thumbnailCount)
        || !inside(next + 2, thumbnailCount * 12))
        return false;
    std::uint64_t place = 0, size = 0;
    for (std::uint64_t i = 0; i < thumbnailCount; ++i) {
        const std::uint64_t entry = exif.at + next + 2 + i * 12;
        std::uint64_t tag = 0, value = 0;
        bytes.number(entry, 2, big, tag);
        bytes.number(entry + 8, 4, big, value);
        if (tag == 513)
            place = value;
        else if (tag == 514)
            size = value;
    }
    if (place == 0 || size == 0 || ((place + size) & 0xFFFFFFFFu) > length)
        return true; // none, or one FreeImage finds past the end
    if (place + size > length)
        return false; // the end wraps around to a small one
    found.push_back({RegionKind::Thumbnail, exif.at + place, exif.at + place + size});
    return true;
}

// A Photoshop thumbnail resource from `data` to `end`: a header of 28
// bytes (format, width, height, bytes a row, sizes, bits a pixel, planes),
// then JPEG data (format 1) or, for any other format, rows as they are.
// FreeImage allocates a bitmap of the sides and the bits a pixel the header
// gives for those, and copies three bytes a pixel of each row it reads
// into it; when JPEG data does not decode, it goes on with a header it did
// not read (fuzzing found it asking for petabytes). Only thumbnails of one
// plane of 24 bits a pixel, the kind Photoshop writes, are let through:
// JPEG data that starts a stream with a frame (a stream read up to
// `streamEnd`), or rows that hold their pixels and lie in the resource.
// The JPEG data's decode is counted in the file's work as it is found:
// thumbnails whose data runs on into one another's, each read by libjpeg
// to the end of the file, are refused once they read more than the work
// allows, before the next is walked.
bool photoshopThumbnail(FileBytes& bytes, std::uint64_t data, std::uint64_t end, std::uint64_t streamEnd,
                        std::vector<Region>& found, std::uint64_t& bitmapBytes, JpegWork& work)
{
    std::uint64_t format = 0, width = 0, height = 0, rowBytes = 0, bits = 0, planes = 0;
    if (!bytes.number(data, 4, true, format) || !bytes.number(data + 4, 4, true, width)
        || !bytes.number(data + 8, 4, true, height) || !bytes.number(data + 12, 4, true, rowBytes)
        || !bytes.number(data + 24, 2, true, bits) || !bytes.number(data + 26, 2, true, planes)
        || bits != 24 || planes != 1)
        return false;
    if (format == 1) {
        const JpegWork::Stream* stream = work.decode(bytes, data + 28, streamEnd);
        if (!stream || !stream->header.hasFrame())
            return false;
        found.push_back({RegionKind::Thumbnail, data + 28, streamEnd, 0, true});
        return true;
    }
    if (rowBytes < width * 3 || (rowBytes != 0 && height > (end - data - 28) / rowBytes))
        return false;
    addBitmap(bitmapBytes, width * height, 24);
    return true;
}

// The thumbnails of the regions, one inside the other, to the last;
// false when one leads FreeImage outside the bytes, or their decodes cost
// more than the file's work allows.
bool walkThumbnails(FileBytes& bytes, std::vector<Region> work, std::uint64_t& bitmapBytes, JpegWork& jpegWork)
{
    // Each region found lies inside the one it is found in; a region is
    // walked once all the same. A thumbnail named again is decoded again.
    std::set<std::tuple<RegionKind, std::uint64_t, std::uint64_t>> walked;
    while (!work.empty()) {
        const Region region = work.back();
        work.pop_back();
        if (region.at >= region.end)
            continue;
        const bool first = walked.insert({region.kind, region.at, region.end}).second;
        if (!first && region.kind != RegionKind::Thumbnail)
            continue;
        switch (region.kind) {
        case RegionKind::Jpeg:
        case RegionKind::Thumbnail: {
            // The segments libjpeg keeps for FreeImage: those of the header,
            // and those between the scans it reads while it starts.
            const JpegWork::Stream& stream = jpegWork.stream(bytes, region.at, region.end);
            const JpegHeader& header = stream.header;
            if (region.kind == RegionKind::Thumbnail && header.hasFrame()) {
                if (!stream.scans.withinBound || (!region.counted && !jpegWork.decoded(stream)))
                    return false;
                addBitmap(bitmapBytes, header.width() * header.height(), 32);
                addBitmap(bitmapBytes, header.coefficientBytes(), 8);
            }
            if (!first)
                break;
            // Exif data in APP1 segments, and JPEG thumbnails in APP0
            // segments of the JFIF extension (type 0x10) from the byte
            // behind the type to the end of the segment.
            for (const auto& [at, end] : stream.app1)
                exifData(bytes, at, end, work);
            static const char extension[] = {'J', 'F', 'X', 'X', 0, 0x10};
            for (const auto& [at, end] : stream.app0)
                if (startsWith(bytes, at, end, extension, sizeof extension))
                    work.push_back({RegionKind::Thumbnail, at + sizeof extension, end});
            break;
        }
        case RegionKind::Exif:
            if (!exifThumbnail(bytes, region, work))
                return false;
            break;
        case RegionKind::Resources: {
            bool rawSound = true;
            const bool sound = PhotoshopResources::walk(
                bytes, region.at, region.end, [&](std::uint64_t id, std::uint64_t data, std::uint64_t end) {
                    if (id == PhotoshopResources::Thumbnail4 || id == PhotoshopResources::Thumbnail5) {
                        if (rawSound
                            && !photoshopThumbnail(bytes, data, end, std::max(end, region.streamEnd), work,
                                                   bitmapBytes, jpegWork))
                            rawSound = false;
                    } else if (id == PhotoshopResources::ExifData1 || id == PhotoshopResources::ExifData3) {
                        work.push_back({RegionKind::Exif, data, end});
                    }
                });
            if (!sound || !rawSound)
                return false;
            break;
        }
        }
    }
    return true;
}

// A TIFF file: the images its first image names as its thumbnail, and its
// Photoshop resources.
bool tiffThumbnails(FileBytes& bytes, std::uint64_t& bitmapBytes, JpegWork& work)
{
    const TiffFile tiff(bytes);
    TiffFile::Directory first;
    if (!tiff.isTiff() || !tiff.directory(tiff.firstDirectory(), first))
        return true;
    for (const std::uint64_t offset : TiffFile::thumbnailDirectories(first)) {
        TiffFile::Directory thumbnail;
        if (!tiff.directory(offset, thumbnail))
            continue;
        // LogLuv images are read as floats; others at up to 8 bytes a pixel
        // (an RGBA buffer beside a 32-bit bitmap).
        const bool logLuv = thumbnail.photometric == 32844 || thumbnail.photometric == 32845;
        const std::uint64_t bits =
            logLuv ? 128
                   : std::max<std::uint64_t>(64, std::min<std::uint64_t>(thumbnail.bitsPerSample, 1 << 16)
                                                     * std::min<std::uint64_t>(thumbnail.samplesPerPixel, 1 << 16));
        const std::uint64_t side = std::uint64_t(1) << 31; // no larger side is one libtiff reads
        addBitmap(bitmapBytes, std::min(thumbnail.width, side) * std::min(thumbnail.length, side), bits);
    }
    // Resources that libtiff cannot read are none FreeImage sees.
    if (first.photoshopLength == 0 || first.photoshopAt > bytes.size()
        || first.photoshopLength > bytes.size() - first.photoshopAt)
        return true;
    return walkThumbnails(bytes, {{RegionKind::Resources, first.photoshopAt, first.photoshopAt + first.photoshopLength}},
                          bitmapBytes, work);
}

// A Photoshop file: the image resources behind the header and the colour
// mode data.
bool photoshopThumbnails(FileBytes& bytes, std::uint64_t& bitmapBytes, JpegWork& work)
{
    std::uint64_t colourData = 0, resources = 0;
    if (!bytes.number(26, 4, true, colourData) || !bytes.number(30 + colourData, 4, true, resources))
        return true;
    const std::uint64_t at = 34 + colourData;
    return walkThumbnails(
        bytes, {{RegionKind::Resources, at, at + std::min(resources, bytes.size() - at), bytes.size()}}, bitmapBytes,
        work);
}

// A WebP file: FreeImage reads the Exif data of its Exif chunk as that of
// an APP1 segment. RIFF chunks: a name, a little-endian length and the data,
// padded to an even length; every Exif chunk is looked at.
bool webpThumbnails(FileBytes& bytes, std::uint64_t& bitmapBytes, JpegWork& jpegWork)
{
    std::vector<Region> work;
    std::uint64_t at = 12;
    std::uint64_t length = 0;
    while (bytes.number(at + 4, 4, false, length)) {
        const std::uint64_t data = at + 8;
        const std::uint64_t end = data + std::min(length, bytes.size() - data);
        if (startsWith(bytes, at, data, "EXIF", 4))
            exifData(bytes, data, end, work);
        at = data + length + (length & 1);
    }
    return walkThumbnails(bytes, std::move(work), bitmapBytes, jpegWork);
}

// The JPEG data of each JNG image of a JNG or MNG stream (its JDAT chunks
// one behind the other, up to the image's end), walked as a JPEG file of
// its own: its own frame and scans are held to the bounds by the declared
// size check, and its decode counted in the file's work here.
bool jngThumbnails(FileBytes& bytes, std::uint64_t& bitmapBytes, JpegWork& work)
{
    QByteArray jpeg;
    const auto walkJpeg = [&]() {
        if (jpeg.isEmpty())
            return true;
        QBuffer stream(&jpeg);
        stream.open(QIODevice::ReadOnly);
        FileBytes streamBytes(&stream);
        std::uint64_t streamBitmaps = 0;
        // The image's own JPEG data is decoded too, and counted.
        const bool sound =
            work.decode(streamBytes, 0, streamBytes.size())
            && walkThumbnails(streamBytes, {{RegionKind::Jpeg, 0, streamBytes.size()}}, streamBitmaps, work);
        addBitmap(bitmapBytes, streamBitmaps, 8);
        jpeg.clear();
        return sound;
    };
    std::uint64_t at = 8;
    std::uint64_t length = 0, name = 0;
    while (bytes.number(at, 4, true, length) && bytes.number(at + 4, 4, true, name) && length <= bytes.size() - at - 8) {
        const std::uint64_t data = at + 8;
        if (name == 0x4A444154) { // JDAT
            for (std::uint64_t i = 0; i < length; ++i)
                jpeg.append(char(bytes.at(data + i)));
        } else if ((name == 0x49454E44 || name == 0x4A484452) && !walkJpeg()) { // IEND, JHDR
            return false;
        }
        at = data + length + 4;
    }
    return walkJpeg();
}

// A camera raw file: the thumbnail LibRaw finds, which FreeImage has
// decoded (its header alone, with every scan libjpeg reads to start) after
// every load. FreeImage takes its format from its bytes: JPEG data that
// does not start a JPEG stream is refused.
bool cameraRawThumbnails(QIODevice* device, std::uint64_t& bitmapBytes, JpegWork& work)
{
    QByteArray thumbnail;
    bool jpeg = false;
    if (!cameraRawThumbnail(device, thumbnail, jpeg) || !jpeg)
        return true;
    if (!thumbnail.startsWith("\xFF\xD8"))
        return false;
    QBuffer stream(&thumbnail);
    stream.open(QIODevice::ReadOnly);
    FileBytes bytes(&stream);
    return walkThumbnails(bytes, {{RegionKind::Thumbnail, 0, bytes.size()}}, bitmapBytes, work);
}

} // namespace

bool embeddedThumbnails(int fif, QIODevice* device, std::uint64_t& bitmapBytes, DeclaredData::JpegWork* work)
{
    bitmapBytes = 0;
    if (!device || device->isSequential())
        return true;
    JpegWork ownWork(std::uint64_t(std::max<qint64>(device->size() - device->pos(), 0)));
    JpegWork& jpegWork = work ? *work : ownWork;
    if (fif == FIF_RAW)
        return cameraRawThumbnails(device, bitmapBytes, jpegWork);
    FileBytes bytes(device);
    switch (fif) {
    case FIF_JPEG:
        return walkThumbnails(bytes, {{RegionKind::Jpeg, 0, bytes.size()}}, bitmapBytes, jpegWork);
    case FIF_PSD:
        return photoshopThumbnails(bytes, bitmapBytes, jpegWork);
    case FIF_TIFF:
        return tiffThumbnails(bytes, bitmapBytes, jpegWork);
    case FIF_WEBP:
        return webpThumbnails(bytes, bitmapBytes, jpegWork);
    case FIF_JNG:
    case FIF_MNG:
        return jngThumbnails(bytes, bitmapBytes, jpegWork);
    default:
        return true;
    }
}

} // namespace Ptv::Image::Plugins
