/*
 * Decides which FreeImage file formats are offered for reading and writing, declares the save
 * options of seven of them, and creates codecs bound to a device. isReadable and isWritable stand
 * between FreeImage's own answers and both the format lists and the capability flags, so a change
 * to either filter reaches both. capabilities judges a device by its content first and by the
 * format name second, while the lists and suffix lookups walk FreeImage's format numbers from 0
 * upwards. formatNameForFif links those numbers to the names the options are registered under. The
 * factory owns the context; its codecs receive a weak reference.
 */
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

#include <mutex>

#include <QCoreApplication>
#include <QIODevice>

#include <FreeImage.h>

#include "image/plugins/FreeimageContext.h"
#include "image/plugins/FreeimageIO.h"
#include "image/plugins/FreeimageSurfaceCodec.h"

using Ptv::Image::Codec::FormatList;
using Ptv::Image::Codec::SurfaceCodec;
using Ptv::Image::Codec::SurfaceCodecOptions;

namespace {

// Texts are looked up while registerSaveOptions runs, so a translator installed after construction
// does not change labels already registered. The context string is part of the lookup and has to
// match the one in the translation files; without a match Qt returns the source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("FreeimageSurfaceCodecFactory", text);
}

using Choices = QList<QPair<QString, QVariant>>;

// Appends the pairs of one FreeImage format, one per extension.
void appendPairs(FormatList& list, int fif)
{
    // FreeImage keeps the extensions of a format in one comma-separated string: "jpg,jif,jpeg,jpe"
    // becomes four pairs that share one description.
    const char* extensions = FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(fif));
    const char* description = FreeImage_GetFIFDescription(FREE_IMAGE_FORMAT(fif));
    // Without an extension list there is nothing to pair, so the format adds no entry; a missing
    // description only leaves the text empty.
    if (!extensions)
        return;
    const QString text = description ? QString::fromUtf8(description) : QString();
    for (const QString& extension : QString::fromUtf8(extensions).split(QLatin1Char(',')))
        list.append({extension, text});
}

// Registers one option under its key, with the caller's default if the map has one for that key.
// Override keys that match no option have no effect, since the map is only searched by the keys
// declared here.
void addOption(SurfaceCodecOptions& options, const QString& key, const SurfaceCodecOptions::OptionDescPtr& built,
               const std::map<QString, QVariant>& overrides)
{
    const auto found = overrides.find(key);
    if (found == overrides.end()) {
        options.setOptionDesc(key, built);
        return;
    }
    // The override goes into a copy, so the description passed in stays unchanged and the label,
    // choices, range and help carry over. The value is stored as given, without a check against
    // the choices or range, so the caller has to supply one that fits the option.
    auto copy = std::make_shared<SurfaceCodecOptions::OptionDesc>(*built);
    copy->defaultValue = found->second;
    options.setOptionDesc(key, copy);
}

} // namespace

QByteArray formatNameForFif(int fif)
{
    // These names must agree with those used in registerSaveOptions, where all but TGA are written
    // out as literals. Renaming one in a single place would separate a format from its options.
    switch (fif) {
    case FIF_BMP:
        return "bmp";
    case FIF_JPEG:
        return "jpg";
    case FIF_PNG:
        return "png";
    case FIF_TARGA:
        return "tga";
    case FIF_TIFF:
        return "tif";
    case FIF_EXR:
        return "exr";
    case FIF_WEBP:
        return "webp";
    default:
        return QByteArray();
    }
}

FreeimageSurfaceCodecFactory::FreeimageSurfaceCodecFactory(const std::map<QString, QVariant>& defaultOverrides)
    : m_context(new Ptv::Image::Plugins::FreeimageContext())
{
    // The overrides are applied once, here, and the map is not kept: changing it afterwards has no
    // effect on this factory.
    registerSaveOptions(defaultOverrides);
}

FreeimageSurfaceCodecFactory::~FreeimageSurfaceCodecFactory()
{
    // Codecs created earlier hold weak references, so they do not keep the context alive once this
    // one is dropped.
    m_context.reset();
}

