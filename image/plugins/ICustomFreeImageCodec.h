#pragma once

#include <memory>

#include <FreeImage.h>

#include "image/surfaces/Surface.h"

namespace Ptv::Image::Plugins {

/// A writer that the FreeImage codec uses in place of FreeImage's own plug-in
/// for some surfaces; `save` works like a FreeImage plug-in save function.
class ICustomFreeImageCodec
{
public:
    virtual ~ICustomFreeImageCodec() = default;
    /// FreeImage image type the bitmap handed to `save` is meant to have.
    virtual int imageType(const std::shared_ptr<Ptv::Surfaces::Surface>& surface) const = 0;
    /// Format the caller converts the surface to before filling the bitmap.
    virtual Ptv::Surfaces::SurfaceFormat pixelFormat(const std::shared_ptr<Ptv::Surfaces::Surface>& surface) const = 0;
    virtual BOOL save(FreeImageIO* io, FIBITMAP* dib, fi_handle handle, int page, int flags, void* data) = 0;
};

} // namespace Ptv::Image::Plugins
