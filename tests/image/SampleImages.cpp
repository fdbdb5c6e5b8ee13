/*
 * Builds small image files of many kinds in memory, to be fed to readers. Some are encoded by
 * FreeImage from pseudo-random pixels, and the others are put together field by field, in the byte
 * order of their kind. The pixels come from noise(), which is repeatable, so the same call gives
 * the same fill each time. Many headers hold offsets and lengths worked out by hand, so a field
 * added to one has to be matched in the sums beside it. sampleOfEveryKind() gathers the ordinary
 * kinds in a list, and the camera raw builders stand apart from it.
 */
#include "SampleImages.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include <FreeImage.h>

namespace ImageTests {

namespace {

} // namespace

// The same seed gives the same bytes, and a shorter request is the start of a longer one, so
// images filled from one seed share their first bytes.
QByteArray noise(qsizetype size, std::uint32_t seed)
{
    QByteArray bytes(size, '\0');
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = char(seed >> 24);
    }
    return bytes;
}

QByteArray writtenByFreeImage(int fif, int type, int bpp, int flags, int width, int height)
{
    return ImageTests::encodeWithFreeImage(fif, type, width, height, bpp, [type, height](void* bits, int pitch) {
        const QByteArray fill = noise(qsizetype(pitch) * height);
        std::memcpy(bits, fill.constData(), std::size_t(fill.size()));
        // Random bits read as floats could be infinite or not numbers, so each sample is set again
        // from one byte, into 0 to 1: 51 gives 0.2.
        if (type == FIT_RGBF || type == FIT_FLOAT) {
            auto* samples = static_cast<float*>(bits);
            for (int i = 0; i < pitch * height / 4; ++i)
                samples[i] = float(std::uint8_t(fill[i])) / 255.0f;
        }
    }, flags);
}

namespace {

QByteArray written(int fif, int type, int bpp, int flags = 0, int width = SampleWidth, int height = SampleHeight)
{
    return writtenByFreeImage(fif, type, bpp, flags, width, height);
}

// A run-length encoded 8-bit BMP of grey levels: each row runs of two
// pixels, then its end.
QByteArray bmpRle8()
{
    QByteArray palette;
    // Four bytes an entry, blue, green, red and zero, so that an index is its own grey level. One
    // operand has to be a QByteArray: two chars would be added as numbers, not joined.
    for (int i = 0; i < 256; ++i)
        palette += char(i) + QByteArray(1, char(i)) + char(i) + '\0';
    QByteArray pixels;
    const QByteArray levels = noise(SampleWidth / 2 * SampleHeight);
    for (int y = 0; y < SampleHeight; ++y) {
        // A run is its length and a level: 02 7F paints two pixels of level 7F. SampleWidth has to
        // be even for the runs to fill a row.
        for (int x = 0; x < SampleWidth / 2; ++x)
            pixels += char(2) + QByteArray(1, levels[y * SampleWidth / 2 + x]);
        // Each row ends, the last one with the bitmap.
        pixels += QByteArray::fromHex(y + 1 < SampleHeight ? "0000" : "0001");
    }
    // The pixels start behind the file header, the info header and 256 palette entries of four
    // bytes: 14 + 40 + 1024 = 1078.
    const std::uint32_t offset = 14 + 40 + 1024;
    return QByteArray("BM") + le32(offset + std::uint32_t(pixels.size())) + le32(0) + le32(offset) + le32(40)
           + le32(SampleWidth) + le32(SampleHeight) + le16(1) + le16(8) + le32(1) + le32(std::uint32_t(pixels.size()))
           + le32(2835) + le32(2835) + le32(256) + le32(0) + palette + pixels;
}

// An uncompressed 32-bit DirectDraw surface.
QByteArray dds()
{
    QByteArray header = QByteArray("DDS ") + le32(124) + le32(0x100F) + le32(SampleHeight) + le32(SampleWidth) + le32(SampleWidth * 4)
                        + le32(0) + le32(0) + QByteArray(44, '\0');
    header += le32(32) + le32(0x41) + le32(0) + le32(32) + le32(0x00FF0000) + le32(0x0000FF00) + le32(0x000000FF)
              + le32(0xFF000000);
    header += le32(0x1000) + QByteArray(16, '\0');
    return header + noise(SampleWidth * SampleHeight * 4);
}

// A TIFF whose directory comes first and whose pixels follow in one strip.
QByteArray tiffDirectoryFirst()
{
    // Has to match the number of entries added below, since the offsets are counted from it: the
    // bit depths lie at 8 + 2 + 108 + 4 = 122 and the pixels at 128.
    const std::uint32_t entries = 9;
    const std::uint32_t bitsAt = 8 + 2 + entries * 12 + 4;
    const std::uint32_t pixelsAt = bitsAt + 6;
    const std::uint32_t pixelBytes = SampleWidth * SampleHeight * 3;
    auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        QByteArray field = le16(tag) + le16(type) + le32(count);
        // A single 16-bit value sits in the field itself; three of them take six bytes and do not
        // fit, so tag 258 gets the offset bitsAt instead.
        return field + (type == 3 && count == 1 ? le16(std::uint16_t(value)) + le16(0) : le32(value));
    };
    QByteArray bytes = QByteArray("II") + le16(42) + le32(8) + le16(entries);
    bytes += entry(256, 3, 1, SampleWidth) + entry(257, 3, 1, SampleHeight) + entry(258, 3, 3, bitsAt) + entry(259, 3, 1, 1)
             + entry(262, 3, 1, 2) + entry(273, 4, 1, pixelsAt) + entry(277, 3, 1, 3) + entry(278, 3, 1, SampleHeight)
             + entry(279, 4, 1, pixelBytes);
    bytes += le32(0) + le16(8) + le16(8) + le16(8);
    return bytes + noise(pixelBytes);
}

