/*
 * Hands the file format work to readRawSurface and writeRawSurface, once prepare has made sure the
 * device is open in a fitting mode.
 */
#include "image/codec/RawSurfaceCodec.h"

#include <QIODevice>

#include "image/codec/RawSurfaceFile.h"

namespace Ptv::Image::Codec {

// The open state is sampled once, here, and decides about closing for the codec's whole life.
RawSurfaceCodec::RawSurfaceCodec(QIODevice* device)
    : m_device(device), m_closeWhenDone(device && !device->isOpen())
{
}

bool RawSurfaceCodec::prepare(int mode)
{
    if (!m_device)
        return false;
    // One shared bit is enough: a ReadWrite device (3) asked for WriteOnly (2) gives 2 and passes.
    if (m_device->isOpen())
        return (m_device->openMode() & mode) != 0;
    return m_device->open(QIODevice::OpenMode(mode));
}

bool RawSurfaceCodec::read(std::shared_ptr<Ptv::Surfaces::Surface>& surface, SurfaceCodecOptions*)
{
    if (!prepare(QIODevice::ReadOnly))
        return false;
    bool result = false;
    // The reader allocates memory and may throw; the device is closed before the exception travels
    // on.
    try {
        result = readRawSurface(m_device, surface);
    } catch (...) {
        if (m_closeWhenDone)
            m_device->close();
        throw;
    }
    if (m_closeWhenDone)
        m_device->close();
    return result;
}

bool RawSurfaceCodec::write(const std::shared_ptr<Ptv::Surfaces::Surface>& surface, SurfaceCodecOptions*)
{
    if (!prepare(QIODevice::WriteOnly))
        return false;
    const bool result = writeRawSurface(m_device, surface);
    if (m_closeWhenDone)
        m_device->close();
    return result;
}

} // namespace Ptv::Image::Codec
