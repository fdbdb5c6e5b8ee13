#include "image/plugins/FreeimageSurfaceCodec.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QSizeF>
#include <QtEndian>
#include <QtDebug>

#include "core/FileReadDevice.h"
#include "image/plugins/CameraRawSize.h"
#include "image/plugins/DeclaredDataCheck.h"
#include "image/plugins/EmbeddedThumbnails.h"
#include "image/plugins/ExrHeaderCheck.h"
#include "image/plugins/FreeimageContext.h"
#include "image/plugins/FreeimageIO.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"
#include "image/plugins/JpegWork.h"
#include "image/plugins/TGAGrayscaleCodec.h"

namespace Ptv::Image::Plugins {

using Ptv::Image::Codec::SurfaceCodecOptions;
using namespace Ptv::Surfaces;

namespace {

struct BitmapDeleter
{
    void operator()(FIBITMAP* dib) const
    {
        if (dib)
            FreeImage_Unload(dib);
    }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Replaces the bitmap by a conversion of it (which may fail and leave none).
void replaceBitmap(BitmapPtr& dib, FIBITMAP* converted)
{
    dib.reset(converted);
}

bool isValid(const SurfaceCodecOptions& options, const char* key)
{
    return options.value(QString::fromLatin1(key)).isValid();
}

bool isSet(const SurfaceCodecOptions& options, const char* key)
{
    const QVariant value = options.value(QString::fromLatin1(key));
    return value.isValid() && value.toBool();
}

int quality(const SurfaceCodecOptions& options, const char* formatKey)
{
    QVariant value = options.value(QStringLiteral("Quality"));
    if (!value.isValid())
        value = options.value(QString::fromLatin1(formatKey));
    bool ok = false;
    const int q = value.toInt(&ok);
    if (!ok)
        return 0;
    return q < 0 ? 0 : (q > 100 ? 100 : q);
}

int choiceFlag(const SurfaceCodecOptions& options, const char* key,
               std::initializer_list<std::pair<const char*, int>> table)
{
    const QString choice = options.value(QString::fromLatin1(key)).toString();
    for (const auto& [name, flag] : table) {
        if (choice == QLatin1String(name))
            return flag;
    }
    return 0;
}

// The surface format and the bitmap layout a decoded image type maps to.
struct ReadMapping
{
    SurfaceFormat format = Invalid;
    std::uint32_t alphaState = SurfaceDesc::AlphaNone;
    std::uint32_t flags = 0;
};

// A new bitmap of `type` and of the size of `source` holding its red, green
// and blue channels; `finish` completes each pixel of it.
template <typename From, typename To, typename Finish>
FIBITMAP* copyColourChannels(FIBITMAP* source, FREE_IMAGE_TYPE type, Finish finish)
{
    const unsigned width = FreeImage_GetWidth(source);
    const unsigned height = FreeImage_GetHeight(source);
    FIBITMAP* result = FreeImage_AllocateT(type, int(width), int(height));
    if (!result)
        return nullptr;
    for (unsigned y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const From*>(FreeImage_GetScanLine(source, int(y)));
        auto* out = reinterpret_cast<To*>(FreeImage_GetScanLine(result, int(y)));
        for (unsigned x = 0; x < width; ++x) {
            out[x].red = in[x].red;
            out[x].green = in[x].green;
            out[x].blue = in[x].blue;
            finish(out[x]);
        }
    }
    return result;
}

template <typename From, typename To, typename Alpha>
FIBITMAP* addAlpha(FIBITMAP* source, FREE_IMAGE_TYPE type, Alpha opaque)
{
    return copyColourChannels<From, To>(source, type, [opaque](To& out) { out.alpha = opaque; });
}

template <typename From, typename To>
FIBITMAP* dropAlpha(FIBITMAP* source, FREE_IMAGE_TYPE type)
{
    return copyColourChannels<From, To>(source, type, [](To&) {});
}

bool matchesSurfaceFormat(FIBITMAP* dib, SurfaceFormat format)
{
    if (!dib)
        return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    switch (format) {
    case Gray8:
        return type == FIT_BITMAP && FreeImage_GetBPP(dib) == 8 && FreeImage_GetColorType(dib) == FIC_MINISBLACK;
    case BGRA8:
        return type == FIT_BITMAP && FreeImage_GetBPP(dib) == 32;
    case Gray16:
        return type == FIT_UINT16 || type == FIT_INT16;
    case RGBA16:
        return type == FIT_RGBA16;
    case GrayFloat:
        return type == FIT_FLOAT;
    case RGBAFloat:
        return type == FIT_RGBAF;
    default:
        return false;
    }
}

std::pair<int, int> writeLayout(SurfaceFormat format)
{
    switch (format) {
    case Gray8:
        return {FIT_BITMAP, 8};
    case RGB8:
    case BGR8:
        return {FIT_BITMAP, 24};
    case RGBA8:
    case BGRA8:
        return {FIT_BITMAP, 32};
    case Gray16:
        return {FIT_UINT16, 16};
    case RGB16:
        return {FIT_RGB16, 48};
    case RGBA16:
        return {FIT_RGBA16, 64};
    case GrayFloat:
        return {FIT_FLOAT, 32};
    case RGBFloat:
        return {FIT_RGBF, 96};
    case RGBAFloat:
        return {FIT_RGBAF, 128};
    default:
        return {FIT_UNKNOWN, 0};
    }
}

FIBITMAP* convertToDepth(FIBITMAP* dib, unsigned bpp)
{
    switch (bpp) {
    case 1:
        return FreeImage_Threshold(dib, 128);
    case 4:
        return FreeImage_ConvertTo4Bits(dib);
    case 8:
        return FreeImage_ConvertToGreyscale(dib);
    case 16:
        return FreeImage_ConvertTo16Bits555(dib);
    case 24:
        return FreeImage_ConvertTo24Bits(dib);
    case 32:
        return FreeImage_ConvertTo32Bits(dib);
    default:
        return nullptr;
    }
}

bool setAsciiTag(FIBITMAP* dib, FREE_IMAGE_MDMODEL model, const char* key, const QByteArray& value)
{
    FITAG* tag = FreeImage_CreateTag();
    if (!tag)
        return false;
    const bool done = FreeImage_SetTagKey(tag, key) && FreeImage_SetTagType(tag, FIDT_ASCII)
                      && FreeImage_SetTagCount(tag, DWORD(value.size()))
                      && FreeImage_SetTagLength(tag, DWORD(value.size()))
                      && FreeImage_SetTagValue(tag, value.constData())
                      && FreeImage_SetMetadata(model, dib, FreeImage_GetTagKey(tag), tag);
    FreeImage_DeleteTag(tag);
    return done;
}

// Decoded images above this size are refused before FreeImage allocates
// them: a header of a few bytes must not be able to ask for more.
constexpr std::uint64_t MaxDecodedBytes = std::uint64_t(1) << 32;
// Files up to this size are decoded from a copy in memory.
constexpr qint64 InMemoryFileLimit = qint64(64) << 20;

// FreeImage allocates (and clears) the whole bitmap before it reads a
// pixel, so a header of a few bytes could still ask for gigabytes. The
// bitmap must be within what the file can hold. For the deflate streams of
// PNG (and of PNG icons) that is 4128 times the file's size: deflate
// unpacks a byte to 1032 at most, and FreeImage widens samples of 2 bits to
// a byte; for GIF's LZW codes 4096 times (a code of 12 bits or more gives
// 4096 pixels at most, a byte each). Formats whose rows the declared data
// check finds in the file are held to them there. For the others (JPEG,
// TIFF, WebP, JPEG 2000, camera raw, run-length encoded BMP, whose codings
// can say "the rest is empty" in a few bits) any bitmap up to 64 MiB is
// let through, and past that one within 4096 times the file's size.
std::uint64_t bitmapLimitFor(FREE_IMAGE_FORMAT fif, QIODevice* device)
{
    const std::uint64_t fileSize = std::min(std::uint64_t(std::max<qint64>(device->size(), 0)), MaxDecodedBytes);
    switch (fif) {
    case FIF_PNG:
    case FIF_ICO:
        return std::min(MaxDecodedBytes, fileSize * 1032 * 4);
    case FIF_GIF:
        return std::min(MaxDecodedBytes, fileSize * 4096);
    default:
        return DeclaredData::JpegWork::bitmapLimitOfFile(fileSize);
    }
}

// Reads the header alone, where the plug-in can, and checks the size it
// announces; the device is put back where it was.
bool headerWithinLimits(FREE_IMAGE_FORMAT fif, FreeImageIO& io, QIODevice* device)
{
    if (!FreeImage_FIFSupportsNoPixels(fif) || device->isSequential())
        return true;
    const qint64 start = device->pos();
    BitmapPtr header(FreeImage_LoadFromHandle(fif, &io, device, FIF_LOAD_NOPIXELS));
    const bool rewound = device->seek(start);
    if (!header)
        return rewound; // the full load reports the damage
    // Compared by division: width x height x depth can pass 64 bits.
    const std::uint64_t height = FreeImage_GetHeight(header.get());
    const std::uint64_t pixels = std::uint64_t(FreeImage_GetWidth(header.get())) * height;
    // FreeImage's rows start on 4-byte boundaries: an image one pixel wide
    // of 1 bit takes 4 bytes a row, 32 times its bits.
    const std::uint64_t pitch = FreeImage_GetPitch(header.get());
    const std::uint64_t limit = bitmapLimitFor(fif, device);
    // The surface made of it can be wider per pixel than the file's bitmap
    // (a bilevel or palette image becomes 32-bit BGRA): both must fit, the
    // surface within four times the bitmap's limit (8-bit samples made
    // BGRA).
    std::uint64_t surfaceBytesPerPixel = 0;
    switch (FreeImage_GetImageType(header.get())) {
    case FIT_BITMAP:
        surfaceBytesPerPixel = FreeImage_GetColorType(header.get()) == FIC_MINISBLACK ? 1 : 4;
        break;
    case FIT_UINT16:
    case FIT_INT16:
        surfaceBytesPerPixel = 2;
        break;
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT:
        surfaceBytesPerPixel = 4;
        break;
    case FIT_RGB16:
    case FIT_RGBA16:
        surfaceBytesPerPixel = 8;
        break;
    case FIT_RGBF:
    case FIT_RGBAF:
        surfaceBytesPerPixel = 16;
        break;
    default:
        break;
    }
    const std::uint64_t surfaceLimit = std::min(MaxDecodedBytes, limit * 4);
    return rewound && (height == 0 || pitch <= limit / height)
           && (surfaceBytesPerPixel == 0 || pixels <= surfaceLimit / surfaceBytesPerPixel);
}

// The plug-ins that cannot read a header alone allocate the bitmap at the
// size the header gives. For those whose header is simple the size is read
// here and held to the same limit, taking the surface as 32-bit BGRA (or
// wider): the image is refused before any pixel memory is asked for. So is
// what the libraries of JPEG, JPEG 2000 and camera raw files allocate by
// sizes that FreeImage's header does not give, or before FreeImage's header
// is read: libjpeg all the coefficients of an image of several scans (while
// FreeImage reads the header alone), OpenJPEG for every tile, LibRaw for the
// sensor's margins.
bool declaredSizeWithinLimits(FREE_IMAGE_FORMAT fif, QIODevice* device)
{
    const QByteArray head = device->peek(32);
    const auto* b = reinterpret_cast<const std::uint8_t*>(head.constData());
    const qsizetype n = head.size();
    // The surface is taken as 4 bytes a pixel at least; the bitmap at the
    // depth the plug-in gives it.
    std::uint64_t width = 0, height = 0, bytesPerPixel = 4, bitmapBits = 32;
    switch (fif) {
    case FIF_DDS: // "DDS " then the header size, flags, height and width
        if (n < 20)
            return true;
        height = qFromLittleEndian<quint32>(b + 12);
        width = qFromLittleEndian<quint32>(b + 16);
        break;
    case FIF_GIF: { // the logical screen, or the largest frame where it is larger
        if (n < 10)
            return true;
        width = qFromLittleEndian<quint16>(b + 6);
        height = qFromLittleEndian<quint16>(b + 8);
        const std::uint64_t frame = gifLargestFramePixels(device);
        if (frame > width * height) {
            width = frame;
            height = 1;
        }
        bitmapBits = 8;
        break;
    }
    case FIF_SGI: // 16-bit sizes, the channel count, 1 or 2 bytes a sample
        if (n < 12)
            return true;
        width = qFromBigEndian<quint16>(b + 6);
        height = qFromBigEndian<quint16>(b + 8);
        bytesPerPixel = std::max<std::uint64_t>(4, std::uint64_t(b[11] ? b[11] : 1) * (b[3] == 2 ? 2 : 1));
        bitmapBits = 8 * bytesPerPixel;
        break;
    case FIF_WBMP: // sides behind the type and the extension headers
        if (!wbmpSize(device, width, height))
            return false;
        bitmapBits = 1;
        break;
    case FIF_IFF: // the bitmap header, among chunks that lie in the file
        if (!iffPictureSize(device, width, height, bitmapBits))
            return false;
        break;
    case FIF_MNG: // the largest of the PNG and JPEG images it holds
    case FIF_JNG:
        if (!mngLargestImage(device, width, bitmapBits))
            return false;
        height = 1;
        bytesPerPixel = std::max<std::uint64_t>(4, bitmapBits / 8);
        break;
    case FIF_JPEG: { // libjpeg's coefficients and FreeImage's bitmap, asked for while FreeImage reads the header
        std::uint64_t components = 0, coefficients = 0;
        if (!jpegFrameSize(device, width, height, components, coefficients))
            return true; // no frame: libjpeg stops before it allocates
        // An image of several scans keeps every coefficient of every
        // component (counted for every image: the scans are not known
        // yet); the bitmap takes 4 bytes a pixel at most.
        const std::uint64_t limit = std::min(MaxDecodedBytes, bitmapLimitFor(fif, device));
        return coefficients <= limit && width * height <= (limit - coefficients) / 4;
    }
    case FIF_RAW: { // LibRaw's sensor buffer (margins included) and its image, 8 bytes a pixel at most
        std::uint64_t sensorPixels = 0, imagePixels = 0;
        if (!cameraRawSize(device, sensorPixels, imagePixels))
            return false;
        const std::uint64_t limit = std::min(MaxDecodedBytes, bitmapLimitFor(fif, device));
        return sensorPixels <= limit / 8 && imagePixels <= (limit - sensorPixels * 8) / 8;
    }
    case FIF_J2K: // OpenJPEG's planes (32 bits a sample) and what it keeps of every tile
    case FIF_JP2: {
        std::uint64_t components = 0, tiles = 0;
        if (!jpeg2000ImageSize(device, width, height, components, tiles) || width >= 0x80000000u
            || height >= 0x80000000u)
            return false;
        // The coding parameters of a tile take about 6 KiB, and 1 KiB more
        // for each component.
        const std::uint64_t tileBytes = 6144 + 1152 * components;
        const std::uint64_t limit = std::min(MaxDecodedBytes, bitmapLimitFor(fif, device));
        return width * height <= limit / (4 * components)
               && tiles <= (limit - width * height * 4 * components) / tileBytes;
    }
    default:
        return true;
    }
    if (width >= 0x80000000u || height >= 0x80000000u)
        return false;
    // FreeImage's rows start on 4-byte boundaries.
    const std::uint64_t pitch = (width * bitmapBits + 31) / 32 * 4;
    return width * height <= MaxDecodedBytes / bytesPerPixel
           && (height == 0 || pitch <= bitmapLimitFor(fif, device) / height);
}

// The thumbnails FreeImage decodes beside the image (while it reads the
// header alone too) are held to the same limit as the image, together;
// their JPEG data counts in the work of the file's JPEG streams.
bool thumbnailsWithinLimits(FREE_IMAGE_FORMAT fif, QIODevice* device, DeclaredData::JpegWork& work)
{
    std::uint64_t thumbnailBytes = 0;
    return embeddedThumbnails(fif, device, thumbnailBytes, &work) && thumbnailBytes <= bitmapLimitFor(fif, device);
}

// How a decoder's reads tell a cut file. Most plug-ins read what the
// file's structure says is there, so a read that comes up short is a cut
// (or lying) file, however far the decoder got with the zeros it was
// handed in place of the missing bytes. A few read ahead in pieces of
// their own, whose last piece comes up short in a sound file too: libjpeg
// (4 KiB) and the run-length decoders of TGA and PCX, which in a cut file
// come back for more and find nothing left (libjpeg then makes up an end
// marker and goes on); the TGA and PCX packets are also checked against
// the file beforehand. FreeImage decodes a Photoshop file's JPEG
// thumbnail with libjpeg straight from the file, so its reads come up
// short in a sound file whose thumbnail lies near its end; the sections
// and the image of a Photoshop file are checked to be whole beforehand. OpenJPEG reads ahead too, and knows the lengths of
// its code stream and refuses a cut one itself; the camera raw and JPEG XR
// libraries read through stream layers of their own, whose reads are left
// to them.
enum class CutCheck { ShortRead, EmptyRead, Decoder };

CutCheck cutCheckFor(FREE_IMAGE_FORMAT fif, QIODevice* device)
{
    switch (fif) {
    case FIF_JPEG:
    case FIF_PCX:
    case FIF_PSD:
        return CutCheck::EmptyRead;
    case FIF_TARGA: {
        const QByteArray head = device->peek(3);
        const int type = head.size() == 3 ? std::uint8_t(head.at(2)) : 0;
        return type >= 9 && type <= 11 ? CutCheck::EmptyRead : CutCheck::ShortRead;
    }
    case FIF_J2K:
    case FIF_JP2:
    case FIF_RAW:
    case FIF_JXR:
        return CutCheck::Decoder;
    default:
        return CutCheck::ShortRead;
    }
}

bool readsWereSound(CutCheck check)
{
    switch (check) {
    case CutCheck::ShortRead:
        return !hadShortRead();
    case CutCheck::EmptyRead:
        return !hadEmptyRead();
    case CutCheck::Decoder:
        break;
    }
    return true;
}

} // namespace

void freeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message)
{
    const char* format = fif == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(fif);
    qWarning().noquote() << QStringLiteral("Freeimage Error>> %1. (format: %2)")
                                .arg(QString::fromUtf8(message ? message : ""),
                                     QString::fromUtf8(format ? format : ""));
}

bool canExportBpp(int fif, unsigned bpp)
{
    if (!FreeImage_FIFSupportsExportBPP(FREE_IMAGE_FORMAT(fif), int(bpp))
        || !FreeimageContext::writtenFileReadsBack(fif, FIT_BITMAP, bpp))
        return false;
    switch (bpp) {
    case 1:
        return fif != FIF_PGM && fif != FIF_PGMRAW && fif != FIF_PPM && fif != FIF_PPMRAW;
    case 8:
        return fif != FIF_PBM && fif != FIF_PBMRAW && fif != FIF_PPM && fif != FIF_PPMRAW;
    case 24:
        return fif != FIF_PBM && fif != FIF_PBMRAW && fif != FIF_PGM && fif != FIF_PGMRAW;
    case 32:
        return fif != FIF_JPEG;
    default:
        return true;
    }
}

QByteArray xmpPacket(unsigned width, unsigned height, int xResolution, int yResolution)
{
    static const QString Template = QStringLiteral(
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Ostrel XMP Core 5.4-c002 1.000000, "
        "0000/00/00-00:00:00        \">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
        "<xmp:CreatorTool>Vessium Fablon</xmp:CreatorTool>"
        "</rdf:Description>"
        "<rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\">"
        "<exif:ExifVersion>0220</exif:ExifVersion>"
        "<exif:PixelXDimension>%1</exif:PixelXDimension>"
        "<exif:PixelYDimension>%2</exif:PixelYDimension>"
        "</rdf:Description>"
        "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">"
        "<tiff:ImageWidth>%1</tiff:ImageWidth>"
        "<tiff:ImageLength>%2</tiff:ImageLength>"
        "<tiff:XResolution>%3</tiff:XResolution>"
        "<tiff:YResolution>%4</tiff:YResolution>"
        "<tiff:ResolutionUnit>2</tiff:ResolutionUnit>"
        "</rdf:Description>"
        "</rdf:RDF>"
        "</x:xmpmeta>"
        "<?xpacket end=\"w\"?>");
    return Template.arg(width).arg(height).arg(xResolution).arg(yResolution).toLatin1();
}

namespace {

// A resolution truncated to a whole number, kept within what an int holds.
int wholeResolution(double value)
{
    if (!(value > 0.0))
        return 0;
    return value >= 2147483647.0 ? 2147483647 : int(value);
}

// The physical size in centimetres, when given and not empty.
bool physicalSize(const SurfaceCodecOptions& options, QSizeF& size)
{
    const QVariant value = options.value(QStringLiteral("physical_size"));
    if (!value.isValid())
        return false;
    size = value.toSizeF();
    return size.isValid() && !size.isEmpty();
}

} // namespace

void writeXmpPacket(FIBITMAP* dib, const SurfaceCodecOptions& options)
{
    const unsigned width = FreeImage_GetWidth(dib);
    const unsigned height = FreeImage_GetHeight(dib);
    int xResolution = 72;
    int yResolution = 72;
    QSizeF size;
    if (physicalSize(options, size)) {
        xResolution = wholeResolution(width * 2.54 / size.width() + 0.5);
        yResolution = wholeResolution(height * 2.54 / size.height() + 0.5);
    }
    setAsciiTag(dib, FIMD_XMP, "XMLPacket", xmpPacket(width, height, xResolution, yResolution));
}

int saveFlags(int fif, const SurfaceCodecOptions* options)
{
    if (!options)
        return 0;
    const SurfaceCodecOptions& o = *options;
    switch (fif) {
    case FIF_BMP:
        return choiceFlag(o, "bmp_compression", {{"rle", BMP_SAVE_RLE}});
    case FIF_JPEG:
        return quality(o, "jpg_quality") + (isSet(o, "jpg_progressive") ? JPEG_PROGRESSIVE : 0)
               + (isSet(o, "jpg_optimize") ? JPEG_OPTIMIZE : 0);
    case FIF_PNG: {
        int flags = 0;
        if (isValid(o, "png_compression")) {
            flags = choiceFlag(o, "png_compression",
                               {{"default", PNG_Z_DEFAULT_COMPRESSION},
                                {"best_speed", PNG_Z_BEST_SPEED},
                                {"best_compression", PNG_Z_BEST_COMPRESSION},
                                {"none", PNG_Z_NO_COMPRESSION}});
        } else {
            bool ok = false;
            const QVariant ratio = o.value(QStringLiteral("CompressionRatio"));
            const int value = ratio.isValid() ? ratio.toInt(&ok) : 0;
            if (ok)
                flags = value == 0 ? PNG_Z_NO_COMPRESSION : value == 1 ? PNG_Z_BEST_SPEED
                                                        : value == 3 ? PNG_Z_BEST_COMPRESSION
                                                                     : PNG_Z_DEFAULT_COMPRESSION;
        }
        return flags + (isSet(o, "png_interlaced") ? PNG_INTERLACED : 0);
    }
    case FIF_TARGA:
        return choiceFlag(o, "tga_compression", {{"rle", TARGA_SAVE_RLE}});
    case FIF_TIFF:
        return choiceFlag(o, "tif_compression",
                          {{"none", TIFF_NONE},
                           {"packbits", TIFF_PACKBITS},
                           {"deflate", TIFF_DEFLATE},
                           {"ostrel-deflate", TIFF_ADOBE_DEFLATE},
                           {"lzw", TIFF_LZW},
                           {"jpeg", TIFF_JPEG}});
    case FIF_EXR:
        return (isSet(o, "exr_use_float") ? EXR_FLOAT : 0)
               + choiceFlag(o, "exr_compression",
                            {{"none", EXR_NONE}, {"zip", EXR_ZIP}, {"piz", EXR_PIZ}, {"pxr24", EXR_PXR24},
                             {"b44", EXR_B44}})
               + (isSet(o, "exr_lc") ? EXR_LC : 0);
    case FIF_WEBP:
        return quality(o, "webp_quality") + (isSet(o, "webp_lossless") ? WEBP_LOSSLESS : 0);
    default:
        return 0;
    }
}

FreeimageSurfaceCodec::FreeimageSurfaceCodec(const QWeakPointer<FreeimageContext>& context, QIODevice* device,
                                             const QByteArray& format)
    : m_context(context), m_device(device), m_format(format)
{
    FreeImage_SetOutputMessage(freeImageErrorHandler);
}

bool FreeimageSurfaceCodec::read(std::shared_ptr<Surface>& surface, SurfaceCodecOptions* metadata)
{
    const QSharedPointer<FreeimageContext> context = m_context.toStrongRef();
    if (!context || !m_device)
        return false;
    // A file of moderate size is decoded from memory: some plug-ins seek and
    // read pixel by pixel, which on a file is a system call or two a pixel,
    // for millions of pixels of a cut or hostile file. The file is left
    // where the decoder stopped.
    QIODevice* device = m_device;
    QBuffer inMemory;
    const qint64 start = m_device->pos();
    const bool file = qobject_cast<QFileDevice*>(m_device) || qobject_cast<Ptv::Core::FileReadDevice*>(m_device);
    if (file && m_device->isOpen() && m_device->isReadable()
        && !m_device->isSequential() && m_device->size() - start <= InMemoryFileLimit) {
        inMemory.setData(m_device->read(m_device->size() - start));
        if (!inMemory.open(QIODevice::ReadOnly))
            return false;
        device = &inMemory;
    }
    struct Reposition
    {
        QIODevice* file;
        const QBuffer& buffer;
        qint64 start;
        ~Reposition()
        {
            if (buffer.isOpen())
                file->seek(start + buffer.pos());
        }
    } reposition{m_device, inMemory, start};
    FreeImageIO io = makeFreeImageIO();
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&io, device, 0);
    if (fif == FIF_UNKNOWN) {
        if (m_format.isEmpty())
            return false;
        fif = FREE_IMAGE_FORMAT(FreeimageSurfaceCodecFactory::formatOfExtension(m_format));
        if (fif == FIF_UNKNOWN)
            return false;
    }
    if (!FreeimageSurfaceCodecFactory::isReadable(fif))
        return false;

