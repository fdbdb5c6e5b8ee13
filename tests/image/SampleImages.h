// Sound image files of every kind the FreeImage codec reads, made on the
// fly: written by FreeImage's own writers from bitmaps of noise, or put
// together byte by byte for the kinds FreeImage does not write.
#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>

#include "ImageTestSupport.h"

namespace ImageTests {

/// The sides of the sample images (but for the kinds of one size).
constexpr int SampleWidth = 64;
constexpr int SampleHeight = 48;

/// Bytes that compress badly, the same for the same seed.
QByteArray noise(qsizetype size, std::uint32_t seed = 7);

/// A file of the kind written by FreeImage's own writer from a bitmap of
/// noise (or of samples between 0 and 1 for float bitmaps).
QByteArray writtenByFreeImage(int fif, int type, int bpp, int flags = 0, int width = SampleWidth,
                              int height = SampleHeight);

/// A run-length encoded 24-bit PCX image: every byte a literal (bytes from
/// 0xC0 up as runs of one).
QByteArray pcxImage();

/// A byte-encoded 8-bit Sun raster image of noise: runs of 2 to 17 grey
/// levels, and levels of 0x80 given as they are encoded, the last run
/// ending with the image.
QByteArray sunRasterByteEncoded(int width, int height);

/// A Panasonic raw file of 12-bit samples: a sensor of `sensorWidth` x
/// `sensorHeight` pixels whose image is the `width` x `height` of its top
/// left corner, `dataBytes` of sensor data behind the directory (LibRaw
/// reads it in blocks of 8 kB: 32 kB give it every sample of 64 x 48),
/// and the thumbnail's bytes behind the data, named by the directory, when
/// given.
QByteArray panasonicRaw(std::uint16_t sensorWidth, std::uint16_t sensorHeight, std::uint16_t width,
                        std::uint16_t height, qsizetype dataBytes = 8192, const QByteArray& thumbnail = {});

/// A lossy DNG file (LibRaw decodes its tiles with libjpeg) of 8-bit
/// linear raw samples, three a pixel: `width` x `height` pixels in tiles of
/// `tileSide` square, each tile's JPEG stream given (across, then down),
/// or, with `oneStream`, one stream written once that every tile names.
QByteArray lossyDng(std::uint32_t width, std::uint32_t height, std::uint32_t tileSide,
                    const std::vector<QByteArray>& tiles, bool oneStream = false);

/// A Kodak DC120 camera raw file of JPEG data (848 x 976 pixels): LibRaw
/// reads the data's bytes, `size` of them (those of `data` when negative),
/// swaps them in pairs and has libjpeg decode them, two rows of the image
/// a row of the JPEG frame.
QByteArray kodakJpegRaw(const QByteArray& data, qsizetype size = -1);

/// A sound file of one kind: the FreeImage format it stands for, a name,
/// its bytes and the format name it is read as.
struct SampleImage
{
    int fif;
    HostileImage file;
};

/// A sound file of each kind the FreeImage codec reads but camera raw (and
/// two of the kinds both plain and run-length encoded), each at least 200
/// bytes long.
std::vector<SampleImage> sampleOfEveryKind();

} // namespace ImageTests
