// Fuzz target of the image and font readers: the first input byte picks the
// reader, the rest is the file. The raw surface reader and the FreeImage
// codec read from memory; the file texture loader reads a temporary file
// under a suffix the second byte picks (or, for every input, the one
// KESTRUNE_IMAGE_FUZZ_SUFFIX names, to fuzz one format's road); the font database finds the bytes as
// an installed font and as a font added from memory, and measures a text in
// every face it gives. A hostile file must be refused: nothing may crash,
// hang or read outside its bytes, and what a reader accepts must be a
// surface whose rows lie inside its pixel block.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <stb/stb_truetype.h>

#include "image/codec/FileTextureLoader.h"
#include "image/codec/RawSurfaceCodec.h"
#include "image/codec/RawSurfaceFile.h"
#include "image/codec/SurfaceCodecManager.h"
#include "image/codec/SurfaceCodecOptions.h"
#include "image/font/FontDatabase.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

namespace {

using Ptv::Image::Codec::SurfaceCodecOptions;
using Ptv::Surfaces::Surface;

// Made once and left to the end of the process, like the other fuzz
// targets' state: Qt's own globals are gone by the time static objects
// would be destroyed.
QCoreApplication* imageFuzzApplication = nullptr;
QSharedPointer<FreeimageSurfaceCodecFactory>* imageFuzzFactory = nullptr;
std::string imageFuzzFolder;

enum ImageFuzzReader : std::uint8_t
{
    RawSurfaceReader,
    FreeImageReader,
    FileLoaderReader,
    FontReader,
    ReaderCount
};

// The suffixes a loaded file gets: the raw surface, formats FreeImage
// recognises by content and formats it only knows by name; one for each
// of FreeImage's formats. New ones go at the end: the second byte of the
// kept seeds picks from this list.
const char* const imageFuzzSuffixes[] = {"surface", "png", "tga", "bmp",  "jpg", "tif", "exr", "gif", "psd",
                                         "hdr",     "pfm", "ico", "dds",  "webp", "pcx", "xbm", "sgi", "ras",
                                         "koa",     "cut", "iff", "pbm",  "pgm", "ppm", "j2k", "jp2", "pct",
                                         "pcd",     "mng", "jng", "wbmp", "xpm", "jxr", "g3",  "nef"};

// A suffix given in KESTRUNE_IMAGE_FUZZ_SUFFIX sends every input to the
// file loader under that suffix (the first two bytes are skipped as
// always), so that one format can be fuzzed for a long time.
const char* imageFuzzFixedSuffix = nullptr;

void imageFuzzDropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

void imageFuzzFail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Touches the first and last byte of every row: the sanitizer reports a row
// that lies outside the pixel block.
void imageFuzzCheckSurface(const std::shared_ptr<Surface>& surface)
{
    if (!surface)
        return;
    const auto& desc = surface->desc;
    if (!surface->pixels || desc.width == 0 || desc.height == 0)
        imageFuzzFail("a reader accepted a surface without pixels");
    const std::size_t rowBytes = std::size_t(desc.width) * Ptv::Surfaces::bytesPerPixel(desc.format);
    if (rowBytes == 0)
        imageFuzzFail("a reader accepted a surface of an unknown format");
    volatile std::uint8_t sum = 0;
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        const std::uint8_t* row = surface->row(y);
        sum = std::uint8_t(sum + row[0] + row[rowBytes - 1]);
    }
    (void)sum;
}

void imageFuzzRawSurface(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Ptv::Image::Codec::isRawSurface(&buffer);
    std::shared_ptr<Surface> surface;
    if (Ptv::Image::Codec::readRawSurface(&buffer, surface))
        imageFuzzCheckSurface(surface);

    QBuffer closed(&copy);
    Ptv::Image::Codec::RawSurfaceCodec codec(&closed);
    std::shared_ptr<Surface> again;
    if (codec.read(again, nullptr))
        imageFuzzCheckSurface(again);
}

void imageFuzzFreeImage(const QByteArray& bytes, const QByteArray& format)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    if (!((*imageFuzzFactory)->capabilities(&buffer, format) & FreeimageSurfaceCodecFactory::CanRead))
        return;
    buffer.seek(0);
    const auto codec = (*imageFuzzFactory)->create(&buffer, format);
    std::shared_ptr<Surface> surface;
    SurfaceCodecOptions metadata;
    if (codec->read(surface, &metadata))
        imageFuzzCheckSurface(surface);
}