// An uncompressed SGI image of three channels.
QByteArray sgi()
{
    QByteArray header = be16(474) + QByteArray::fromHex("0001") + be16(3) + be16(SampleWidth) + be16(SampleHeight) + be16(3)
                        + be32(0) + be32(255);
    header += QByteArray(512 - header.size(), '\0');
    return header + noise(SampleWidth * SampleHeight * 3);
}

// A standard 24-bit Sun raster image.
QByteArray sunRaster()
{
    // Eight big-endian words, then the pixels. Rows of this format are padded to an even number of
    // bytes, so the length given is right for an even SampleWidth.
    return be32(0x59A66A95) + be32(SampleWidth) + be32(SampleHeight) + be32(24) + be32(SampleWidth * SampleHeight * 3) + be32(1) + be32(0)
           + be32(0) + noise(SampleWidth * SampleHeight * 3);
}

} // namespace

QByteArray pcxImage()
{
    QByteArray header = QByteArray::fromHex("0A050108") + le16(0) + le16(0) + le16(SampleWidth - 1) + le16(SampleHeight - 1)
                        + le16(72) + le16(72) + QByteArray(48, '\0') + QByteArray(1, '\0') + QByteArray(1, '\3')
                        + le16(SampleWidth) + le16(1) + le16(0) + le16(0);
    header += QByteArray(128 - header.size(), '\0');
    QByteArray body;
    for (const char c : noise(SampleWidth * SampleHeight * 3)) {
        // A byte with both top bits set would be taken for a run length, so it is sent as a run of
        // one: D5 becomes C1 D5, while 3F goes as it is.
        if (std::uint8_t(c) >= 0xC0)
            body += char(0xC1);
        body += c;
    }
    return header + body;
}

