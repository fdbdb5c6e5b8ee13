#pragma once

#include <map>
#include <memory>
#include <vector>

#include "image/surfaces/SurfaceFormat.h"

namespace Ptv::Image::Plugins {

/// Glue shared by the FreeImage codecs of one factory: keeps the FreeImage
/// library initialised while it lives, serialises the decoding of the
/// formats whose reader keeps state (OpenEXR, Sun raster) and
/// chooses the image type and surface format a surface is saved with.
class FreeimageContext
{
public:
    using SurfaceFormat = Ptv::Surfaces::SurfaceFormat;

    FreeimageContext();
    ~FreeimageContext();
    FreeimageContext(const FreeimageContext&) = delete;
    FreeimageContext& operator=(const FreeimageContext&) = delete;

    /// Chooses the FreeImage image type and the surface format to convert to
    /// before saving a surface of `format` to the file format `fif`. On false
    /// the outputs are unchanged.
    bool chooseExportType(int fif, SurfaceFormat format, int& imageType, SurfaceFormat& exportFormat) const;

    /// Whether a file FreeImage's writer of `fif` writes from a bitmap of
    /// the image type (and, for FIT_BITMAP, of `bpp` bits a pixel) is one
    /// its own reader reads: the pairs it takes and cannot read back are
    /// never chosen for saving.
    static bool writtenFileReadsBack(int fif, int imageType, unsigned bpp);

    /// FreeImage image types that can carry a surface format, by preference.
    static std::vector<int> exportImageTypes(SurfaceFormat format);

    /// Whether FreeImage's reader of the format keeps state outside the call
    /// (OpenEXR, Sun raster): its loads must take turns.
    static bool readerKeepsState(int fif);

    /// Holds the lock of the formats whose reader keeps state (one for the
    /// process, as FreeImage's state is) until the last copy of the holder
    /// goes; an empty holder for every other format.
    static std::shared_ptr<void> lockForFormat(int fif);

    /// Formats tried after a surface's own format; empty when none is defined.
    const std::map<SurfaceFormat, std::vector<SurfaceFormat>>& priorityMap() const { return m_priorityMap; }

private:
    std::map<SurfaceFormat, std::vector<SurfaceFormat>> m_priorityMap;
};

} // namespace Ptv::Image::Plugins
