#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QMutex>

#include "image/surfaces/SurfaceFormat.h"

namespace Ptv::Image::Plugins {

/// Glue shared by the FreeImage codecs of one factory: keeps the FreeImage
/// library initialised while it lives, serialises OpenEXR decoding and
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

    /// FreeImage image types that can carry a surface format, by preference.
    static std::vector<int> exportImageTypes(SurfaceFormat format);

    /// Holds the context's lock for OpenEXR (fif 29) until the last copy of
    /// the holder goes; an empty holder for every other format.
    std::shared_ptr<void> lockForFormat(int fif);

    /// Formats tried after a surface's own format; empty when none is defined.
    const std::map<SurfaceFormat, std::vector<SurfaceFormat>>& priorityMap() const { return m_priorityMap; }

private:
    QMutex m_mutex;
    std::map<SurfaceFormat, std::vector<SurfaceFormat>> m_priorityMap;
};

} // namespace Ptv::Image::Plugins
