#pragma once

#include "image/codec/SurfaceCodecFactory.h"

namespace Ptv::Image::Codec {

/// Factory of the raw surface codec: answers to the format name "surface"
/// only, reads and writes every pixel format without conversion.
class RawSurfaceCodecFactory : public SurfaceCodecFactory
{
public:
    static const QString FormatName;
    static const QString FormatDescription;

    int capabilities(QIODevice* device, const QByteArray& format) override;
    SurfaceCodec::SPtr create(QIODevice* device, const QByteArray& format) override;
    FormatList readableFormats() override;
    FormatList writableFormats() override;
};

} // namespace Ptv::Image::Codec
