#pragma once

#include "image/plugins/ICustomFreeImageCodec.h"

namespace Ptv::Image::Plugins {

/// Writer of greyscale TGA files (image type 3, or 11 run-length encoded)
/// with a TGA 2.0 footer, for one-channel surfaces.
class TGAGrayscaleCodec : public ICustomFreeImageCodec
{
public:
    /// FreeImage's TARGA flag asking for run-length encoding.
    static constexpr int RleFlag = 2;

    int imageType(const std::shared_ptr<Ptv::Surfaces::Surface>& surface) const override;
    Ptv::Surfaces::SurfaceFormat pixelFormat(const std::shared_ptr<Ptv::Surfaces::Surface>& surface) const override;
    /// Writes `dib` through `io`; false without writing for null arguments or
    /// an image the 16-bit size fields cannot hold.
    BOOL save(FreeImageIO* io, FIBITMAP* dib, fi_handle handle, int page, int flags, void* data) override;
};

} // namespace Ptv::Image::Plugins
