// Files written by the codecs, read back by readers that share no code with
// them: Python's struct and zlib (PNG chunks and pixels, TGA, OpenEXR
// headers, raw surface files) and ImageMagick (identify, convert).
#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/codec/FileTextureLoader.h"
#include "image/codec/RawSurfaceFile.h"
#include "image/codec/SurfaceCodecOptions.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"
#include "image/surfaces/HalfFloat.h"

using namespace Ptv::Surfaces;
using Ptv::Image::Codec::SurfaceCodecOptions;
using ImageTests::patternSurface;

namespace {

// The reader: prints one JSON object describing the file.
const char* const ReaderScript = R"PY(
import json, struct, sys, zlib
path, kind = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
out = {}
if kind == 'png':
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
    pos, idat, texts = 8, b'', []
    while pos < len(data):
        length, name = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(name + body) & 0xffffffff == crc, 'crc of ' + name.decode()
        if name == b'IHDR':
            w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
            out.update(width=w, height=h, depth=depth, colorType=ctype, interlace=interlace)
        elif name == b'IDAT':
            idat += body
        elif name == b'pHYs':
            x, y, unit = struct.unpack('>IIB', body)
            out.update(ppmX=x, ppmY=y, unit=unit)
        elif name in (b'iTXt', b'tEXt', b'zTXt'):
            key, _, rest = body.partition(b'\0')
            texts.append(key.decode('latin-1'))
            if name == b'iTXt':
                flag = rest[0]
                rest = rest[2:].split(b'\0', 2)[2]
                out['text:' + key.decode('latin-1')] = (zlib.decompress(rest) if flag else rest).decode('utf-8')
            elif name == b'tEXt':
                out['text:' + key.decode('latin-1')] = rest.decode('latin-1')
        pos += 12 + length
    out['texts'] = texts
    if out['interlace'] == 0:
        raw = zlib.decompress(idat)
        channels = {0: 1, 2: 3, 4: 2, 6: 4}[out['colorType']]
        bpp = max(1, channels * out['depth'] // 8)
        stride = (out['width'] * channels * out['depth'] + 7) // 8
        prev, rows, i = bytearray(stride), [], 0
        for y in range(out['height']):
            f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
            i += 1 + stride
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                b = prev[x]
                c = prev[x - bpp] if x >= bpp else 0
                if f == 1: line[x] = (line[x] + a) & 255
                elif f == 2: line[x] = (line[x] + b) & 255
                elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
                elif f == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            rows.append(bytes(line))
            prev = line
        out['pixels'] = b''.join(rows).hex()
elif kind == 'tga':
    idlen, cmap, itype = data[0], data[1], data[2]
    w, h, depth, desc = struct.unpack('<HHBB', data[12:18])
    assert data[-18:] == b'TRUEVISION-XFILE.\0', 'footer'
    ext, dev = struct.unpack('<II', data[-26:-18])
    bpp = depth // 8
    pixels, pos = bytearray(), 18 + idlen
    if itype in (3, 2):
        pixels = bytearray(data[pos:pos + w * h * bpp])
        pos += w * h * bpp
    else:
        while len(pixels) < w * h * bpp:
            head = data[pos]
            pos += 1
            n = (head & 0x7f) + 1
            if head & 0x80:
                pixels += data[pos:pos + bpp] * n
                pos += bpp
            else:
                pixels += data[pos:pos + n * bpp]
                pos += n * bpp
    assert pos == len(data) - 26, 'image data ends at the footer'
    rows = [bytes(pixels[y * w * bpp:(y + 1) * w * bpp]) for y in range(h)]
    if not desc & 0x20:
        rows.reverse()
    out.update(width=w, height=h, depth=depth, imageType=itype, descriptor=desc, colorMap=cmap,
               extension=ext, developer=dev, pixels=b''.join(rows).hex())
elif kind == 'exr':
    assert struct.unpack('<I', data[:4])[0] == 20000630, 'magic'
    pos = 8
    while data[pos] != 0:
        name = data[pos:data.index(b'\0', pos)].decode()
        pos += len(name) + 1
        atype = data[pos:data.index(b'\0', pos)].decode()
        pos += len(atype) + 1
        size, = struct.unpack('<i', data[pos:pos + 4])
        value = data[pos + 4:pos + 4 + size]
        pos += 4 + size
        if name == 'dataWindow':
            x0, y0, x1, y1 = struct.unpack('<iiii', value)
            out.update(width=x1 - x0 + 1, height=y1 - y0 + 1)
        elif name == 'channels':
            channels, p = [], 0
            while value[p] != 0:
                cname = value[p:value.index(b'\0', p)].decode()
                p += len(cname) + 1
                ptype, = struct.unpack('<i', value[p:p + 4])
                p += 16
                channels.append(cname + ':' + str(ptype))
            out['channels'] = channels
        elif name == 'compression':
            out['compression'] = value[0]
elif kind == 'surface':
    magic, version = struct.unpack('>iB', data[:5])
    out.update(magic=magic & 0xffffffff, version=version)
    if len(data) > 5:
        a, t, f, fmt, h, stride, w = struct.unpack('>IIIIIqI', data[5:37])
        out.update(alphaState=a, tag=t, flags=f, format=fmt, height=h, stride=stride, width=w,
                   pixels=data[37:].hex())
print(json.dumps(out))
)PY";

// Runs ReaderScript in a python3 process of its own and hands back the JSON object it prints. With
// `-c` the path arrives as sys.argv[1] and the kind as sys.argv[2]. After a failure the object is
// empty, so the caller's comparisons go on with zeros and empty strings instead of stopping.
QJsonObject readWithPython(const QString& path, const char* kind)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(ReaderScript), path,
                                             QString::fromLatin1(kind)});
    // waitForFinished() is also false when python3 could not be started. The exit code means
    // something only after a normal exit, so that is asked first. An assert that fails in the
    // script ends it with a non-zero code, and its text reaches the test log through standard
    // error.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python reader failed on " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return QJsonObject();
    }
    // The script prints once, at its very end, so standard output holds one whole document or
    // nothing.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// ImageMagick's own programs (not a stand-in that happens to share a name).
