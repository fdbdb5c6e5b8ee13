/*
 * Stores a surface as a small header followed by its pixel bytes, and reads it back. The header
 * goes through QDataStream in its default big-endian order, while the pixel bytes bypass the
 * stream and move directly between device and memory. Reading runs strictly forward: magic,
 * version, description, checks of the description and of the available data, and only then the
 * surface is made and filled. The caller's pointer is replaced in the last step, so an early
 * return needs no clean-up.
 */
#include "image/codec/RawSurfaceFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QDataStream>
#include <QIODevice>

namespace Ptv::Image::Codec {

using Ptv::Surfaces::Surface;
using Ptv::Surfaces::SurfaceDesc;

namespace {

constexpr QDataStream::Version StreamVersion = QDataStream::Qt_5_6; // 17

bool isUsable(QIODevice* device)
{
    return device && device->isOpen();
}

// The header must describe a pixel block the users of a surface can rely on.
bool isSoundDescription(const SurfaceDesc& desc, std::uint64_t& blockSize)
{
    if (desc.format == Ptv::Surfaces::Invalid || desc.format >= Ptv::Surfaces::SurfaceFormatCount)
        return false;
    // This value has no positive counterpart in 64 bits, so the negation below would overflow.
    if (desc.stride == INT64_MIN)
        return false;
    // A negative stride is accepted and only its magnitude counts. With width 100 and 4 bytes per
    // pixel a row needs 400 bytes: strides 400 and -400 pass, 399 is refused.
    const std::uint64_t rowSize = std::uint64_t(desc.stride < 0 ? -desc.stride : desc.stride);
    const std::uint64_t packedRow = std::uint64_t(desc.width) * Ptv::Surfaces::bytesPerPixel(desc.format);
    if (rowSize < packedRow || rowSize > std::uint64_t(UINT32_MAX))
        return false;
    // Cannot overflow: the row size was just limited to 32 bits and the height comes from a 32-bit
    // field, so the product fits in 64 bits.
    blockSize = rowSize * desc.height;
    return true;
}

} // namespace

bool isRawSurface(QIODevice* device)
{
    if (!isUsable(device) || !device->isReadable())
        return false;
    // The transaction lets the four bytes be read and then given back, on sequential devices too,
    // so a later readRawSurface still finds the magic number.
    device->startTransaction();
    QDataStream stream(device);
    stream.setVersion(StreamVersion);
    qint32 magic = 0;
    stream >> magic;
    const bool complete = stream.status() == QDataStream::Ok;
    device->rollbackTransaction();
    return complete && quint32(magic) == RawSurfaceMagic;
}

bool readRawSurface(QIODevice* device, std::shared_ptr<Surface>& surface)
{
    if (!isUsable(device) || !device->isReadable())
        return false;
    QDataStream stream(device);
    stream.setVersion(StreamVersion);
    qint32 magic = 0;
    stream >> magic;
    if (stream.status() != QDataStream::Ok || quint32(magic) != RawSurfaceMagic)
        return false;
    qint8 version = 0;
    stream >> version;
    // The unsigned cast matters: a byte of 0xFF counts as 255 and is refused, where -1 would pass
    // the comparison.
    if (stream.status() != QDataStream::Ok || quint8(version) > RawSurfaceVersion)
        return false;
    if (stream.atEnd()) {
        surface.reset();
        return true;
    }

    SurfaceDesc desc;
    quint32 alphaState = 0, tag = 0, flags = 0, format = 0, height = 0, width = 0;
    qint64 stride = 0;
    // The order must match writeRawSurface. Five 32-bit fields, the 64-bit stride and the 32-bit
    // width take 32 bytes; with magic and version that makes the 37 of RawSurfaceHeaderSize.
    stream >> alphaState >> tag >> flags >> format >> height >> stride >> width;
    // A header cut short is refused rather than read as zeros.
    if (stream.status() != QDataStream::Ok)
        return false;
    stream.setDevice(nullptr);
    desc.alphaState = alphaState;
    desc.tag = tag;
    desc.flags = flags;
    desc.format = format;
    desc.height = height;
    desc.stride = stride;
    desc.width = width;

    if (desc.width == 0 || desc.height == 0) {
        // An empty pixel block: nothing to read, no surface.
        surface.reset();
        return true;
    }
    std::uint64_t blockSize = 0;
    if (!isSoundDescription(desc, blockSize))
        return false;
    // A file that cannot hold the block it announces is refused before the
    // block is allocated. A stream of unknown length is read in pieces first,
    // so that memory grows only with the bytes that actually arrive.
    std::vector<char> streamed;
    if (device->isSequential()) {
        constexpr std::uint64_t Piece = 1u << 20;
        while (streamed.size() < blockSize) {
            const std::size_t before = streamed.size();
            // The last piece is cut to the rest, so bytes after the block stay in the device. A
            // block of 2.5 MiB is asked for as 1, 1 and 0.5 MiB when each read is filled.
            const std::size_t wanted = std::size_t(std::min<std::uint64_t>(Piece, blockSize - before));
            streamed.resize(before + wanted);
            const qint64 got = device->read(streamed.data() + before, qint64(wanted));
            // No data yet is not the end: the loop tries again if more arrives within 30 seconds.
            if (got <= 0 && !device->waitForReadyRead(30000))
                return false;
            // Cuts off the part that was not filled, so that the size again equals the bytes
            // received.
            streamed.resize(before + std::size_t(std::max<qint64>(got, 0)));
        }
    } else if (std::uint64_t(device->bytesAvailable()) < blockSize) {
        return false;
    }

    auto result = Ptv::Surfaces::makeSharedSurface(Surface(desc, Surface::DefaultAlignment));
    if (!result)
        return false;
    auto [start, length] = result->memoryRange();
    if (device->isSequential()) {
        std::memcpy(start, streamed.data(), std::size_t(length));
    } else {
        std::uint64_t done = 0;
        // A single read may return fewer bytes than asked for, so reading goes on until the block
        // is full or the device gives nothing more.
        while (done < length) {
            const qint64 got = device->read(reinterpret_cast<char*>(start + done), qint64(length - done));
            if (got <= 0)
                break;
            done += std::uint64_t(got);
        }
        if (done != length)
            return false;
    }
    surface = std::move(result);
    return true;
}

bool writeRawSurface(QIODevice* device, const std::shared_ptr<Surface>& surface)
{
    if (!isUsable(device) || !device->isWritable())
        return false;
    QDataStream stream(device);
    stream.setVersion(StreamVersion);
    stream << qint32(RawSurfaceMagic) << qint8(RawSurfaceVersion);
    // Five bytes have been written at this point, which readRawSurface turns back into a null
    // surface.
    if (!surface || !surface->pixels)
        return stream.status() == QDataStream::Ok;
    const SurfaceDesc& desc = surface->desc;
    stream << quint32(desc.alphaState) << quint32(desc.tag) << quint32(desc.flags) << quint32(desc.format)
           << quint32(desc.height) << qint64(desc.stride) << quint32(desc.width);
    stream.setDevice(nullptr);
    const auto [start, length] = surface->memoryRange();
    std::uint64_t done = 0;
    // A short write is continued from where it stopped; a device that accepts nothing more ends
    // the loop with done below length.
    while (done < length) {
        const qint64 put = device->write(reinterpret_cast<const char*>(start + done), qint64(length - done));
        if (put <= 0)
            break;
        done += std::uint64_t(put);
    }
    return done == length;
}

} // namespace Ptv::Image::Codec
