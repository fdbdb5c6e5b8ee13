#pragma once

#include <QIODevice>
#include <QPointer>

#include "image/codec/SurfaceCodec.h"

namespace Ptv::Image::Codec {

/// Codec of the raw surface file: stores a surface exactly as it lies in
/// memory. Opens a closed device for one operation and closes it afterwards;
/// a device that was open stays open. A codec whose device is gone reads
/// and writes nothing.
class RawSurfaceCodec : public SurfaceCodec
{
public:
    explicit RawSurfaceCodec(QIODevice* device);

    bool read(std::shared_ptr<Ptv::Surfaces::Surface>& surface, SurfaceCodecOptions* metadata) override;
    bool write(const std::shared_ptr<Ptv::Surfaces::Surface>& surface, SurfaceCodecOptions* options) override;

private:
    bool prepare(int mode);

    QPointer<QIODevice> m_device;
    bool m_closeWhenDone = false;
};

} // namespace Ptv::Image::Codec
