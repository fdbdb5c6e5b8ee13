#pragma once

#include <memory>

#include <QSharedPointer>

#include "image/codec/SurfaceCodecOptions.h"
#include "image/surfaces/Surface.h"

namespace Ptv::Image::Codec {

/// One image codec bound to one device: reads one image into a shared
/// surface (filling metadata when asked) or writes one surface, steered by
/// option values. The device is not owned and must outlive the codec.
class SurfaceCodec
{
public:
    using SPtr = QSharedPointer<SurfaceCodec>;

    virtual ~SurfaceCodec() = default;
    /// Decodes one image into `surface`; stores what it learns into `metadata`
    /// when given. True on success.
    virtual bool read(std::shared_ptr<Ptv::Surfaces::Surface>& surface, SurfaceCodecOptions* metadata) = 0;
    /// Encodes `surface`; `options` (may be null) is only read. True on success.
    virtual bool write(const std::shared_ptr<Ptv::Surfaces::Surface>& surface, SurfaceCodecOptions* options) = 0;
};

} // namespace Ptv::Image::Codec