void FreeimageSurfaceCodecFactory::registerSaveOptions(const std::map<QString, QVariant>& overrides)
{
    const QString rleHelp = tr("Compression type:<br><b>Default</b>:<br>Save without any compression<br>"
                               "<b>RLE</b>:<br>Compress the bitmap using RLE when saving");
    // The first half of each pair is the stored value and the second its translated label.
    // Defaults and overrides therefore use "rle", not "RLE". BMP and TGA share this list and its
    // help text.
    const Choices defaultOrRle{{"default", tr("Default")}, {"rle", tr("RLE")}};

    {
        // Each format fills an options object in a scope of its own, so no key of one format ends
        // up in the table of the next.
        SurfaceCodecOptions options;
        addOption(options, "bmp_compression",
                  SurfaceCodecOptions::makeChoiceOption(tr("Compression"), "default", defaultOrRle, rleHelp),
                  overrides);
        registerOptions(WriteOptionsTable, "bmp", options);
    }
    {
        SurfaceCodecOptions options;
        addOption(options, "exr_use_float",
                  SurfaceCodecOptions::makeBoolOption(
                      tr("Use Float"), true, tr("<p>Save data as float instead of as half (not recommended)</p>")),
                  overrides);
        addOption(
            options, "exr_compression",
            SurfaceCodecOptions::makeChoiceOption(
                tr("Compression"), "piz",
                Choices{{"none", tr("None")},
                        {"zip", tr("Zip")},
                        {"piz", tr("Piz-based wavelet")},
                        {"pxr24", tr("Lossy 24-bits float")},
                        {"b44", tr("Lossy 44% float")}},
                tr("Compression type:<br><b>None</b>:<br>Save with no compression<br><b>Zip</b>:<br>Save with "
                   "zlib compression, in blocks of 16 scan lines<br><b>Piz-based wavelet</b>:<br>Save with "
                   "piz-based wavelet compression <br><b>Lossy 24-bits float</b>:<br>Save with lossy 24-bit "
                   "float compression <br><b>Lossy 44% float</b>:<br>Save with lossy 44% float compression - "
                   "goes to 22% when combined with EXR_LC")),
            overrides);
        addOption(options, "exr_lc",
                  SurfaceCodecOptions::makeBoolOption(
                      tr("1 Luminance, 2 Chroma channels"), false,
                      tr("<p>Save images with one luminance and two chroma channels rather than as RGB (lossy "
                         "compression)</p>")),
                  overrides);
        registerOptions(WriteOptionsTable, "exr", options);
    }
    {
        SurfaceCodecOptions options;
        addOption(options, "jpg_quality",
                  SurfaceCodecOptions::makeIntOption(tr("Quality"), 75, 0, 100, tr("<p>JPEG Quality [0; 100]</p>")),
                  overrides);
        addOption(options, "jpg_progressive",
                  SurfaceCodecOptions::makeBoolOption(tr("Progressive"), false,
                                                      tr("<p>Saves as a progressive JPEG file</p>")),
                  overrides);
        addOption(options, "jpg_optimize",
                  SurfaceCodecOptions::makeBoolOption(
                      tr("Optimize"), false,
                      tr("<p>On saving, compute optimal Huffman coding tables (can reduce a few percent of file "
                         "size)</p>")),
                  overrides);
        registerOptions(WriteOptionsTable, "jpg", options);
    }
    {
        SurfaceCodecOptions options;
        addOption(
            options, "png_compression",
            SurfaceCodecOptions::makeChoiceOption(
                tr("Compression"), "default",
                Choices{{"default", tr("Default")},
                        {"best_speed", tr("Best Speed")},
                        {"best_compression", tr("Best Compression")},
                        {"none", tr("None")}},
                tr("Compression type:<br><b>Default</b>:<br>Save using ZLib level 6 compression (default "
                   "recommended value)<br><b>Best Speed</b>:<br>Save using ZLib level 1 compression (default value "
                   "is 6)<br><b>Best Compression</b>:<br>Save using ZLib level 9 compression (default value is "
                   "6)<br><b>None</b>:<br>Save without ZLib compression")),
            overrides);
        addOption(options, "png_interlaced",
                  SurfaceCodecOptions::makeBoolOption(tr("Interlaced"), false,
                                                      tr("<p>Save using Adam7 interlacing</p>")),
                  overrides);
        registerOptions(WriteOptionsTable, "png", options);
    }
    {
        SurfaceCodecOptions options;
        addOption(
            options, "tif_compression",
            SurfaceCodecOptions::makeChoiceOption(
                tr("Compression"), "lzw",
                Choices{{"none", tr("None")},
                        {"packbits", tr("Packbits")},
                        {"deflate", tr("Deflate")},
                        {"ostrel-deflate", tr("Ostrel Deflate")},
                        {"lzw", tr("LZW")},
                        {"jpeg", tr("JPEG")}},
                tr("Compression type:<br><b>None</b>:<br>Save without any compression<br><b>Packbits</b>:<br>Save "
                   "using PACKBITS compression<br><b>Deflate</b>:<br>Save using DEFLATE compression (also known as "
                   "ZLIB compression)<br><b>Ostrel Deflate</b>:<br>Save using OSTREL DEFLATE "
                   "compression<br><b>LZW</b>:<br>Save using LZW compression<br><b>JPEG</b>:<br>Save using JPEG "
                   "compression (8-bit grayscale and 24-bit only. Default to LZW for other bitdepths)<br>")),
            overrides);
        registerOptions(WriteOptionsTable, "tif", options);
    }
    {
        SurfaceCodecOptions options;
        addOption(options, "tga_compression",
                  SurfaceCodecOptions::makeChoiceOption(tr("Compression"), "default", defaultOrRle, rleHelp),
                  overrides);
        // The name comes from the same function the suffix lookups use, which gives "tga" for this
        // format.
        registerOptions(WriteOptionsTable, formatNameForFif(FIF_TARGA), options);
    }
    {
        SurfaceCodecOptions options;
        addOption(options, "webp_quality",
                  SurfaceCodecOptions::makeIntOption(
                      tr("Quality"), 75, 0, 100,
                      tr("<p>Save with quality X:1, where X is between 0 (smallest file) and 100 (biggest "
                         "file).</p>")),
                  overrides);
        addOption(options, "webp_lossless",
                  SurfaceCodecOptions::makeBoolOption(tr("Lossless"), false, tr("<p>Save in lossless mode</p>")),
                  overrides);
        registerOptions(WriteOptionsTable, "webp", options);
    }
}