namespace {

// An X bitmap: text of hexadecimal bytes.
QByteArray xbm()
{
    QByteArray text = QByteArray("#define cut_width ") + QByteArray::number(SampleWidth) + "\n#define cut_height "
                      + QByteArray::number(SampleHeight) + "\nstatic unsigned char cut_bits[] = {\n";
    // Eight pixels share a byte, so SampleWidth has to be a multiple of 8.
    const QByteArray bits = noise(SampleWidth / 8 * SampleHeight);
    for (int i = 0; i < bits.size(); ++i)
        text += "0x" + QByteArray::number(std::uint8_t(bits[i]), 16).rightJustified(2, '0') + (i + 1 < bits.size() ? ", " : "};\n");
    return text;
}

// A Koala Painter picture: load address, bitmap, two colour tables and the
// background colour.
QByteArray koala()
{
    return QByteArray::fromHex("0060") + noise(10001);
}

// A Dr. Halo CUT image: each row a byte count and literal runs.
QByteArray halo()
{
    QByteArray bytes = le16(SampleWidth) + le16(SampleHeight) + le16(0);
    const QByteArray pixels = noise(SampleWidth * SampleHeight);
    for (int y = 0; y < SampleHeight; ++y) {
        QByteArray row;
        // With a SampleWidth that is not a multiple of 32, the last run of a row would take pixels
        // of the next. A width of 64 makes a row of 2 x 33 + 1 = 67 bytes, its closing zero
        // included.
        for (int x = 0; x < SampleWidth; x += 32)
            row += char(32) + pixels.mid(y * SampleWidth + x, 32);
        row += char(0);
        bytes += le16(std::uint16_t(row.size())) + row;
    }
    return bytes;
}

// An uncompressed 8-plane ILBM picture with its colour map.
QByteArray ilbm()
{
    const QByteArray header = be16(SampleWidth) + be16(SampleHeight) + be16(0) + be16(0) + QByteArray::fromHex("08000000")
                              + be16(0) + QByteArray::fromHex("0101") + be16(SampleWidth) + be16(SampleHeight);
    // Each row holds eight planes of SampleWidth / 8 bytes. ILBM pads a plane's row to 16 bits, so
    // SampleWidth has to be a multiple of 16.
    const QByteArray body = noise(SampleWidth / 8 * 8 * SampleHeight);
    const QByteArray form = QByteArray("ILBM") + "BMHD" + be32(std::uint32_t(header.size())) + header + "CMAP"
                            + be32(768) + noise(768, 3) + "BODY" + be32(std::uint32_t(body.size())) + body;
    return QByteArray("FORM") + be32(std::uint32_t(form.size())) + form;
}

// A Kodak Photo CD image: its base resolution of 768 x 512 pixels, two
// rows of luma and one of chroma at a time, at 0x30000.
QByteArray photoCd()
{
    // Two rows of 768 luma bytes and 768 bytes of chroma make 2304, and 256 such groups make
    // 589824.
    return QByteArray(0x30000, '\0') + noise(768 * 512 * 3 / 2);
}

QByteArray mngChunk(const char* name, const QByteArray& data)
{
    return ImageTests::pngChunk(name, data);
}

// A MNG stream of one frame: its header, the chunks of a PNG image, its
// end.
QByteArray mng()
{
    const QByteArray png = written(FIF_PNG, FIT_BITMAP, 24);
    const QByteArray header = ImageTests::be32(SampleWidth) + ImageTests::be32(SampleHeight) + ImageTests::be32(1)
                              + ImageTests::be32(1) + ImageTests::be32(1) + ImageTests::be32(0) + ImageTests::be32(1);
    // A PNG's first eight bytes are its signature; a MNG stream has its own and takes only the
    // chunks.
    return QByteArray::fromHex("8A4D4E470D0A1A0A") + mngChunk("MHDR", header) + png.mid(8) + mngChunk("MEND", {});
}

} // namespace

QByteArray sunRasterByteEncoded(int width, int height)
{
    QByteArray data;
    const QByteArray levels = noise(qsizetype(width) * height);
    qsizetype left = qsizetype(width) * height;
    // Runs take no notice of row ends, so a reader has to carry one over to the next row. Each
    // pass uses up at least one pixel, which keeps i within levels.
    for (qsizetype i = 0; left > 0; ++i) {
        // A byte of 53 gives 2 + 53 % 16 = 7 pixels, stored below as 80 06 and the level: the
        // count is one less than the run.
        const qsizetype run = std::min<qsizetype>(left, 2 + std::uint8_t(levels[i]) % 16);
        const char level = levels[(i * 7) % levels.size()];
        // 80 is the escape byte, and 80 00 stands for one pixel of that level, so the planned run
        // shrinks to a single pixel.
        if (std::uint8_t(level) == 0x80) {
            data += QByteArray::fromHex("8000");
            left -= 1;
        } else {
            data += char(0x80) + QByteArray(1, char(run - 1)) + level;
            left -= run;
        }
    }
    return be32(0x59A66A95) + be32(std::uint32_t(width)) + be32(std::uint32_t(height)) + be32(8)
           + be32(std::uint32_t(data.size())) + be32(2) + be32(0) + be32(0) + data;
}

