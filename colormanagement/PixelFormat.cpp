#include "colormanagement/PixelFormat.h"

#include "image/surfaces/HalfFloat.h"

namespace Ptv::ColorManagement {

PixelFormat pixelFormatOfSurface(Ptv::Surfaces::SurfaceFormat format)
{
    if (format == Ptv::Surfaces::Invalid || format >= Ptv::Surfaces::SurfaceFormatCount)
        return PixelFormat::Invalid;
    if (format <= Ptv::Surfaces::BGRA8)
        return PixelFormat(format - 1);
    return PixelFormat(format);
}

AlphaMode alphaModeOfSurface(std::uint32_t alphaState)
{
    return alphaState == 0 ? AlphaMode::Premultiplied : AlphaMode::Straight;
}

std::uint16_t floatToHalf(float value)
{
    return Ptv::Surfaces::floatToHalf(value);
}

float halfToFloat(std::uint16_t half)
{
    return Ptv::Surfaces::halfToFloat(half);
}

} // namespace Ptv::ColorManagement