    BitmapPtr dib;
    {
        const auto lock = context->lockForFormat(fif);
        // What libjpeg spends on every JPEG stream of the file, the image's
        // own, its strips and tiles, the camera raw data and thumbnails, is
        // counted together.
        DeclaredData::JpegWork jpegWork(std::uint64_t(std::max<qint64>(device->size() - device->pos(), 0)));
        if ((fif == FIF_EXR && !exrHeaderFitsFile(device, bitmapLimitFor(fif, device)))
            || !declaredSizeWithinLimits(fif, device) || !fileHoldsDeclaredData(fif, device, &jpegWork)
            || !thumbnailsWithinLimits(fif, device, jpegWork))
            return false;
        if (!headerWithinLimits(fif, io, device))
            return false;
        const CutCheck cutCheck = cutCheckFor(fif, device);
        resetShortRead();
        dib.reset(FreeImage_LoadFromHandle(fif, &io, device, fif == FIF_JPEG ? JPEG_EXIFROTATE : 0));
        if (!readsWereSound(cutCheck))
            dib.reset();
    }
    if (!dib)
        return false;

    if (metadata) {
        const FIICCPROFILE* profile = FreeImage_GetICCProfile(dib.get());
        if (profile && profile->data && profile->size > 0)
            metadata->setValue(SurfaceCodecOptions::ICCProfileKey,
                               QByteArray(static_cast<const char*>(profile->data), qsizetype(profile->size)));
    }