// Every file is built anew on each call. The depth follows what the kind holds: one bit for pbm
// and wbmp, eight for pgm and gif, floats for hdr, exr and pfm. Some kinds come twice, in
// different layouts or codings, so that a reader meets both.
std::vector<SampleImage> sampleOfEveryKind()
{
    return {
        {FIF_BMP, {"bmp", written(FIF_BMP, FIT_BITMAP, 24), "bmp"}},
        {FIF_BMP, {"bmp rle", bmpRle8(), "bmp"}},
        {FIF_ICO, {"ico", written(FIF_ICO, FIT_BITMAP, 32, 0, 48, 48), "ico"}},
        {FIF_JPEG, {"jpeg", written(FIF_JPEG, FIT_BITMAP, 24, 100), "jpg"}},
        {FIF_JNG, {"jng", written(FIF_JNG, FIT_BITMAP, 24), "jng"}},
        {FIF_PBM, {"pbm", written(FIF_PBM, FIT_BITMAP, 1), "pbm"}},
        {FIF_PBMRAW, {"pbm raw", written(FIF_PBMRAW, FIT_BITMAP, 1), "pbm"}},
        {FIF_PGM, {"pgm", written(FIF_PGM, FIT_BITMAP, 8), "pgm"}},
        {FIF_PGMRAW, {"pgm raw", written(FIF_PGMRAW, FIT_BITMAP, 8), "pgm"}},
        {FIF_PPM, {"ppm", written(FIF_PPM, FIT_BITMAP, 24), "ppm"}},
        {FIF_PPMRAW, {"ppm raw", written(FIF_PPMRAW, FIT_BITMAP, 24), "ppm"}},
        {FIF_PNG, {"png", written(FIF_PNG, FIT_BITMAP, 24), "png"}},
        {FIF_TARGA, {"tga", written(FIF_TARGA, FIT_BITMAP, 24), "tga"}},
        {FIF_TARGA, {"tga rle", written(FIF_TARGA, FIT_BITMAP, 24, TARGA_SAVE_RLE), "tga"}},
        {FIF_TIFF, {"tiff", written(FIF_TIFF, FIT_BITMAP, 24), "tif"}},
        {FIF_TIFF, {"tiff, directory first", tiffDirectoryFirst(), "tif"}},
        {FIF_WBMP, {"wbmp", written(FIF_WBMP, FIT_BITMAP, 1), "wbmp"}},
        {FIF_PSD, {"psd", written(FIF_PSD, FIT_BITMAP, 24), "psd"}},
        {FIF_GIF, {"gif", written(FIF_GIF, FIT_BITMAP, 8), "gif"}},
        {FIF_HDR, {"hdr", written(FIF_HDR, FIT_RGBF, 96), "hdr"}},
        {FIF_EXR, {"exr", written(FIF_EXR, FIT_RGBF, 96), "exr"}},
        {FIF_J2K, {"j2k", written(FIF_J2K, FIT_BITMAP, 24), "j2k"}},
        {FIF_JP2, {"jp2", written(FIF_JP2, FIT_BITMAP, 24), "jp2"}},
        {FIF_PFM, {"pfm", written(FIF_PFM, FIT_FLOAT, 32), "pfm"}},
        {FIF_WEBP, {"webp", written(FIF_WEBP, FIT_BITMAP, 24, WEBP_LOSSLESS), "webp"}},
        {FIF_DDS, {"dds", dds(), "dds"}},
        {FIF_SGI, {"sgi", sgi(), "sgi"}},
        {FIF_RAS, {"sun raster", sunRaster(), "ras"}},
        {FIF_RAS, {"sun raster, byte-encoded", sunRasterByteEncoded(SampleWidth, SampleHeight), "ras"}},
        {FIF_PCX, {"pcx", pcxImage(), "pcx"}},
        {FIF_XBM, {"xbm", xbm(), "xbm"}},
        {FIF_KOALA, {"koala", koala(), "koa"}},
        {FIF_CUT, {"cut", halo(), "cut"}},
        {FIF_IFF, {"ilbm", ilbm(), "iff"}},
        {FIF_PCD, {"photo cd", photoCd(), "pcd"}},
        {FIF_MNG, {"mng", mng(), "mng"}},
    };
}