QString imageFuzzWrite(const QString& name, const QByteArray& bytes)
{
    const QString path = QString::fromStdString(imageFuzzFolder) + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        imageFuzzFail("the fuzz input cannot be written to a temporary file");
    if (file.write(bytes) != bytes.size() || !file.flush())
        imageFuzzFail("the fuzz input cannot be written to a temporary file");
    return path;
}

void imageFuzzFileLoader(const QByteArray& bytes, std::uint8_t pick)
{
    const char* suffix = imageFuzzFixedSuffix ? imageFuzzFixedSuffix : imageFuzzSuffixes[pick % std::size(imageFuzzSuffixes)];
    const QString path = imageFuzzWrite(QStringLiteral("input.") + QString::fromLatin1(suffix), bytes);
    Ptv::Image::Codec::FileTextureLoader::canLoad(path);
    SurfaceCodecOptions metadata;
    imageFuzzCheckSurface(Ptv::Image::Codec::FileTextureLoader::load(path, &metadata));
    QFile::remove(path);
}

void imageFuzzMeasure(const stbtt_fontinfo* face)
{
    if (!face)
        return;
    QString family, style;
    Ptv::Font::readFamilyAndStyle(face, family, style);
    Ptv::Font::readNameRecords(face);
    static const std::uint32_t text[] = {'W', 'a', 'v', 0xE9, 10, 'A', 'V', 0x1F600, 10, 10, 0xFFFF, 0x10FFFF};
    for (unsigned count : {0u, 1u, unsigned(std::size(text))}) {
        float x = 0, y = 0, width = 0, height = 0;
        Ptv::Font::measureText(face, 24.0f, 1, text, count, x, y, width, height);
    }
}

void imageFuzzFont(const QByteArray& bytes)
{
    // The search reads the per-user fonts folder under the fuzzer's home.
    const QString fonts = QString::fromStdString(imageFuzzFolder) + QStringLiteral("/AppData/Local/Microsoft/Windows/Fonts");
    const QString path = fonts + QStringLiteral("/input.ttf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
            || !file.flush())
            imageFuzzFail("the fuzz input cannot be written to the fonts folder");
    }
    {
        Ptv::Font::FontDatabase database;
        for (const QString& family : database.families()) {
            for (const QString& style : database.styles(family))
                imageFuzzMeasure(database.findFont(family, style));
        }
    }
    QFile::remove(path);

    Ptv::Font::FontDatabase database;
    imageFuzzMeasure(database.addFontFromData(QStringLiteral("Fuzz"), bytes));
}

} // namespace

// FreeImage's XPM reader leaks a few bytes on some damaged files; leaks of
// blocks FreeImage allocated itself are not reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfreeimage.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A home of its own: the font search finds the input and nothing else.
    char folder[] = "/tmp/fuzz_image_codecs.XXXXXX";
    if (!mkdtemp(folder))
        imageFuzzFail("no temporary folder");
    imageFuzzFolder = folder;
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(imageFuzzFolder, error);
    });
    setenv("HOME", folder, 1);
    setenv("XDG_DATA_HOME", (imageFuzzFolder + "/share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (imageFuzzFolder + "/share").c_str(), 1);
    QDir().mkpath(QString::fromStdString(imageFuzzFolder) + QStringLiteral("/AppData/Local/Microsoft/Windows/Fonts"));

    if (const char* suffix = std::getenv("KESTRUNE_IMAGE_FUZZ_SUFFIX"); suffix && *suffix)
        imageFuzzFixedSuffix = suffix;
    qInstallMessageHandler(imageFuzzDropMessages);
    imageFuzzApplication = new QCoreApplication(*argc, *argv);
    imageFuzzFactory = new QSharedPointer<FreeimageSurfaceCodecFactory>(
        QSharedPointer<FreeimageSurfaceCodecFactory>::create(std::map<QString, QVariant>()));
    Ptv::Image::Codec::SurfaceCodecManager::instance().registerFactory(*imageFuzzFactory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto reader = imageFuzzFixedSuffix ? FileLoaderReader : ImageFuzzReader(data[0] % ReaderCount);
    const std::uint8_t pick = data[1];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    switch (reader) {
    case RawSurfaceReader:
        imageFuzzRawSurface(bytes);
        break;
    case FreeImageReader:
        imageFuzzFreeImage(bytes, imageFuzzSuffixes[pick % std::size(imageFuzzSuffixes)]);
        break;
    case FileLoaderReader:
        imageFuzzFileLoader(bytes, pick);
        break;
    case FontReader:
        imageFuzzFont(bytes);
        break;
    case ReaderCount:
        break;
    }
    return 0;
}
