// Helpers of the image tests: the FreeImage factory in the process-wide
// codec registry, pattern surfaces and image files made on the fly.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "image/surfaces/Surface.h"
#include "support/TestSupport.h"

class FreeimageSurfaceCodecFactory;

namespace ImageTests {

/// Registers one FreeImage factory with the process-wide registry (once).
void registerFreeImage();

/// A surface of the format whose bytes follow a simple pattern.
Ptv::Surfaces::Surface::SPtr patternSurface(std::uint32_t width, std::uint32_t height,
                                            Ptv::Surfaces::SurfaceFormat format, std::int64_t stride = 0);

/// A surface from plain sample values (row by row, channels interleaved).
template <typename T>
Ptv::Surfaces::Surface::SPtr surfaceOf(std::uint32_t width, std::uint32_t height,
                                       Ptv::Surfaces::SurfaceFormat format, std::initializer_list<T> samples);

/// Sample i (counted over packed rows) of a surface.
template <typename T>
T sampleAt(const Ptv::Surfaces::Surface& surface, std::size_t index);

/// An image encoded by Qt in the given format ("png", "jpg", "bmp", ...).
QByteArray encodeWithQt(const QImage& image, const char* format);

/// The image as Qt writes it as a JPEG, its frame then made to declare the
/// sides given, with `beforeFrame` put in front of the frame; empty when Qt
/// wrote no baseline frame.
QByteArray jpegDeclaring(const QImage& image, std::uint16_t width, std::uint16_t height,
                         const QByteArray& beforeFrame = {});

/// A progressive grey JPEG of `side` x `side` pixels (squares of two
/// levels) written by FreeImage, whose last scan, a refinement of every
/// block in about 16 bytes, is given `repeats` more times before the end
/// of the image.
QByteArray jpegRepeatingItsLastScan(int side, int repeats);

/// A small RGBA gradient with translucent pixels.
QImage gradientImage(int width, int height, bool withAlpha);

/// Reads the bytes, named by their format ("png", "tga", ...), through a
/// codec of the factory into `out`; answers what the codec's read answered.
bool readWithFreeImage(FreeimageSurfaceCodecFactory& factory, const QByteArray& bytes,
                       const QByteArray& format, Ptv::Surfaces::Surface::SPtr& out);

/// Whether the declared data check of the format passes the bytes; it must
/// leave the device where it found it.
bool holdsDeclaredData(int fif, const QByteArray& bytes);

/// The value as little-endian or big-endian bytes.
using TestSupport::be16;
using TestSupport::be32;
using TestSupport::le16;
using TestSupport::le32;

/// A PNG (or MNG, or JNG) chunk: length, type, body and CRC.
QByteArray pngChunk(const QByteArray& type, const QByteArray& body);

/// A PNG of 16-bit RGBA whose header announces the size, with an empty
/// image stream.
QByteArray pngOfSize(std::uint32_t width, std::uint32_t height);

/// A BMP header of the size and depth (blue and red as the palette of 1 bit:
/// a colour image, read as BGRA); no pixels.
QByteArray bmpHeader(std::uint32_t width, std::uint32_t height, std::uint16_t bpp);

/// A file an image reader must refuse: its name in a test's table, its
/// bytes and the format it is read as.
struct HostileImage
{
    const char* name;
    QByteArray bytes;
    QByteArray format;
};

/// Reads each file through a codec of the factory, expecting each to be
/// refused with the surface given left as it was; answers, per file, the Qt
/// messages logged while it was read.
std::vector<QStringList> readRefused(FreeimageSurfaceCodecFactory& factory, const std::vector<HostileImage>& files);

/// Bytes of a file written with FreeImage from a bitmap built by the test.
QByteArray encodeWithFreeImage(int fif, int imageType, int width, int height, int bpp,
                               const std::function<void(void* bits, int pitch)>& fill, int flags = 0);

} // namespace ImageTests


namespace ImageTests {

template <typename T>
Ptv::Surfaces::Surface::SPtr surfaceOf(std::uint32_t width, std::uint32_t height,
                                       Ptv::Surfaces::SurfaceFormat format, std::initializer_list<T> samples)
{
    using namespace Ptv::Surfaces;
    auto surface = makeSharedSurface(Surface(SurfaceDesc(width, height, format), 64));
    std::memcpy(surface->pixels, samples.begin(), std::min<std::size_t>(samples.size() * sizeof(T), surface->byteSize()));
    return surface;
}

template <typename T>
T sampleAt(const Ptv::Surfaces::Surface& surface, std::size_t index)
{
    const std::size_t perRow = surface.desc.width * Ptv::Surfaces::channelCount(surface.desc.format);
    T value;
    std::memcpy(&value, surface.row(std::uint32_t(index / perRow)) + (index % perRow) * sizeof(T), sizeof(T));
    return value;
}

} // namespace ImageTests