QByteArray panasonicRaw(std::uint16_t sensorWidth, std::uint16_t sensorHeight, std::uint16_t width,
                        std::uint16_t height, qsizetype dataBytes, const QByteArray& thumbnail)
{
    // The offsets are fixed: make at 300, model at 320, sensor data at 512, and the padding below
    // has to agree with them. With 17 entries the directory ends at 8 + 2 + 204 + 4 = 218, which
    // leaves room before 300.
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t>> entries = {
        {0x01, 7, 4, 0x30333130},   {0x02, 3, 1, sensorWidth}, {0x03, 3, 1, sensorHeight}, {0x04, 3, 1, 0},
        {0x05, 3, 1, 0},            {0x06, 3, 1, height},      {0x07, 3, 1, width},        {0x09, 3, 1, 1},
        {0x0A, 3, 1, 12},           {0x17, 3, 1, 100},         {0x10F, 2, 10, 300},        {0x110, 2, 6, 320},
        {0x111, 4, 1, 512},         {0x116, 4, 1, sensorHeight}, {0x117, 4, 1, std::uint32_t(dataBytes)},      {0x118, 4, 1, 512}};
    if (!thumbnail.isEmpty()) {
        // The JPEG preview of Panasonic's directory: undefined bytes.
        entries.emplace_back(0x2E, 7, std::uint32_t(thumbnail.size()), std::uint32_t(512 + dataBytes));
    }
    // The preview's tag was added last but belongs between 0x17 and 0x10F, as TIFF directories go
    // in rising order of tag, the first thing the tuples compare.
    std::sort(entries.begin(), entries.end());
    QByteArray bytes = QByteArray("IIU") + '\0' + le32(8) + le16(std::uint16_t(entries.size()));
    for (const auto& [tag, type, count, value] : entries)
        bytes += le16(tag) + le16(type) + le32(count) + (type == 3 ? le16(std::uint16_t(value)) + le16(0) : le32(value));
    bytes += le32(0);
    bytes += QByteArray(300 - bytes.size(), '\0') + QByteArray("Panasonic\0", 10);
    bytes += QByteArray(320 - bytes.size(), '\0') + QByteArray("DMC-G\0", 6);
    return bytes + QByteArray(512 - bytes.size(), '\0') + QByteArray(dataBytes, '\x5A') + thumbnail;
}