// The sign test comes first so that FIF_UNKNOWN, which is -1, is refused without asking FreeImage
// about it.
bool FreeimageSurfaceCodecFactory::isReadable(int fif)
{
    // FreeImage's XPM reader overflows a stack buffer on a long colour name
    // (and leaks on other damaged files), the JPEG XR library it reads
    // through aborts the process on damaged metadata, and its PICT reader
    // allocates each pixel map by the bounds it declares and writes outside
    // the bitmap when the map's row bytes disagree with them: none of these
    // formats is read, nor offered as readable.
    return fif >= 0 && fif != FIF_XPM && fif != FIF_JXR && fif != FIF_PICT
           && FreeImage_FIFSupportsReading(FREE_IMAGE_FORMAT(fif));
}

bool FreeimageSurfaceCodecFactory::isWritable(int fif)
{
    // The listed formats are refused whatever FreeImage says about them. FIF_UNKNOWN takes the
    // default branch, where the sign test turns it down.
    switch (fif) {
    case FIF_ICO:
    case FIF_JNG:
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
    case FIF_XBM:
    case FIF_XPM:
    case FIF_GIF:
    case FIF_J2K:
    case FIF_JP2:
    case FIF_PFM:
    case FIF_JXR:
        return false;
    default:
        return fif >= 0 && FreeImage_FIFSupportsWriting(FREE_IMAGE_FORMAT(fif));
    }
}