    SurfaceDesc desc;
    desc.width = FreeImage_GetWidth(dib.get());
    desc.height = FreeImage_GetHeight(dib.get());
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib.get());
    const FREE_IMAGE_COLOR_TYPE colorType = FreeImage_GetColorType(dib.get());
    const unsigned bpp = FreeImage_GetBPP(dib.get());

    if (metadata)
        metadata->setPixelsPerMeter(
            QSizeF(FreeImage_GetDotsPerMeterX(dib.get()), FreeImage_GetDotsPerMeterY(dib.get())));

    ReadMapping mapping;
    switch (type) {
    case FIT_BITMAP:
        if (colorType == FIC_MINISBLACK) {
            mapping.format = Gray8;
            if (bpp != 8)
                replaceBitmap(dib, FreeImage_ConvertTo8Bits(dib.get()));
        } else {
            mapping.format = BGRA8;
            if (colorType == FIC_RGBALPHA || (colorType == FIC_PALETTE && FreeImage_IsTransparent(dib.get())))
                mapping.alphaState = SurfaceDesc::AlphaStraight;
            if (bpp != 32)
                replaceBitmap(dib, FreeImage_ConvertTo32Bits(dib.get()));
        }
        break;
    case FIT_UINT16:
        mapping.format = Gray16;
        break;
    case FIT_INT16:
        mapping.format = Gray16;
        mapping.flags = SurfaceDesc::FlagSignedComponents;
        break;
    case FIT_UINT32:
    case FIT_INT32:
        mapping.format = GrayFloat;
        replaceBitmap(dib, FreeImage_ConvertToType(dib.get(), FIT_FLOAT, TRUE));
        break;
    case FIT_FLOAT:
        mapping.format = GrayFloat;
        break;
    case FIT_RGB16:
        mapping.format = RGBA16;
        replaceBitmap(dib, addAlpha<FIRGB16, FIRGBA16>(dib.get(), FIT_RGBA16, WORD(65535)));
        break;
    case FIT_RGBA16:
        mapping.format = RGBA16;
        mapping.alphaState = SurfaceDesc::AlphaStraight;
        break;
    case FIT_RGBF:
        mapping.format = RGBAFloat;
        replaceBitmap(dib, addAlpha<FIRGBF, FIRGBAF>(dib.get(), FIT_RGBAF, 1.0f));
        break;
    case FIT_RGBAF:
        mapping.format = RGBAFloat;
        mapping.alphaState = SurfaceDesc::AlphaStraight;
        break;
    default:
        return false;
    }

    if (!matchesSurfaceFormat(dib.get(), mapping.format)) {
        qWarning() << " surface type " << mapping.format << " and bitmap type "
                   << (dib ? int(FreeImage_GetImageType(dib.get())) : int(FIT_UNKNOWN)) << " mismatched !";
        return false;
    }

    desc.format = mapping.format;
    desc.alphaState = mapping.alphaState;
    desc.flags = mapping.flags;
    desc.stride = FreeImage_GetPitch(dib.get());
    FIBITMAP* owned = dib.get();
    BYTE* bits = FreeImage_GetBits(owned);
    if (!bits || desc.width == 0 || desc.height == 0 || std::uint64_t(desc.stride) < desc.width * std::uint64_t(bytesPerPixel(desc.format)))
        return false;
    dib.release();
    Surface::SPtr decoded = makeSharedSurface(Surface(bits, desc, [owned]() { FreeImage_Unload(owned); }));
    if (!decoded)
        return false;
    decoded->flipVertically();
    surface = decoded;

    if (metadata) {
        FITAG* tag = nullptr;
        if (FreeImage_GetMetadata(FIMD_COMMENTS, owned, "Description", &tag) && tag
            && FreeImage_GetTagLength(tag) > 0 && FreeImage_GetTagValue(tag)) {
            const char* text = static_cast<const char*>(FreeImage_GetTagValue(tag));
            metadata->setValue(SurfaceCodecOptions::DescriptionKey,
                               QString::fromUtf8(text, qsizetype(strnlen(text, FreeImage_GetTagLength(tag)))));
        }
    }
    return true;
}