QString imageMagick(const QString& tool)
{
    // The system's own copy is tried before whatever the PATH finds first; findExecutable() gives
    // an empty string when it finds nothing, which the next check passes over.
    for (const QString& candidate : {QStringLiteral("/usr/bin/") + tool, QStandardPaths::findExecutable(tool)}) {
        if (candidate.isEmpty() || !QFile::exists(candidate))
            continue;
        QProcess probe;
        // Being there under the right name is not enough: a candidate counts only if it runs and
        // its version text names ImageMagick. One that cannot start or hangs for 20 seconds gives
        // way to the next.
        probe.start(candidate, {QStringLiteral("-version")});
        if (probe.waitForFinished(20000) && probe.readAllStandardOutput().contains("ImageMagick"))
            return candidate;
    }
    // The empty string is the "not found" answer that runImageMagick() turns into a test failure.
    return QString();
}

// A missing ImageMagick fails the comparison: scripts/install-deps.sh
// installs it, and a comparison that is not made would pass unseen.
QByteArray runImageMagick(const QString& tool, const QStringList& arguments)
{
    const QString program = imageMagick(tool);
    if (program.isEmpty()) {
        ADD_FAILURE() << "ImageMagick's " << tool.toStdString()
                      << " is not installed (scripts/install-deps.sh installs it)";
        return QByteArray();
    }
    QProcess process;
    process.start(program, arguments);
    // The limit of 60 seconds keeps a stuck program from holding up the whole test run.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QByteArray();
    }
    // Callers that want pixels name an output such as "gray:-", which makes convert write the raw
    // samples to standard output, where they are picked up here.
    return process.readAllStandardOutput();
}

