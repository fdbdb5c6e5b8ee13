/*
 * Checks image reading and writing through FreeImage codecs in memory, with no image files on
 * disk. Bytes come from Qt, from FreeImage directly or from the codec under test. They pass
 * through a factory, which hands out a codec bound to one device, and the resulting surface,
 * metadata or file bytes are compared with known values. Where the codec's own reader would hide a
 * detail, such as the stored bit depth, the file is opened with FreeImage instead. Other tests
 * cover the option, flag and export type choices behind a write, and refusals when input, device
 * or factory is unusable.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryFile>
#include <QtEndian>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/codec/RawSurfaceCodecFactory.h"
#include "image/plugins/FreeimageContext.h"
#include "image/surfaces/HalfFloat.h"
#include "image/plugins/FreeimageSurfaceCodec.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Surfaces;
using namespace Ptv::Image::Codec;
using namespace Ptv::Image::Plugins;
using namespace ImageTests;

namespace {

// Result of one read. The surface starts null, so it may be dereferenced only after ok has been
// asserted; metadata stays empty when the caller asked for none.
struct Decoded
{
    bool ok = false;
    Surface::SPtr surface;
    SurfaceCodecOptions metadata;
};

// Runs one complete read. The codec works on a buffer local to this function, so only the surface
// and the metadata leave it. With withMetadata false the codec receives a null options pointer,
// which is a legal way to say that metadata is not wanted.
Decoded decode(FreeimageSurfaceCodecFactory& factory, const QByteArray& bytes, const QByteArray& format,
               bool withMetadata = true)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Decoded result;
    auto codec = factory.create(&buffer, format);
    result.ok = codec->read(result.surface, withMetadata ? &result.metadata : nullptr);
    return result;
}

// Runs one complete write. The buffer writes straight into the returned array, so whatever a
// failed write left there is returned too. A caller that cares about failure must pass ok, since
// the bytes alone do not report it.
QByteArray encode(FreeimageSurfaceCodecFactory& factory, const Surface::SPtr& surface, const QByteArray& format,
                  SurfaceCodecOptions* options = nullptr, bool* ok = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    auto codec = factory.create(&buffer, format);
    const bool written = codec->write(surface, options);
    if (ok)
        *ok = written;
    return bytes;
}

// Loads a file with FreeImage alone, detecting the format from the content. FreeImage wraps the
// caller's bytes without copying them, and the const_cast is there only because its interface
// takes a non-const pointer. The memory handle can be closed once the bitmap is decoded. The
// caller owns the bitmap and must unload it; null means that nothing could be loaded.
FIBITMAP* openBitmap(const QByteArray& bytes)
{
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())),
                                            DWORD(bytes.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FreeImage_GetFileTypeFromMemory(memory), memory);
    FreeImage_CloseMemory(memory);
    return dib;
}

} // namespace

TEST(FreeimageFactoryTest, FormatNamesAndLists)
{
    FreeimageSurfaceCodecFactory factory;
    EXPECT_EQ(formatNameForFif(FIF_BMP), QByteArray("bmp"));
    EXPECT_EQ(formatNameForFif(FIF_JPEG), QByteArray("jpg"));
    EXPECT_EQ(formatNameForFif(FIF_TIFF), QByteArray("tif"));
    EXPECT_EQ(formatNameForFif(FIF_EXR), QByteArray("exr"));
    // An empty name is the answer for a format the codec reads but gives no name of its own; such
    // formats turn up again below under the empty format name.
    EXPECT_EQ(formatNameForFif(FIF_GIF), QByteArray());

    EXPECT_EQ(factory.formatForSuffix("tiff"), QByteArray("tif"));
    EXPECT_EQ(factory.formatForSuffix("jpeg"), QByteArray("jpg"));
    // The suffix lookup is case sensitive: "tiff" maps to "tif", while "TIF" maps to nothing, so
    // callers have to lower the case first.
    EXPECT_EQ(factory.formatForSuffix("TIF"), QByteArray());
    // An empty result does not mean that the suffix is unsupported: "hdr" is still expected among
    // both the readable and the writable formats further down.
    EXPECT_EQ(factory.formatForSuffix("hdr"), QByteArray());
    EXPECT_EQ(factory.formatForSuffix("gif"), QByteArray());

    const FormatList tif = factory.suffixesForFormat("tif");
    ASSERT_EQ(tif.size(), 2);
    EXPECT_EQ(tif[0].first, "tif");
    EXPECT_EQ(tif[1].first, "tiff");
    // Both spellings carry the same description, so they can be shown as one entry with two
    // suffixes.
    EXPECT_EQ(tif[0].second, tif[1].second);
    const FormatList unnamed = factory.suffixesForFormat("");
    EXPECT_TRUE(unnamed.contains(QPair<QString, QString>("gif", FreeImage_GetFIFDescription(FIF_GIF))));

    const FormatList readable = factory.readableFormats();
    const FormatList writable = factory.writableFormats();
    // Only the suffix, the first half of the pair, is compared; the description is ignored.
    auto lists = [](const FormatList& list, const char* suffix) {
        return std::any_of(list.begin(), list.end(), [suffix](const auto& pair) { return pair.first == suffix; });
    };
    for (const char* readOnly : {"gif", "ico", "j2k", "jp2", "pbm", "pgm", "ppm", "pfm", "xbm", "jng"}) {
        EXPECT_TRUE(lists(readable, readOnly)) << readOnly;
        EXPECT_FALSE(lists(writable, readOnly)) << readOnly;
    }
    // XPM and JPEG XR files are never read: they are offered neither way.
    for (const char* never : {"xpm", "jxr"}) {
        EXPECT_FALSE(lists(readable, never)) << never;
        EXPECT_FALSE(lists(writable, never)) << never;
    }
    for (const char* both : {"png", "jpg", "jpeg", "bmp", "tga", "tif", "exr", "hdr"}) {
        EXPECT_TRUE(lists(readable, both)) << both;
        EXPECT_TRUE(lists(writable, both)) << both;
    }
}

TEST(FreeimageFactoryTest, Capabilities)
{
    FreeimageSurfaceCodecFactory factory;
    // This buffer is never opened, so there is no content to look at and the answers rest on the
    // format name alone.
    QBuffer closed;
    // The result is a bit mask: 1 for reading, 2 for writing. PNG gives 1 + 2 = 3, GIF is read
    // only and gives 1, and unknown or empty names give 0.
    EXPECT_EQ(factory.capabilities(&closed, "png"), 3);
    EXPECT_EQ(factory.capabilities(&closed, "gif"), 1);
    EXPECT_EQ(factory.capabilities(&closed, "ico"), 1);
    EXPECT_EQ(factory.capabilities(&closed, "xpm"), 0);
    EXPECT_EQ(factory.capabilities(&closed, ""), 0);
    EXPECT_EQ(factory.capabilities(&closed, "xyz"), 0);

    // The content decides over the format name.
    QBuffer png;
    png.setData(encodeWithQt(gradientImage(4, 4, false), "png"));
    png.open(QIODevice::ReadOnly);
    // By name alone "gif" would give 1; the PNG bytes raise it to 3.
    EXPECT_EQ(factory.capabilities(&png, "gif"), 3);
    // Looking at the content must not consume it, or a read that follows would start in the middle
    // of the file.
    EXPECT_EQ(png.pos(), 0);
}

TEST(FreeimageFactoryTest, RegisteredSaveOptions)
{
    FreeimageSurfaceCodecFactory factory;
    SurfaceCodecOptions values;
    ASSERT_TRUE(factory.getOptionValues(values, 1, "jpg"));
    EXPECT_EQ(values.values(),
              (QVariantMap{{"jpg_quality", 75}, {"jpg_progressive", false}, {"jpg_optimize", false}}));
    ASSERT_TRUE(factory.getOptionValues(values, 1, "exr"));
    EXPECT_EQ(values.values(),
              (QVariantMap{{"exr_use_float", true}, {"exr_compression", QString("piz")}, {"exr_lc", false}}));
    ASSERT_TRUE(factory.getOptionValues(values, 1, "tif"));
    EXPECT_EQ(values.value("tif_compression"), QVariant(QString("lzw")));
    for (const char* format : {"bmp", "png", "tga", "webp"})
        EXPECT_TRUE(factory.getOptionValues(values, 1, format)) << format;
    // The second argument selects the kind of options: JPEG has some for kind 1 and none for kind
    // 0, which is reported as false and not as an empty success.
    EXPECT_FALSE(factory.getOptionValues(values, 0, "jpg"));

    SurfaceCodecOptions described;
    ASSERT_TRUE(factory.getOptionDescriptions(described, 1, "png"));
    const auto compression = described.optionDesc("png_compression");
    ASSERT_TRUE(compression);
    EXPECT_EQ(compression->type, 9);
    ASSERT_EQ(compression->choices.size(), 4);
    EXPECT_EQ(compression->choices[1].first, "best_speed");
    EXPECT_EQ(compression->choices[1].second.toString(), "Best Speed");

    // Defaults given to the constructor replace the registered ones in both places, the option
    // values and the default in the description. The range and the text stay as registered.
    FreeimageSurfaceCodecFactory overridden({{"jpg_quality", 90}});
    ASSERT_TRUE(overridden.getOptionValues(values, 1, "jpg"));
    EXPECT_EQ(values.value("jpg_quality"), QVariant(90));
    ASSERT_TRUE(overridden.getOptionDescriptions(described, 1, "jpg"));
    const auto quality = described.optionDesc("jpg_quality");
    EXPECT_EQ(quality->defaultValue, QVariant(90));
    EXPECT_EQ(quality->maxValue, QVariant(100));
    EXPECT_EQ(quality->description, "<p>JPEG Quality [0; 100]</p>");
}

TEST(FreeimageSaveFlagsTest, FlagsFromOptions)
{
    // Builds the options from a map, so that each table row can list just the keys it is about.
    auto options = [](QVariantMap values) {
        SurfaceCodecOptions o;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            o.setValue(it.key(), it.value());
        return o;
    };
    struct Case
    {
        int fif;
        QVariantMap values;
        int flags;
    };
    // Flags are sums of FreeImage constants. Best compression 9 plus interlacing 0x200 gives
    // 0x209, quality 75 (0x4B) plus 0x20000 for optimizing gives 0x2004B, and EXR float 1 plus piz
    // 8 gives 9. "Quality" is clamped to 0..100 and wins over "jpg_quality": -5 beside 50 gives 0.
    // Values that cannot be parsed or are not known add nothing, and names are case sensitive, so
    // "LZW" gives 0. Formats without options, such as GIF, ignore them.
    const Case cases[] = {
        {FIF_PNG, {{"png_compression", "best_compression"}, {"png_interlaced", true}}, 0x209},
        {FIF_PNG, {{"CompressionRatio", 0}}, 0x100},
        {FIF_PNG, {{"CompressionRatio", 1}}, 1},
        {FIF_PNG, {{"CompressionRatio", 3}}, 9},
        {FIF_PNG, {{"CompressionRatio", 7}}, 6},
        {FIF_PNG, {{"CompressionRatio", "many"}}, 0},
        {FIF_PNG, {}, 0},
        {FIF_PNG, {{"png_compression", "odd"}}, 0},
        {FIF_JPEG, {{"Quality", 150}}, 100},
        {FIF_JPEG, {{"Quality", -5}, {"jpg_quality", 50}}, 0},
        {FIF_JPEG, {{"jpg_quality", 75}, {"jpg_optimize", true}}, 0x2004B},
        {FIF_JPEG, {{"jpg_quality", "high"}, {"jpg_progressive", true}}, 0x2000},
        {FIF_EXR, {{"exr_use_float", true}, {"exr_compression", "piz"}, {"exr_lc", false}}, 9},
        {FIF_EXR, {{"exr_compression", "b44"}, {"exr_lc", true}}, 0x60},
        {FIF_TIFF, {{"tif_compression", "LZW"}}, 0},
        {FIF_TIFF, {{"tif_compression", "ostrel-deflate"}}, 0x400},
        {FIF_BMP, {{"bmp_compression", "rle"}}, 1},
        {FIF_TARGA, {{"tga_compression", "rle"}}, 2},
        {FIF_WEBP, {{"webp_quality", 80}, {"webp_lossless", true}}, 80 + 0x100},
        {FIF_GIF, {{"Quality", 50}}, 0},
    };
    for (const Case& c : cases) {
        const SurfaceCodecOptions o = options(c.values);
        EXPECT_EQ(saveFlags(c.fif, &o), c.flags) << c.fif << " " << QVariant(c.values).toString().toStdString();
    }
    // Writing without options is normal and means FreeImage's default flags.
    EXPECT_EQ(saveFlags(FIF_PNG, nullptr), 0);
}

TEST(FreeimageContextTest, ExportTypeChoice)
{
    FreeimageContext context;
    struct Case
    {
        int fif;
        SurfaceFormat format;
        bool ok;
        int imageType;
        SurfaceFormat exportFormat;
    };
    // The image type is what FreeImage allocates, the export format is what the surface is
    // converted to first. They may differ in channels: RGBA16 for PBM stays RGBA16 while the image
    // is FIT_RGB16, so alpha has to be left out when pixels are copied. Gray with alpha is refused
    // for PNG in all three depths listed, and so is a format with no suitable type, such as KOALA.
    const Case cases[] = {
        {FIF_JPEG, RGBAFloat, true, FIT_BITMAP, BGRA8},
        {FIF_PNG, RGB8, true, FIT_BITMAP, BGR8},
        {FIF_PNG, RGBA16, true, FIT_RGBA16, RGBA16},
        {FIF_PNG, Gray16, true, FIT_UINT16, Gray16},
        {FIF_PBM, RGBA16, true, FIT_RGB16, RGBA16},
        {FIF_PFM, Gray16, true, FIT_FLOAT, GrayFloat},
        {FIF_EXR, RGBA8, true, FIT_RGBAF, RGBAFloat},
        {FIF_HDR, RGBAFloat, true, FIT_RGBF, RGBAFloat},
        {FIF_PNG, GrayAlpha8, false, -1, Invalid},
        {FIF_PNG, GrayAlpha16, false, -1, Invalid},
        {FIF_PNG, GrayAlphaHalf, false, -1, Invalid},
        {FIF_KOALA, RGBA8, false, -1, Invalid},
    };
    for (const Case& c : cases) {
        // The starting values are the ones the refused rows expect, so a refusal has to leave the
        // caller with no usable type or format.
        int imageType = -1;
        SurfaceFormat exportFormat = Invalid;
        EXPECT_EQ(context.chooseExportType(c.fif, c.format, imageType, exportFormat), c.ok) << c.fif << "/" << c.format;
        EXPECT_EQ(imageType, c.imageType) << c.fif << "/" << c.format;
        EXPECT_EQ(exportFormat, c.exportFormat) << c.fif << "/" << c.format;
    }
    // Null is a valid answer here: PNG needs no lock, whereas EXR does. Callers must not take null
    // for a failure.
    EXPECT_TRUE(context.lockForFormat(FIF_PNG) == nullptr);
    {
        auto held = context.lockForFormat(FIF_EXR);
        EXPECT_TRUE(held != nullptr);
    }
    EXPECT_TRUE(context.lockForFormat(FIF_EXR) != nullptr); // released by the holder above
}

TEST(FreeimageCodecTest, ReadsPngIntoBottomUpBgra)
{
    FreeimageSurfaceCodecFactory factory;
    const QImage image = gradientImage(5, 3, true);
    const Decoded decoded = decode(factory, encodeWithQt(image, "png"), "png");
    ASSERT_TRUE(decoded.ok);
    const Surface& s = *decoded.surface;
    EXPECT_EQ(s.desc.format, BGRA8);
    EXPECT_EQ(s.desc.alphaState, 1u);
    EXPECT_EQ(s.desc.width, 5u);
    EXPECT_EQ(s.desc.height, 3u);
    // FreeImage stores the bottom row first. A negative stride lets row(0) be the top row without
    // moving any pixels, so code that walks the surface must go through row() or use the signed
    // stride.
    EXPECT_LT(s.desc.stride, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Bytes lie in the order blue, green, red, alpha, hence the swapped comparison with
            // the Qt colour.
            const std::uint8_t* p = s.row(std::uint32_t(y)) + x * 4;
            EXPECT_EQ(p[0], c.blue());
            EXPECT_EQ(p[1], c.green());
            EXPECT_EQ(p[2], c.red());
            EXPECT_EQ(p[3], c.alpha());
        }
    }
    EXPECT_TRUE(decoded.metadata.hasPixelsPerMeter());
    EXPECT_FALSE(decoded.metadata.hasICCProfile());

    const Decoded opaque = decode(factory, encodeWithQt(gradientImage(4, 4, false), "png"), "png");
    ASSERT_TRUE(opaque.ok);
    EXPECT_EQ(opaque.surface->desc.format, BGRA8);
    // Opaque images also arrive as BGRA8, so the format alone does not tell whether alpha matters.
    // The alpha state does: 1 for a file with alpha, 2 for one that is opaque.
    EXPECT_EQ(opaque.surface->desc.alphaState, 2u);
    EXPECT_FALSE(opaque.surface->hasTransparency());

    const Decoded quiet = decode(factory, encodeWithQt(image, "png"), "png", false);
    ASSERT_TRUE(quiet.ok);
}

TEST(FreeimageCodecTest, ReadMappingOfImageTypes)
{
    FreeimageSurfaceCodecFactory factory;

    QImage gray(4, 2, QImage::Format_Grayscale8);
    gray.fill(100);
    gray.setPixel(0, 0, qRgb(10, 10, 10));
    const Decoded gray8 = decode(factory, encodeWithQt(gray, "png"), "png");
    ASSERT_TRUE(gray8.ok);
    EXPECT_EQ(gray8.surface->desc.format, Gray8);
    EXPECT_EQ(gray8.surface->desc.alphaState, 2u);
    EXPECT_EQ(gray8.surface->row(0)[0], 10);
    EXPECT_EQ(gray8.surface->row(1)[3], 100);

    // Nine pixels at one bit each need a second byte in every row, so unpacking has to cross a
    // byte boundary. The result is expanded to whole bytes, 0 for black and 255 for white.
    QImage mono(9, 2, QImage::Format_Mono);
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    mono.fill(1);
    mono.setPixel(2, 1, 0);
    const Decoded bits = decode(factory, encodeWithQt(mono, "png"), "png");
    ASSERT_TRUE(bits.ok);
    EXPECT_EQ(bits.surface->desc.format, Gray8);
    EXPECT_EQ(bits.surface->row(1)[2], 0);
    EXPECT_EQ(bits.surface->row(1)[3], 255);

    // Index 1 is a fully transparent green, used by the second pixel. Its alpha is byte 1 * 4 + 3
    // = 7 of the row. One transparent palette entry is enough to give the whole surface alpha
    // state 1.
    QImage palette(4, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 0)});
    palette.fill(0);
    palette.setPixel(1, 0, 1);
    const Decoded transparent = decode(factory, encodeWithQt(palette, "png"), "png");
    ASSERT_TRUE(transparent.ok);
    EXPECT_EQ(transparent.surface->desc.format, BGRA8);
    EXPECT_EQ(transparent.surface->desc.alphaState, 1u);
    EXPECT_EQ(transparent.surface->row(0)[7], 0);
    // Same indices with opaque colours: only the palette has changed, and with it the alpha state.
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0)});
    const Decoded solid = decode(factory, encodeWithQt(palette, "png"), "png");
    ASSERT_TRUE(solid.ok);
    EXPECT_EQ(solid.surface->desc.alphaState, 2u);

    // Three 16-bit channels are widened to four, with alpha filled to 65535. Unlike the 8-bit case
    // the order is red, green, blue, so sample 0 is the red value 1000.
    QImage deep(3, 2, QImage::Format_RGBX64);
    deep.fill(QColor::fromRgba64(1000, 20000, 65535));
    const Decoded rgb16 = decode(factory, encodeWithQt(deep, "png"), "png");
    ASSERT_TRUE(rgb16.ok);
    EXPECT_EQ(rgb16.surface->desc.format, RGBA16);
    EXPECT_EQ(rgb16.surface->desc.alphaState, 2u);
    EXPECT_EQ(sampleAt<std::uint16_t>(*rgb16.surface, 0), 1000);
    EXPECT_EQ(sampleAt<std::uint16_t>(*rgb16.surface, 1), 20000);
    EXPECT_EQ(sampleAt<std::uint16_t>(*rgb16.surface, 3), 65535);

    QImage deepAlpha(2, 2, QImage::Format_RGBA64);
    deepAlpha.fill(QColor::fromRgba64(1, 2, 3, 4000));
    const Decoded rgba16 = decode(factory, encodeWithQt(deepAlpha, "png"), "png");
    ASSERT_TRUE(rgba16.ok);
    EXPECT_EQ(rgba16.surface->desc.format, RGBA16);
    EXPECT_EQ(rgba16.surface->desc.alphaState, 1u);
    EXPECT_EQ(sampleAt<std::uint16_t>(*rgba16.surface, 3), 4000);

    const QByteArray gray16 = encodeWithFreeImage(FIF_PNG, FIT_UINT16, 3, 2, 16, [](void* bits, int pitch) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                reinterpret_cast<std::uint16_t*>(static_cast<char*>(bits) + y * pitch)[x] = std::uint16_t(y * 1000 + x);
    });
    const Decoded g16 = decode(factory, gray16, "png");
    ASSERT_TRUE(g16.ok);
    EXPECT_EQ(g16.surface->desc.format, Gray16);
    // FreeImage's scanline 0 is the bottom row: the surface's row 0 is scanline 1.
    EXPECT_EQ(sampleAt<std::uint16_t>(*g16.surface, 0), 1000);
    // Samples are counted across rows: with a width of 3, sample 5 is x = 2 in row 1. That row is
    // scanline 0, so the value is 0 * 1000 + 2 = 2.
    EXPECT_EQ(sampleAt<std::uint16_t>(*g16.surface, 5), 2);

    const QByteArray signed16 = encodeWithFreeImage(FIF_TIFF, FIT_INT16, 2, 1, 16, [](void* bits, int) {
        reinterpret_cast<std::int16_t*>(bits)[0] = -2;
        reinterpret_cast<std::int16_t*>(bits)[1] = 300;
    });
    const Decoded s16 = decode(factory, signed16, "tif");
    ASSERT_TRUE(s16.ok);
    EXPECT_EQ(s16.surface->desc.format, Gray16);
    // The samples keep their bits, so -2 is found as 0xFFFE in a Gray16 surface. The flags value
    // is what sets such a surface apart from one that really holds 65534.
    EXPECT_EQ(s16.surface->desc.flags, 2u);
    EXPECT_EQ(sampleAt<std::uint16_t>(*s16.surface, 0), 0xFFFE);
    EXPECT_EQ(sampleAt<std::uint16_t>(*s16.surface, 1), 300);

    const QByteArray int32 = encodeWithFreeImage(FIF_TIFF, FIT_INT32, 2, 1, 32, [](void* bits, int) {
        reinterpret_cast<std::int32_t*>(bits)[0] = 0;
        reinterpret_cast<std::int32_t*>(bits)[1] = 100;
    });
    const Decoded f32 = decode(factory, int32, "tif");
    ASSERT_TRUE(f32.ok);
    // 32-bit integers have no surface format of the same kind here and become floats. Only the
    // format is checked, so this says nothing about how the values are scaled.
    EXPECT_EQ(f32.surface->desc.format, GrayFloat);

    // Each pixel takes three 32-bit floats, 96 bits in all. On reading, the top surface row is
    // scanline 1: samples 4 to 7 are its second pixel, with red 0.25 * 1, green 2.5, blue 1 from
    // y, and an added alpha of 1.
    const QByteArray rgbf = encodeWithFreeImage(FIF_EXR, FIT_RGBF, 2, 2, 96, [](void* bits, int pitch) {
        for (int y = 0; y < 2; ++y) {
            auto* row = reinterpret_cast<FIRGBF*>(static_cast<char*>(bits) + y * pitch);
            for (int x = 0; x < 2; ++x)
                row[x] = FIRGBF{0.25f * float(x), 2.5f, float(y)};
        }
    }, EXR_FLOAT);
    const Decoded exr = decode(factory, rgbf, "exr");
    ASSERT_TRUE(exr.ok);
    EXPECT_EQ(exr.surface->desc.format, RGBAFloat);
    EXPECT_EQ(exr.surface->desc.alphaState, 2u);
    EXPECT_FLOAT_EQ(sampleAt<float>(*exr.surface, 4), 0.25f);
    EXPECT_FLOAT_EQ(sampleAt<float>(*exr.surface, 5), 2.5f);
    EXPECT_FLOAT_EQ(sampleAt<float>(*exr.surface, 6), 1.0f);
    EXPECT_FLOAT_EQ(sampleAt<float>(*exr.surface, 7), 1.0f);

    // Double samples have no mapping to a surface, so although the file itself is valid, the read
    // has to fail.
    const QByteArray complex = encodeWithFreeImage(FIF_TIFF, FIT_DOUBLE, 2, 2, 64, [](void* bits, int pitch) {
        std::memset(bits, 0, std::size_t(pitch) * 2);
    });
    Surface::SPtr previous = patternSurface(1, 1, Gray8);
    QBuffer buffer;
    buffer.setData(complex);
    buffer.open(QIODevice::ReadOnly);
    Surface::SPtr out = previous;
    EXPECT_FALSE(factory.create(&buffer, "tif")->read(out, nullptr));
    // A failed read must leave the caller's pointer untouched. Starting from a real surface
    // instead of null shows that it is neither replaced nor reset.
    EXPECT_EQ(out, previous);
}

TEST(FreeimageCodecTest, HostileAndUnknownInputFails)
{
    FreeimageSurfaceCodecFactory factory;
    const QByteArray png = encodeWithQt(gradientImage(16, 16, true), "png");
    const QByteArray jpg = encodeWithQt(gradientImage(16, 16, false), "jpg");
    const QByteArray bmp = encodeWithQt(gradientImage(16, 16, false), "bmp");
    const QByteArray exr = encodeWithFreeImage(FIF_EXR, FIT_RGBF, 8, 8, 96, [](void* bits, int pitch) {
        std::memset(bits, 0, std::size_t(pitch) * 8);
    });
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QByteArray format;
    };
    // A fixed formula keeps the bytes the same in every run. The first one is 7, which is not how
    // a PNG starts, so detection by content cannot accept the data.
    QByteArray garbage(512, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) & 0xFF);
    const Case cases[] = {
        {"empty with name", QByteArray(), "png"},
        {"empty without name", QByteArray(), ""},
        {"unknown name", QByteArray("hello"), "xyz"},
        {"garbage as png", garbage, "png"},
        {"truncated png", png.left(png.size() / 2), "png"},
        {"png header only", png.left(40), "png"},
        {"truncated bmp", bmp.left(60), "bmp"},
        {"truncated exr", exr.left(exr.size() / 3), "exr"},
        {"jpeg magic only", jpg.left(4), "jpg"},
    };
    for (const Case& c : cases) {
        Surface::SPtr previous = patternSurface(1, 1, Gray8);
        Surface::SPtr out = previous;
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        const bool ok = factory.create(&buffer, c.format)->read(out, nullptr);
        // A truncated file FreeImage still decodes partly is acceptable; anything else must fail cleanly.
        if (ok) {
            ASSERT_TRUE(out) << c.name;
            EXPECT_GT(out->desc.width, 0u) << c.name;
        } else {
            EXPECT_EQ(out, previous) << c.name;
        }
    }
    // Nothing to decode at all must fail.
    for (const Case& c : {cases[0], cases[1], cases[2], cases[3]}) {
        // Just the first four rows are used, the two empty inputs, the unknown name and the
        // garbage. The truncated files are left out because a partial decode of those is allowed.
        Surface::SPtr out;
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(factory.create(&buffer, c.format)->read(out, nullptr)) << c.name;
    }
}

TEST(FreeimageCodecTest, CodecsFailOnceTheFactoryIsGone)
{
    // Held by pointer so that the factory can be destroyed while the codec lives on. The buffer is
    // open and holds a complete PNG, so the read has no other reason to fail: the codec must
    // notice the loss and not reach into freed state.
    auto factory = std::make_unique<FreeimageSurfaceCodecFactory>();
    QBuffer buffer;
    buffer.setData(encodeWithQt(gradientImage(2, 2, false), "png"));
    buffer.open(QIODevice::ReadOnly);
    auto codec = factory->create(&buffer, "png");
    factory.reset();
    Surface::SPtr out;
    EXPECT_FALSE(codec->read(out, nullptr));
    EXPECT_FALSE(codec->write(patternSurface(2, 2, RGBA8), nullptr));
}

TEST(FreeimageCodecTest, WritesAndReadsBack)
{
    FreeimageSurfaceCodecFactory factory;
    // The lossless mark decides how much is compared: without it the test stops after the format
    // and the size.
    struct Case
    {
        SurfaceFormat format;
        const char* file;
        SurfaceFormat readBack;
        bool lossless;
    };
    const Case cases[] = {
        {RGBA8, "png", BGRA8, true},   {BGRA8, "png", BGRA8, true},   {RGB8, "png", BGRA8, true},
        {Gray8, "png", Gray8, true},   {Gray16, "png", Gray16, true}, {RGBA16, "png", RGBA16, true},
        {RGB16, "png", RGBA16, true},  {RGBA8, "tif", BGRA8, true},   {RGBAFloat, "exr", RGBAFloat, true},
        {RGBFloat, "exr", RGBAFloat, true}, {GrayFloat, "exr", GrayFloat, true}, {RGBA8, "bmp", BGRA8, true},
        {RGB8, "tga", BGRA8, true},    {RGBA8, "jpg", BGRA8, false},  {RGBAFloat, "hdr", RGBAFloat, false},
        {RGBAHalf, "exr", RGBAFloat, false}, {Gray8, "tga", Gray8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.format));
        auto source = patternSurface(7, 5, c.format);
        if (componentType(c.format) == ComponentFloat) {
            // The loop runs over components, not pixels. Values are multiples of 1/8, up to (27 +
            // 4) / 8 = 3.875 with four channels. These are exact in half as well as in single
            // precision, so an EXR file that stores halves still returns the same bits.
            for (std::uint32_t y = 0; y < 5; ++y)
                for (std::uint32_t x = 0; x < 7 * channelCount(c.format); ++x)
                    reinterpret_cast<float*>(source->row(y))[x] = float(x + y) / 8.0f;
        } else if (componentType(c.format) == ComponentHalf) {
            for (std::uint32_t y = 0; y < 5; ++y)
                for (std::uint32_t x = 0; x < 7 * 4; ++x)
                    reinterpret_cast<std::uint16_t*>(source->row(y))[x] = floatToHalf(float(x + y) / 8.0f);
        }
        bool ok = false;
        const QByteArray bytes = encode(factory, source, c.file, nullptr, &ok);
        ASSERT_TRUE(ok);
        const Decoded back = decode(factory, bytes, c.file);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.surface->desc.format, c.readBack);
        EXPECT_EQ(back.surface->desc.width, 7u);
        EXPECT_EQ(back.surface->desc.height, 5u);
        if (!c.lossless)
            continue;
        // Compare through the format read back.
        Surface::SPtr expected;
        const std::uint8_t none = 0;
        // The file may come back in another layout than it was written from, for example RGB8
        // through PNG as BGRA8. Converting the source to the same format first makes a byte
        // comparison meaningful.
        source->convertTo(expected, c.readBack, &none);
        const bool alphaDropped = (std::string(c.file) == "bmp" || std::string(c.file) == "tga")
                                  && !source->hasTransparency();
        for (std::uint32_t y = 0; y < 5; ++y) {
            if (alphaDropped || !hasAlpha(c.format)) {
                for (std::uint32_t x = 0; x < 7; ++x) {
                    const unsigned bpp = bytesPerPixel(c.readBack);
                    // Leaves the trailing alpha out of the comparison, since the reader made it up
                    // when the file has none. BGRA8 compares 4 - 1 = 3 bytes, RGBA16 8 - 2 = 6 and
                    // RGBAFloat 16 - 4 = 12; a gray pixel is compared whole.
                    const unsigned colourBytes = hasAlpha(c.readBack) ? bpp - bpp / 4 : bpp;
                    EXPECT_EQ(std::memcmp(back.surface->row(y) + x * bpp, expected->row(y) + x * bpp, colourBytes), 0)
                        << x << "," << y;
                }
            } else {
                // Rows are compared one at a time because the two surfaces may differ in stride,
                // even in its sign.
                EXPECT_EQ(std::memcmp(back.surface->row(y), expected->row(y), expected->rowBytes()), 0) << y;
            }
        }
    }
}

TEST(FreeimageCodecTest, DropsOpaqueAlphaForBmpAndTga)
{
    FreeimageSurfaceCodecFactory factory;
    auto opaque = patternSurface(4, 4, RGBA8);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            opaque->row(y)[x * 4 + 3] = 255;
    // Reports the depth stored in the file, which needs FreeImage itself: the codec returns BGRA8
    // for 24 and 32 bits alike. A file that cannot be loaded gives 0, which matches none of the
    // expected depths.
    auto bppOf = [&](const Surface::SPtr& surface, const char* format) {
        FIBITMAP* dib = openBitmap(encode(factory, surface, format));
        const unsigned bpp = dib ? FreeImage_GetBPP(dib) : 0;
        if (dib)
            FreeImage_Unload(dib);
        return bpp;
    };
    EXPECT_EQ(bppOf(opaque, "bmp"), 24u);
    EXPECT_EQ(bppOf(opaque, "tga"), 24u);
    // A single pixel that is not fully opaque, here the first of row 2, is enough to keep the
    // alpha channel and go from 24 to 32 bits.
    opaque->row(2)[3] = 100;
    EXPECT_EQ(bppOf(opaque, "bmp"), 32u);
    EXPECT_EQ(bppOf(opaque, "tga"), 32u);
    EXPECT_EQ(bppOf(opaque, "png"), 32u);
    // JPEG has no alpha channel, so the float source ends up as 24 bits whatever its alpha holds.
    EXPECT_EQ(bppOf(patternSurface(4, 4, RGBAFloat), "jpg"), 24u);
}

TEST(FreeimageCodecTest, WriteFailures)
{
    FreeimageSurfaceCodecFactory factory;
    // Starts as true so that the first false can only come from the write.
    bool ok = true;
    encode(factory, patternSurface(3, 3, GrayAlpha8), "png", nullptr, &ok);
    EXPECT_FALSE(ok);
    encode(factory, nullptr, "png", nullptr, &ok);
    EXPECT_FALSE(ok);
    encode(factory, makeEmptySharedSurface(), "png", nullptr, &ok);
    EXPECT_FALSE(ok);
    encode(factory, patternSurface(3, 3, RGBA8), "xyz", nullptr, &ok);
    EXPECT_FALSE(ok);
    encode(factory, patternSurface(3, 3, RGBA8), "", nullptr, &ok);
    EXPECT_FALSE(ok);

    // Sides FreeImage cannot take (a view of one row of a few bytes: the
    // write is refused before any pixel is read).
    std::uint8_t row[16] = {};
    // Both widths exceed 2147483647, the largest value of the signed int in which FreeImage takes
    // its sizes. Cast unchecked, 0xFFFFFFFF would become -1.
    for (const std::uint32_t width : {0x80000000u + 5u, 0xFFFFFFFFu}) {
        SurfaceDesc desc(width, 1, Gray8);
        // The surface only borrows the 16 bytes of row and claims far more pixels than these. That
        // holds only while nothing reads them, so the size check has to come before any
        // conversion.
        desc.stride = 0;
        encode(factory, makeSharedSurface(Surface(row, desc)), "png", nullptr, &ok);
        EXPECT_FALSE(ok) << width;
    }

    // A device that takes nothing.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(factory.create(&readOnly, "png")->write(patternSurface(3, 3, RGBA8), nullptr));
}

TEST(FreeimageCodecTest, MetadataRoundTrip)
{
    FreeimageSurfaceCodecFactory factory;
    auto source = patternSurface(100, 100, RGB8);

    SurfaceCodecOptions options;
    // The size is in centimetres: 100 pixels over 2.54 cm is 100 * 100 / 2.54 = 3937 dots a metre.
    // The XMP packet states the same density per inch, hence 100 there.
    options.setValue("physical_size", QSizeF(2.54, 2.54));
    options.setValue("Description", QStringLiteral("Brick wall, été"));
    const QByteArray png = encode(factory, source, "png", &options);

    FIBITMAP* dib = openBitmap(png);
    ASSERT_TRUE(dib);
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(dib), 3937u);
    EXPECT_EQ(FreeImage_GetDotsPerMeterY(dib), 3937u);
    FITAG* tag = nullptr;
    ASSERT_TRUE(FreeImage_GetMetadata(FIMD_XMP, dib, "XMLPacket", &tag));
    // The tag belongs to the bitmap and goes away with it, so its text is copied out, using the
    // stored length instead of relying on a terminator.
    const QByteArray xmp(static_cast<const char*>(FreeImage_GetTagValue(tag)), int(FreeImage_GetTagLength(tag)));
    EXPECT_TRUE(xmp.contains("<tiff:XResolution>100</tiff:XResolution>"));
    EXPECT_TRUE(xmp.contains("<exif:PixelXDimension>100</exif:PixelXDimension>"));
    EXPECT_TRUE(xmp.contains("<xmp:CreatorTool>Vessium Fablon</xmp:CreatorTool>"));
    FreeImage_Unload(dib);

    const Decoded back = decode(factory, png, "png");
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.metadata.hasICCProfile());
    // The accented letters show that the text keeps its encoding through the file.
    EXPECT_EQ(back.metadata.value("Description").toString(), QStringLiteral("Brick wall, été"));
    EXPECT_EQ(back.metadata.pixelsPerMeter(), QSizeF(3937, 3937));

    // An explicit density wins over the physical size, which is still set and would give 3937. The
    // fraction is cut off, not rounded: 5000.7 becomes 5000.
    options.setPixelsPerMeter(QSizeF(5000.7, 1234));
    const Decoded ppm = decode(factory, encode(factory, source, "png", &options), "png");
    EXPECT_EQ(ppm.metadata.pixelsPerMeter(), QSizeF(5000, 1234));

    // Without options no packet is attached.
    FIBITMAP* plain = openBitmap(encode(factory, source, "png"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(FreeImage_GetMetadata(FIMD_XMP, plain, "XMLPacket", &tag));
    FreeImage_Unload(plain);

    // TIFF keeps an embedded profile byte for byte.
    SurfaceCodecOptions withProfile;
    // These bytes are no valid colour profile, so the comparison also shows that the codec passes
    // them through without interpreting them.
    const QByteArray profile = QByteArray("profile bytes as the file stores them").repeated(4);
    withProfile.setValue("ICCProfile", profile);
    const Decoded tif = decode(factory, encode(factory, source, "tif", &withProfile), "tif");
    ASSERT_TRUE(tif.ok);
    EXPECT_EQ(tif.metadata.iccProfile(), profile);

    SurfaceCodecOptions emptyProfile;
    // A profile that is set but empty counts as no profile, and the reader must not report one.
    emptyProfile.setValue("ICCProfile", QByteArray());
    const Decoded none = decode(factory, encode(factory, source, "tif", &emptyProfile), "tif");
    EXPECT_FALSE(none.metadata.hasICCProfile());
}

// The dots a metre of a row of more than 2^32 / 100 pixels: the product of
// its width and 100 does not fit 32 bits.
TEST(FreeimageCodecTest, DotsPerMetreOfAVeryWideImage)
{
    FreeimageSurfaceCodecFactory factory;
    // 42949673 * 100 = 4294967300, which is 2^32 + 4. In 32 bits the product would wrap to 4, and
    // the density would come out as 0 instead of 100.
    constexpr std::uint32_t Width = 42949673; // 100 dots a metre over as many centimetres
    Surface::SPtr wide = makeSharedSurface(Surface(SurfaceDesc(Width, 1, Gray8), Surface::DefaultAlignment));
    ASSERT_TRUE(wide);
    std::memset(wide->pixels, 0x40, Width);
    SurfaceCodecOptions options;
    options.setValue("physical_size", QSizeF(Width, 1.0));
    const QByteArray bmp = encode(factory, wide, "bmp", &options);
    // In a BMP file a 14-byte file header comes before the info header, whose two density fields
    // start at its byte 24. That puts them at 38 and 42, and the second one ends at 46.
    ASSERT_GE(bmp.size(), 46);
    EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 38), 100u); // horizontal dots a metre
    EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 42), 100u); // vertical: one pixel in a centimetre
}

// A codec kept after its device went reads and writes nothing.
TEST(FreeimageCodecTest, CodecsOutlivingTheirDeviceRefuse)
{
    FreeimageSurfaceCodecFactory freeimage;
    RawSurfaceCodecFactory raw;
    const QByteArray png = encode(freeimage, patternSurface(4, 4, RGBA8), "png");
    struct Case
    {
        const char* name;
        SurfaceCodecFactory* factory;
        QByteArray format;
    };
    for (const Case& c : {Case{"FreeImage", &freeimage, "png"}, Case{"raw surface", &raw, "surface"}}) {
        SCOPED_TRACE(c.name);
        // Allocated by hand so that it can be deleted while the codec still exists. It is opened
        // for both directions, so that the missing device is the reason for both refusals.
        auto* device = new QBuffer;
        device->setData(png);
        device->open(QIODevice::ReadWrite);
        const SurfaceCodec::SPtr codec = c.factory->create(device, c.format);
        ASSERT_TRUE(codec);
        delete device;
        Surface::SPtr read;
        EXPECT_FALSE(codec->read(read, nullptr));
        EXPECT_FALSE(codec->write(patternSurface(4, 4, RGBA8), nullptr));
    }
}

TEST(FreeimageCodecTest, XmpPacketText)
{
    const QByteArray packet = xmpPacket(640, 480, 72, 96);
    EXPECT_TRUE(packet.startsWith("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "));
    EXPECT_TRUE(packet.endsWith("</x:xmpmeta><?xpacket end=\"w\"?>"));
    EXPECT_TRUE(packet.contains("x:xmptk=\"Ostrel XMP Core 5.4-c002 1.000000, 0000/00/00-00:00:00        \""));
    // Width comes before height and horizontal before vertical resolution. Unit 2 means inches in
    // TIFF, so the last two arguments are dots per inch.
    EXPECT_TRUE(packet.contains("<tiff:ImageWidth>640</tiff:ImageWidth><tiff:ImageLength>480</tiff:ImageLength>"
                                "<tiff:XResolution>72</tiff:XResolution><tiff:YResolution>96</tiff:YResolution>"
                                "<tiff:ResolutionUnit>2</tiff:ResolutionUnit>"));
    EXPECT_FALSE(packet.contains('\n'));
    // No white space may remain between elements; the packet is one unbroken line.
    EXPECT_FALSE(packet.contains("> <"));
}

TEST(FreeimageCodecTest, CanExportBpp)
{
    EXPECT_FALSE(canExportBpp(FIF_JPEG, 32));
    EXPECT_TRUE(canExportBpp(FIF_JPEG, 24));
    EXPECT_FALSE(canExportBpp(FIF_PGM, 1));
    EXPECT_FALSE(canExportBpp(FIF_PBM, 8));
    EXPECT_FALSE(canExportBpp(FIF_PPM, 8));
    EXPECT_TRUE(canExportBpp(FIF_PBM, 1));
    EXPECT_TRUE(canExportBpp(FIF_PNG, 32));
    // PNG does hold 16-bit gray, but that goes by the image type FIT_UINT16, as in the export type
    // test, and not by this question about plain bitmaps.
    EXPECT_FALSE(canExportBpp(FIF_PNG, 16));
}

// Every prefix of a small file of each format fails, or reads the whole
// file's image when all that is missing lies past the pixels; none hangs
// or crashes.
TEST(FreeimageCodecTest, TruncatedFilesOfEveryWritableKind)
{
    FreeimageSurfaceCodecFactory factory;
    // The values are tenths from 0 to 1, which fit the 8-bit formats without clipping. Starting
    // from float makes each format go through its own export conversion.
    auto source = patternSurface(9, 7, RGBAFloat);
    for (std::uint32_t y = 0; y < 7; ++y)
        for (std::uint32_t x = 0; x < 9 * 4; ++x)
            reinterpret_cast<float*>(source->row(y))[x] = float((x * 3 + y) % 11) / 10.0f;
    for (const char* format : {"png", "jpg", "bmp", "tga", "tif", "exr", "hdr", "webp", "psd"}) {
        SCOPED_TRACE(format);
        bool ok = false;
        const QByteArray whole = encode(factory, source, format, nullptr, &ok);
        ASSERT_TRUE(ok);
        Surface::SPtr reference;
        // The reference is the complete file read back, not the source, because JPEG and other
        // lossy formats do not return the source values.
        ASSERT_TRUE(readWithFreeImage(factory, whole, format, reference));
        // Samples about sixty lengths, so a file of 6000 bytes is cut at every 100th byte. The
        // lower bound matters for files under 60 bytes, where the division gives 0 and the loop
        // would never advance.
        const int step = std::max(1, int(whole.size() / 60));
        for (int length = 0; length < whole.size(); length += step) {
            Surface::SPtr out;
            QBuffer buffer;
            buffer.setData(whole.left(length));
            buffer.open(QIODevice::ReadOnly);
            if (factory.create(&buffer, format)->read(out, nullptr)) {
                // Only what lies past the pixels (a trailer of the format)
                // may be missing: the image is the whole file's.
                ASSERT_TRUE(out);
                // Has to come before the row comparison and stop the test on a mismatch, since
                // memcmp relies on both surfaces having the same size.
                ASSERT_EQ(out->desc, reference->desc) << length << " of " << whole.size();
                for (std::uint32_t y = 0; y < out->desc.height; ++y)
                    EXPECT_EQ(std::memcmp(out->row(y), reference->row(y), out->rowBytes()), 0)
                        << length << " of " << whole.size() << ", row " << y;
            }
        }
    }
}

TEST(FreeimageCodecTest, OutOfRangeResolutionsAreHarmless)
{
    FreeimageSurfaceCodecFactory factory;
    auto source = patternSurface(10, 10, RGB8);
    SurfaceCodecOptions options;
    // 10 pixels over 1e-12 cm is 1e15 dots a metre, far beyond an int. Converting such a double
    // directly is undefined behaviour in C++, so the value must be limited before the cast.
    options.setValue("physical_size", QSizeF(1e-12, 1e-12));
    options.setPixelsPerMeter(QSizeF(-5, 1e20));
    bool ok = false;
    const QByteArray bytes = encode(factory, source, "png", &options, &ok);
    ASSERT_TRUE(ok);
    const Decoded back = decode(factory, bytes, "png");
    ASSERT_TRUE(back.ok);
    // Both axes end at 2147483647, the largest signed 32-bit value, and the write still succeeds:
    // an absurd density does not cost the user the image.
    EXPECT_EQ(back.metadata.pixelsPerMeter(), QSizeF(2147483647, 2147483647));
}

namespace {

// Qt takes a plain function pointer as message handler, so the lambda below cannot capture the
// list and reaches it through this pointer. It is set only while the test collects messages.
QStringList* g_codecMessages = nullptr;

} // namespace

TEST(FreeimageCodecTest, LibtiffMessagesGoThroughQtNotToStandardError)
{
    FreeimageSurfaceCodecFactory factory;
    bool ok = false;
    const QByteArray tiff = encode(factory, patternSurface(8, 4, BGRA8), "tif", nullptr, &ok);
    ASSERT_TRUE(ok);

    // libtiff complains while FreeImage looks for the tags it knows of: each
    // complaint is a Qt message, and nothing reaches standard error.
    QTemporaryFile errors;
    ASSERT_TRUE(errors.open());
    // Flushes what was buffered earlier, so that it goes to the real standard error and not into
    // the capture file.
    std::fflush(stderr);
    const int savedError = dup(fileno(stderr));
    ASSERT_GE(savedError, 0);
    // Redirects the descriptor itself, not the C++ stream, so that output from C libraries is
    // caught as well.
    ASSERT_GE(dup2(errors.handle(), fileno(stderr)), 0);
    QStringList messages;
    g_codecMessages = &messages;
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (g_codecMessages)
            g_codecMessages->append(text);
    });
    Surface::SPtr out;
    // The result is kept and asserted only further down. A failing ASSERT returns at once, which
    // here would leave standard error redirected and the handler installed for the tests that
    // follow.
    const bool read = readWithFreeImage(factory, tiff, "tif", out);
    // The handler is removed before the pointer is cleared, and both happen before the local list
    // goes out of scope.
    qInstallMessageHandler(before);
    g_codecMessages = nullptr;
    // Anything the read left in the stream buffer must be flushed while the redirection still
    // holds; after dup2 it would go to the real standard error.
    std::fflush(stderr);
    dup2(savedError, fileno(stderr));
    close(savedError);
    ASSERT_TRUE(read);
    EXPECT_TRUE(errors.readAll().isEmpty());
    // At least one message must name libtiff. Without this check the test would also pass if the
    // complaints were simply dropped.
    EXPECT_FALSE(messages.filter(QStringLiteral("libtiff")).isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}