bool FreeimageSurfaceCodec::write(const std::shared_ptr<Surface>& surface, SurfaceCodecOptions* options)
{
    const QSharedPointer<FreeimageContext> context = m_context.toStrongRef();
    if (!context || !m_device)
        return false;
    FreeImage_SetOutputMessage(freeImageErrorHandler);
    // FreeImage's writers do not look at the results of their writes.
    if (!m_device->isOpen() || !m_device->isWritable())
        return false;
    if (!surface || surface->isEmpty() || surface->desc.width == 0 || surface->desc.height == 0)
        return false;
    // FreeImage's sides are ints: a wider or taller bitmap would be
    // allocated at another size (its sign dropped), and the pixels not
    // copied into it saved as if they had been.
    if (surface->desc.width > std::uint32_t(INT_MAX) || surface->desc.height > std::uint32_t(INT_MAX))
        return false;

    const auto fif = FREE_IMAGE_FORMAT(FreeimageSurfaceCodecFactory::formatOfExtension(m_format));
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(fif))
        return false;

    std::unique_ptr<ICustomFreeImageCodec> customWriter;
    const SurfaceFormat sourceFormat = surface->desc.format;
    if (fif == FIF_TARGA && (sourceFormat == Gray8 || sourceFormat == Gray16 || sourceFormat == GrayFloat))
        customWriter = std::make_unique<TGAGrayscaleCodec>();

    const bool dropAlphaChannel = (fif == FIF_BMP || fif == FIF_TARGA) && !surface->hasTransparency();

    int imageType = FIT_UNKNOWN;
    SurfaceFormat exportFormat = Invalid;
    if (customWriter) {
        imageType = customWriter->imageType(surface);
        exportFormat = customWriter->pixelFormat(surface);
    } else if (!context->chooseExportType(fif, sourceFormat, imageType, exportFormat)) {
        return false;
    }
    if (dropAlphaChannel && channelCount(exportFormat) == 4)
        exportFormat = formatWithoutAlpha(exportFormat);

    Surface::SPtr converted;
    const std::uint8_t ditherAll = 255;
    surface->convertTo(converted, exportFormat, &ditherAll);
    if (!converted)
        return false;
    converted->flipVertically();

    const auto [allocType, allocBpp] = writeLayout(exportFormat);
    if (allocType == FIT_UNKNOWN)
        return false;
    BitmapPtr dib(FreeImage_AllocateT(FREE_IMAGE_TYPE(allocType), int(converted->desc.width),
                                      int(converted->desc.height), allocBpp));
    if (!dib)
        return false;
    {
        SurfaceDesc bitmapDesc(FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get()), exportFormat);
        bitmapDesc.stride = FreeImage_GetPitch(dib.get());
        Surface view(FreeImage_GetBits(dib.get()), bitmapDesc);
        converted->copyTo(view);
    }
    converted.reset();

    if (FreeImage_GetImageType(dib.get()) != imageType) {
        if (imageType == FIT_RGB16) {
            replaceBitmap(dib, dropAlpha<FIRGBA16, FIRGB16>(dib.get(), FIT_RGB16));
        } else if (imageType == FIT_RGBF) {
            replaceBitmap(dib, dropAlpha<FIRGBAF, FIRGBF>(dib.get(), FIT_RGBF));
        }
        if (!dib)
            return false;
    }

    if (FreeImage_GetImageType(dib.get()) == FIT_BITMAP) {
        const unsigned depth = FreeImage_GetBPP(dib.get());
        unsigned chosen = depth;
        if (!canExportBpp(fif, depth)) {
            chosen = 0;
            for (unsigned candidate : {32u, 24u, 16u, 8u, 4u, 1u}) {
                if (canExportBpp(fif, candidate)) {
                    chosen = candidate;
                    break;
                }
            }
            if (chosen == 0)
                return false;
        }
        if (depth == 8) {
            RGBQUAD* palette = FreeImage_GetPalette(dib.get());
            if (palette) {
                for (unsigned i = 0; i < 256; ++i) {
                    palette[i].rgbBlue = palette[i].rgbGreen = palette[i].rgbRed = BYTE(i);
                    palette[i].rgbReserved = 0;
                }
            }
        }
        if (chosen != depth) {
            replaceBitmap(dib, convertToDepth(dib.get(), chosen));
            if (!dib)
                return false;
        }
    }

    if (options) {
        writeXmpPacket(dib.get(), *options);
        QSizeF size;
        unsigned xPerMeter = 2834;
        unsigned yPerMeter = 2834;
        if (physicalSize(*options, size)) {
            xPerMeter = unsigned(wholeResolution(double(FreeImage_GetWidth(dib.get())) * 100 / size.width()));
            yPerMeter = unsigned(wholeResolution(double(FreeImage_GetHeight(dib.get())) * 100 / size.height()));
        }
        FreeImage_SetDotsPerMeterX(dib.get(), xPerMeter);
        FreeImage_SetDotsPerMeterY(dib.get(), yPerMeter);
        if (options->contains(SurfaceCodecOptions::DescriptionKey)) {
            const QByteArray text = options->value(SurfaceCodecOptions::DescriptionKey).toString().toUtf8();
            if (!text.isEmpty())
                setAsciiTag(dib.get(), FIMD_COMMENTS, "Description", text);
        }
        if (options->hasICCProfile()) {
            QByteArray profile = options->iccProfile();
            if (!profile.isEmpty())
                FreeImage_CreateICCProfile(dib.get(), profile.data(), long(profile.size()));
        }
        if (options->hasPixelsPerMeter()) {
            // Values outside what the header holds (or not numbers) are left out.
            const QSizeF ppm = options->pixelsPerMeter();
            if (ppm.width() >= 0 && ppm.height() >= 0 && ppm.width() <= 4294967295.0
                && ppm.height() <= 4294967295.0) {
                FreeImage_SetDotsPerMeterX(dib.get(), unsigned(ppm.width()));
                FreeImage_SetDotsPerMeterY(dib.get(), unsigned(ppm.height()));
            }
        }
    }

    const int flags = saveFlags(fif, options);
    FreeImageIO io = makeFreeImageIO();
    BOOL saved = FALSE;
    if (customWriter)
        saved = customWriter->save(&io, dib.get(), m_device, -1, flags, nullptr);
    else
        saved = FreeImage_SaveToHandle(fif, dib.get(), &io, m_device, flags);
    // A file that refused some of the bytes is not saved.
    if (auto* file = qobject_cast<QFileDevice*>(m_device); file && file->error() != QFileDevice::NoError)
        return false;
    return saved != FALSE;
}

} // namespace Ptv::Image::Plugins