// Top-down rows of a surface, without padding.
QByteArray packedRows(const Surface& surface)
{
    // row(y) finds the row whatever the sign of the stride, so a bottom-up surface gives the same
    // bytes as a top-down one of the same picture. A 9 x 6 RGBA8 surface gives 6 rows of 36 bytes,
    // 216 in all.
    QByteArray bytes;
    for (std::uint32_t y = 0; y < surface.desc.height; ++y)
        bytes.append(reinterpret_cast<const char*>(surface.row(y)), surface.rowBytes());
    return bytes;
}

// 16-bit little-endian samples as PNG stores them (big-endian).
QByteArray bigEndianWords(QByteArray bytes)
{
    // Works on its own copy of the bytes, so the caller's stay as they were. The sample 0x1234,
    // held as 34 12, becomes 12 34; a single byte left over at the end would not be touched.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

} // namespace

// Gives a test the FreeImage codecs and a directory to write into. The tests share one pattern:
// save() writes a surface, an outside reader describes the file, and the description is compared
// with the surface in memory.
class IndependentReadBackTest : public ::testing::Test
{
protected:
    // The codecs must be registered before a test saves anything. A fatal failure here keeps the
    // test body from running, so no test writes to a directory that could not be made.
    void SetUp() override
    {
        ImageTests::registerFreeImage();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Nothing but the name's suffix tells the loader which format is wanted. A failed save is
    // recorded without ending the test, and the path is returned all the same; the reader that
    // opens it then reports its own failure.
    QString save(const Surface::SPtr& surface, const QString& name, SurfaceCodecOptions* options = nullptr)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(Ptv::Image::Codec::FileTextureLoader::save(surface, path, options)) << name.toStdString();
        return path;
    }

