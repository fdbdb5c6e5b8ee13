/*
 * Judges from a device's open mode, not from its content, what a raw surface codec could do with
 * it, and creates such codecs.
 */
#include "image/codec/RawSurfaceCodecFactory.h"

#include <QIODevice>

#include "image/codec/RawSurfaceCodec.h"

namespace Ptv::Image::Codec {

const QString RawSurfaceCodecFactory::FormatName = QStringLiteral("surface");
const QString RawSurfaceCodecFactory::FormatDescription = QStringLiteral("Raw surface");

int RawSurfaceCodecFactory::capabilities(QIODevice* device, const QByteArray& format)
{
    // The comparison is exact, so an empty format or "Surface" gives 0 and the manager moves on to
    // the next factory.
    if (QString::fromUtf8(format) != FormatName || !device)
        return 0;
    // A closed device reports neither readable nor writable, so it is opened before being asked.
    if (!device->isOpen())
        device->open(QIODevice::ReadWrite);
    int result = 0;
    if (device->isWritable())
        result |= CanWrite;
    if (device->isReadable())
        result |= CanRead;
    return result;
}

SurfaceCodec::SPtr RawSurfaceCodecFactory::create(QIODevice* device, const QByteArray&)
{
    return SurfaceCodec::SPtr(new RawSurfaceCodec(device));
}

FormatList RawSurfaceCodecFactory::readableFormats()
{
    return FormatList{{FormatName, FormatDescription}};
}

FormatList RawSurfaceCodecFactory::writableFormats()
{
    return FormatList{{FormatName, FormatDescription}};
}

} // namespace Ptv::Image::Codec