QByteArray lossyDng(std::uint32_t width, std::uint32_t height, std::uint32_t tileSide,
                    const std::vector<QByteArray>& tiles, bool oneStream)
{
    struct Entry
    {
        std::uint16_t tag, type;
        std::uint32_t count;
        QByteArray values; // inline when at most 4 bytes
    };
    const std::uint32_t count = std::uint32_t(tiles.size());
    // Tags 324 and 325 start empty: where the tiles lie depends on the room that all outside
    // values take, so that room is measured first and the two tables are filled in afterwards.
    std::vector<Entry> entries = {{254, 4, 1, le32(0)},
                                  {256, 4, 1, le32(width)},
                                  {257, 4, 1, le32(height)},
                                  {258, 3, 3, le16(8) + le16(8) + le16(8)},
                                  {259, 3, 1, le16(34892) + le16(0)},
                                  {262, 3, 1, le16(34892) + le16(0)},
                                  {271, 2, 6, QByteArray("Maker", 6)},
                                  {272, 2, 6, QByteArray("Model", 6)},
                                  {277, 3, 1, le16(3) + le16(0)},
                                  {322, 4, 1, le32(tileSide)},
                                  {323, 4, 1, le32(tileSide)},
                                  {324, 4, count, {}},
                                  {325, 4, count, {}},
                                  {50706, 1, 4, QByteArray::fromHex("01040000")},
                                  {50708, 2, 6, QByteArray("Model", 6)}};
    // The directory at 8, then the values that do not fit their entries
    // (the tables of tiles among them), then the tiles.
    const std::uint32_t directoryEnd = 8 + 2 + 12 * std::uint32_t(entries.size()) + 4;
    // The 15 entries end at 194. For two tiles, four values of six bytes and two tables of eight
    // take 40 more, and the first tile lies at 234.
    std::uint32_t outsideAt = directoryEnd;
    for (const Entry& entry : entries) {
        const std::uint32_t size = entry.tag == 324 || entry.tag == 325 ? 4 * count : std::uint32_t(entry.values.size());
        if (size > 4)
            outsideAt += (size + 1) / 2 * 2;
    }
    QByteArray offsets, counts;
    std::uint32_t tileAt = outsideAt;
    for (const QByteArray& tile : tiles) {
        offsets += le32(tileAt);
        counts += le32(std::uint32_t(tile.size()));
        // With oneStream every entry points at the first tile's bytes but keeps its own tile's
        // length, and only the first tile is written.
        if (!oneStream)
            tileAt += std::uint32_t(tile.size());
    }
    QByteArray directory = le16(std::uint16_t(entries.size())), outside;
    for (Entry& entry : entries) {
        if (entry.tag == 324)
            entry.values = offsets;
        else if (entry.tag == 325)
            entry.values = counts;
        directory += le16(entry.tag) + le16(entry.type) + le32(entry.count);
        if (entry.values.size() <= 4) {
            directory += entry.values.leftJustified(4, '\0');
        } else {
            directory += le32(directoryEnd + std::uint32_t(outside.size()));
            outside += entry.values;
            // Keeps the values at even offsets; the measuring loop rounds the same way, and the
            // tiles' offsets would be off if the two differed.
            if (outside.size() % 2)
                outside += '\0';
        }
    }
    QByteArray file = QByteArray("II") + le16(42) + le32(8) + directory + le32(0) + outside;
    for (const QByteArray& tile : tiles) {
        file += tile;
        if (oneStream)
            break;
    }
    return file;
}

// A negative size puts the data's true length in tag 279; any other is written as given, so a file
// can declare more or less than it has. The dimensions stay 848 x 976 for any data.
QByteArray kodakJpegRaw(const QByteArray& data, qsizetype size)
{
    // Ten entries from 8, the make and the model behind them, the data at
    // 512.
    const std::uint32_t dataAt = 512;
    // The ten entries end at 134: the make takes six bytes there and the model follows at 140.
    const std::uint32_t outsideAt = 8 + 2 + 12 * 10 + 4;
    const auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        return le16(tag) + le16(type) + le32(count) + (type == 3 ? le16(std::uint16_t(value)) + le16(0) : le32(value));
    };
    QByteArray file = QByteArray("II") + le16(42) + le32(8) + le16(10) + entry(256, 4, 1, 848) + entry(257, 4, 1, 976)
                      + entry(258, 3, 1, 8) + entry(259, 3, 1, 7) + entry(262, 3, 1, 1) + entry(271, 2, 6, outsideAt)
                      + entry(272, 2, 6, outsideAt + 6) + entry(273, 4, 1, dataAt) + entry(277, 3, 1, 1)
                      + entry(279, 4, 1, std::uint32_t(size < 0 ? data.size() : size)) + le32(0)
                      + QByteArray("Kodak\0DC120\0", 12);
    return file + QByteArray(qsizetype(dataAt) - file.size(), '\0') + data;
}

} // namespace ImageTests