    // GoogleTest builds a new fixture for each test, so file names need to differ only within one
    // test. The directory and its files go when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// The Python reader undoes the PNG row filters itself and compares samples; ImageMagick then
// confirms size and depth. Options are checked on a separate file, because the script decodes
// pixels only when the image is not interlaced.
TEST_F(IndependentReadBackTest, PngPixelsHeadersAndMetadata)
{
    // Colour with translucent alpha, 8-bit grey, 16-bit grey and 16-bit RGB.
    auto rgba = patternSurface(9, 6, RGBA8);
    // Nine pixels of 4 bytes make 36, so this stride has no padding and only turns the row order
    // around: row 0 lies last in memory but must come first in the file.
    auto bottomUp = patternSurface(9, 6, RGBA8, -36);
    auto grey = patternSurface(5, 4, Gray8);
    auto grey16 = patternSurface(5, 4, Gray16);
    auto rgb16 = patternSurface(4, 3, RGB16);
    struct Case
    {
        const char* name;
        Surface::SPtr surface;
        // Bits per sample, not per pixel: RGBA8 is 8 here, not 32.
        int depth;
        // The PNG number for the channel layout: 0 is grey, 2 is RGB and 6 is RGBA.
        int colorType;
        // The rows as they should stand after unfiltering: top-down, unpadded, with 16-bit samples
        // high byte first.
        QByteArray pixels;
    };
    const Case cases[] = {
        {"rgba.png", rgba, 8, 6, packedRows(*rgba)},
        {"bottomup.png", bottomUp, 8, 6, packedRows(*bottomUp)},
        {"grey.png", grey, 8, 0, packedRows(*grey)},
        {"grey16.png", grey16, 16, 0, bigEndianWords(packedRows(*grey16))},
        {"rgb16.png", rgb16, 16, 2, bigEndianWords(packedRows(*rgb16))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = save(c.surface, QString::fromLatin1(c.name));
        const QJsonObject png = readWithPython(path, "png");
        EXPECT_EQ(png["width"].toInt(), int(c.surface->desc.width));
        EXPECT_EQ(png["height"].toInt(), int(c.surface->desc.height));
        EXPECT_EQ(png["depth"].toInt(), c.depth);
        EXPECT_EQ(png["colorType"].toInt(), c.colorType);
        // The pixels travel as hex digits because JSON has no way to carry raw bytes.
        EXPECT_EQ(QByteArray::fromHex(png["pixels"].toString().toLatin1()), c.pixels);
        const QByteArray identify =
            runImageMagick(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %z"), path});
        // For rgba.png this is "9 6 8". The format string ends without a line break, so the output
        // must match exactly.
        EXPECT_EQ(identify, QByteArray::number(c.surface->desc.width) + " " +
                                QByteArray::number(c.surface->desc.height) + " " + QByteArray::number(c.depth));
    }

    // Options: the XMP packet with its resolution, the pixels-per-metre
    // header, the description and interlacing.
    SurfaceCodecOptions options;
    // The size is in centimetres: 2.54 by 5.08 is one inch by two. For the 100 x 100 surface below
    // that means 100 pixels an inch across and 50 down.
    options.setValue(QStringLiteral("physical_size"), QSizeF(2.54, 2.54 * 2));
    options.setValue(QStringLiteral("Description"), QStringLiteral("a test card"));
    options.setValue(QStringLiteral("png_interlaced"), true);
    auto square = patternSurface(100, 100, RGBA8);
    const QJsonObject png = readWithPython(save(square, QStringLiteral("meta.png"), &options), "png");
    EXPECT_EQ(png["interlace"].toInt(), 1);
    // Unit 1 says that the two densities are per metre.
    EXPECT_EQ(png["unit"].toInt(), 1);
    EXPECT_EQ(png["ppmX"].toInt(), 3937);
    // 100 pixels over 0.0508 m are 1968.5 per metre, of which the whole part is expected; rounding
    // up would give 1969. Across, 100 over 0.0254 m give 3937.
    EXPECT_EQ(png["ppmY"].toInt(), 1968);
    // The script files a text under its keyword and unpacks iTXt when its compression flag is set.
    // A zTXt chunk would be listed by name only, leaving this string empty.
    const QString xmp = png["text:XML:com.adobe.xmp"].toString();
    EXPECT_TRUE(xmp.startsWith(QStringLiteral("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>")))
        << xmp.toStdString();
    EXPECT_TRUE(xmp.contains(QStringLiteral("<xmp:CreatorTool>Vessium Fablon</xmp:CreatorTool>")));
    EXPECT_TRUE(xmp.contains(QStringLiteral("<tiff:XResolution>100</tiff:XResolution>")));
    EXPECT_TRUE(xmp.contains(QStringLiteral("<tiff:YResolution>50</tiff:YResolution>")));
    EXPECT_TRUE(xmp.contains(QStringLiteral("<exif:PixelXDimension>100</exif:PixelXDimension>")));
    EXPECT_EQ(png["text:Description"].toString(), QStringLiteral("a test card"));
}

// The grey file is written both raw and run-length coded, and both must decode to the same rows.
// The script also insists that image data ends exactly where the 26-byte footer starts.
TEST_F(IndependentReadBackTest, TgaFilesOfBothWriters)
{
    // One-channel surfaces go through the greyscale writer: every byte of the
    // file is checked by the Python reader, the pixels by ImageMagick too.
    auto grey = patternSurface(131, 3, Gray8);
    // A TGA packet counts its pixels in 7 bits plus one, so 128 is the most it can hold. The 129
    // equal pixels of this row need a second packet, followed by two pixels that differ (129 and
    // 130).
    for (std::uint32_t x = 0; x < 131; ++x)
        grey->row(1)[x] = std::uint8_t(x < 129 ? 7 : x); // a run longer than 128
    for (bool rle : {false, true}) {
        SCOPED_TRACE(rle ? "rle" : "raw");
        SurfaceCodecOptions options;
        options.setValue(QStringLiteral("tga_compression"), rle ? QStringLiteral("rle") : QStringLiteral("default"));
        const QString path = save(grey, rle ? QStringLiteral("grey-rle.tga") : QStringLiteral("grey.tga"), &options);
        const QJsonObject tga = readWithPython(path, "tga");
        // Type 3 is uncompressed grey and 11 is its run-length coded form.
        EXPECT_EQ(tga["imageType"].toInt(), rle ? 11 : 3);
        EXPECT_EQ(tga["depth"].toInt(), 8);
        // The low four bits give 8 alpha bits. Bit 0x20 is clear, meaning that the rows are stored
        // from the bottom up, so the script reverses them before they are compared.
        EXPECT_EQ(tga["descriptor"].toInt(), 8);
        EXPECT_EQ(tga["colorMap"].toInt(), 0);
        EXPECT_EQ(tga["extension"].toInt(), 0);
        EXPECT_EQ(tga["width"].toInt(), 131);
        EXPECT_EQ(QByteArray::fromHex(tga["pixels"].toString().toLatin1()), packedRows(*grey));
        const QByteArray magick = runImageMagick(QStringLiteral("convert"), {path, QStringLiteral("-auto-orient"), QStringLiteral("-depth"),
                                                                             QStringLiteral("8"), QStringLiteral("gray:-")});
        EXPECT_EQ(magick, packedRows(*grey));
    }
    // Colour goes through FreeImage's own writer.
    auto rgb = patternSurface(6, 4, RGB8);
    // convert hands the samples back in R, G, B order, so the order in which TGA stores its
    // channels does not enter the comparison.
    const QString path = save(rgb, QStringLiteral("colour.tga"));
    const QByteArray magick = runImageMagick(QStringLiteral("convert"), {path, QStringLiteral("-auto-orient"), QStringLiteral("-depth"),
                                                                         QStringLiteral("8"), QStringLiteral("rgb:-")});
    EXPECT_EQ(magick, packedRows(*rgb));
}

TEST_F(IndependentReadBackTest, OtherFreeImageFormats)
{
    // Lossless formats compared pixel for pixel by ImageMagick.
    auto rgba = patternSurface(7, 5, RGBA8);
    for (const char* suffix : {"bmp", "tif", "webp"}) {
        SCOPED_TRACE(suffix);
        SurfaceCodecOptions options;
        // WebP can also be lossy, and the byte-for-byte comparison below would then fail. The
        // option is handed over for the other two suffixes as well.
        options.setValue(QStringLiteral("webp_lossless"), true);
        const QString path = save(rgba, QStringLiteral("image.") + QString::fromLatin1(suffix), &options);
        const QByteArray magick = runImageMagick(QStringLiteral("convert"), {path, QStringLiteral("-auto-orient"), QStringLiteral("-depth"),
                                                                             QStringLiteral("8"), QStringLiteral("rgba:-")});
        EXPECT_EQ(magick, packedRows(*rgba));
    }
    // JPEG: size and depth; the alpha is gone.
    const QString jpg = save(patternSurface(33, 17, RGBAFloat), QStringLiteral("image.jpg"));
    const QByteArray identify = runImageMagick(
        QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %z %[channels] %m"), jpg});
    // A file that still had alpha would report "srgba" here.
    EXPECT_EQ(identify, QByteArray("33 17 8 srgb JPEG"));

    // Radiance HDR: size and format.
    const QString hdr = save(patternSurface(12, 5, RGBAFloat), QStringLiteral("image.hdr"));
    const QByteArray hdrInfo =
        runImageMagick(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %m"), hdr});
    EXPECT_EQ(hdrInfo, QByteArray("12 5 HDR"));

    // OpenEXR: the header read by Python (ImageMagick has no reader here).
    auto floats = patternSurface(6, 3, RGBAFloat);
    // Replaces the byte pattern with ordinary finite floats. Dividing by 64 is exact in binary:
    // sample 3 is 0.046875.
    for (std::size_t i = 0; i < floats->byteSize() / 4; ++i)
        reinterpret_cast<float*>(floats->pixels)[i] = float(i) / 64.0f;
    // For this kind the script walks the header attributes up to the empty name that ends them and
    // reads no pixel data. The data window's corners are inclusive, so columns 0 to 5 make a width
    // of 6.
    const QJsonObject exr = readWithPython(save(floats, QStringLiteral("image.exr")), "exr");
    EXPECT_EQ(exr["width"].toInt(), 6);
    EXPECT_EQ(exr["height"].toInt(), 3);
    EXPECT_EQ(exr["compression"].toInt(), 4); // piz, the registered default
    const QJsonArray channels = exr["channels"].toArray();
    EXPECT_EQ(channels.size(), 4);
    // Looked up by content, not by position, since OpenEXR keeps its channels sorted by name and
    // not in R, G, B, A order.
    EXPECT_TRUE(channels.contains(QStringLiteral("R:2"))); // float, the registered default
    EXPECT_TRUE(channels.contains(QStringLiteral("A:2")));
}

// The script unpacks the header as big-endian fields and takes whatever follows as pixels, so the
// layout is checked without the codec's own reading code.
TEST_F(IndependentReadBackTest, RawSurfaceFiles)
{
    // The 2 x 2 RGBA8 example and a bottom-up padded one, header field by field.
    auto small = patternSurface(2, 2, RGBA8);
    // Three different values, so that header fields written in the wrong order would show.
    small->desc.alphaState = 0;
    small->desc.tag = 9;
    small->desc.flags = 2;
    QJsonObject raw = readWithPython(save(small, QStringLiteral("small.surface")), "surface");
    // Compared as a double because the value is above the largest int, for which toInt() would
    // answer 0.
    EXPECT_EQ(raw["magic"].toDouble(), double(0xA134568Au));
    EXPECT_EQ(raw["version"].toInt(), 1);
    EXPECT_EQ(raw["alphaState"].toInt(), 0);
    EXPECT_EQ(raw["tag"].toInt(), 9);
    EXPECT_EQ(raw["flags"].toInt(), 2);
    EXPECT_EQ(raw["format"].toInt(), int(RGBA8));
    EXPECT_EQ(raw["stride"].toInt(), 8);
    EXPECT_EQ(QByteArray::fromHex(raw["pixels"].toString().toLatin1()),
              QByteArray(reinterpret_cast<const char*>(small->pixels), 16));
    // 5 bytes of magic and version, 32 of further header (six 4-byte fields and the 8-byte stride)
    // and 16 of pixels.
    EXPECT_EQ(QFileInfo(m_dir.filePath(QStringLiteral("small.surface"))).size(), 53);

    // Two pixels of four 2-byte halves take 16 bytes, so a stride of 20 leaves 4 bytes of padding
    // in a row; the minus sign makes the surface bottom-up.
    auto padded = patternSurface(2, 3, RGBAHalf, -20);
    raw = readWithPython(save(padded, QStringLiteral("padded.surface")), "surface");
    EXPECT_EQ(raw["stride"].toInt(), -20);
    EXPECT_EQ(raw["height"].toInt(), 3);
    // The file holds the surface's memory as it lies, padding and row order included. packedRows()
    // would drop the one and turn the other, so the raw range is compared instead.
    const auto [start, length] = padded->memoryRange();
    EXPECT_EQ(QByteArray::fromHex(raw["pixels"].toString().toLatin1()),
              QByteArray(reinterpret_cast<const char*>(start), qsizetype(length)));

    // A null surface: the five bytes alone.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Null is valid input for the writer: it must report success.
    ASSERT_TRUE(Ptv::Image::Codec::writeRawSurface(&buffer, nullptr));
    QFile file(m_dir.filePath(QStringLiteral("null.surface")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(buffer.data());
    // Closing flushes the bytes to disk before the Python process opens the file by its path.
    file.close();
    raw = readWithPython(file.fileName(), "surface");
    EXPECT_EQ(raw["version"].toInt(), 1);
    // The script adds the format only when more than five bytes are there, and it cannot unpack
    // fewer than five, so a missing key means exactly five.
    EXPECT_FALSE(raw.contains(QStringLiteral("format")));
}