int FreeimageSurfaceCodecFactory::formatOfExtension(const QByteArray& extension)
{
    static std::mutex turns;
    // The lock is held until the return value has been computed, so it covers the whole FreeImage
    // call. It only protects against other calls made through this method.
    const std::lock_guard<std::mutex> lock(turns);
    // FreeImage expects a file name, so "png" is passed as "file.png". The temporary array lives
    // until the end of the full expression, which keeps the pointer valid during the call.
    return FreeImage_GetFIFFromFilename(QByteArray("file." + extension).constData());
}

int FreeimageSurfaceCodecFactory::capabilities(QIODevice* device, const QByteArray& format)
{
    int fif = FIF_UNKNOWN;
    // A null, closed or write-only device cannot be probed, so the format name alone decides for
    // it.
    if (device && device->isOpen() && device->isReadable()) {
        FreeImageIO io = Ptv::Image::Plugins::makeFreeImageIO();
        fif = FreeImage_GetFileTypeFromHandle(&io, device, 0);
    }
    // Content can stay unrecognised because some formats carry no signature to test. With no name
    // to fall back on, the answer is no capabilities.
    if (fif == FIF_UNKNOWN) {
        if (format.isEmpty())
            return 0;
        fif = formatOfExtension(format);
        if (fif == FIF_UNKNOWN)
            return 0;
    }
    // The flags describe the format found, not the one named: GIF data passed with the name "png"
    // yields CanRead without CanWrite, because isWritable refuses GIF.
    int result = 0;
    if (isReadable(fif))
        result |= CanRead;
    if (isWritable(fif))
        result |= CanWrite;
    return result;
}

SurfaceCodec::SPtr FreeimageSurfaceCodecFactory::create(QIODevice* device, const QByteArray& format)
{
    // Neither the device nor the format is checked here, and a codec is returned in every case;
    // capabilities is where a caller learns whether it can be of use.
    return SurfaceCodec::SPtr(
        new Ptv::Image::Plugins::FreeimageSurfaceCodec(m_context.toWeakRef(), device, format));
}

FormatList FreeimageSurfaceCodecFactory::readableFormats()
{
    FormatList list;
    const int count = FreeImage_GetFIFCount();
    for (int fif = 0; fif < count; ++fif) {
        if (isReadable(fif))
            appendPairs(list, fif);
    }
    return list;
}

FormatList FreeimageSurfaceCodecFactory::writableFormats()
{
    FormatList list;
    const int count = FreeImage_GetFIFCount();
    for (int fif = 0; fif < count; ++fif) {
        if (isWritable(fif))
            appendPairs(list, fif);
    }
    return list;
}

QByteArray FreeimageSurfaceCodecFactory::formatForSuffix(const QByteArray& suffix)
{
    const int count = FreeImage_GetFIFCount();
    for (int fif = 0; fif < count; ++fif) {
        const char* extensions = FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(fif));
        if (!extensions)
            continue;
        // Splitting the list here avoids the FreeImage lookup that formatOfExtension has to
        // serialise, so no lock is taken. The comparison is exact, including case.
        for (const QByteArray& extension : QByteArray(extensions).split(',')) {
            // The first format listing the suffix settles the result: "jpeg" gives "jpg", while
            // "gif" is found but gives an empty name, as GIF has none in formatNameForFif.
            if (extension == suffix)
                return formatNameForFif(fif);
        }
    }
    return QByteArray();
}

FormatList FreeimageSurfaceCodecFactory::suffixesForFormat(const QByteArray& format)
{
    FormatList list;
    const int count = FreeImage_GetFIFCount();
    for (int fif = 0; fif < count; ++fif) {
        // Goes from the name back to the extensions: "jpg" selects FIF_JPEG and returns all of its
        // extensions, not just the one equal to the name.
        if (formatNameForFif(fif) == format)
            appendPairs(list, fif);
    }
    return list;
}
