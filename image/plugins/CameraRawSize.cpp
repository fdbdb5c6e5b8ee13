#include "image/plugins/CameraRawSize.h"

#include <cstddef>
#include <memory>

#include <libraw/libraw.h>

#include <QBuffer>
#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

namespace Ptv::Image::Plugins {

bool cameraRawSize(QIODevice* device, std::uint64_t& sensorPixels, std::uint64_t& imagePixels)
{
    sensorPixels = imagePixels = 0;
    if (!device || device->isSequential() || !device->isOpen())
        return false;
    const qint64 start = device->pos();
    const qint64 size = device->size() - start;
    if (size <= 0)
        return false;
    // The bytes in place where they are in memory or can be mapped, else
    // read (and the device put back).
    const uchar* bytes = nullptr;
    QByteArray read;
    uchar* mapped = nullptr;
    auto* file = qobject_cast<QFileDevice*>(device);
    if (auto* buffer = qobject_cast<QBuffer*>(device)) {
        bytes = reinterpret_cast<const uchar*>(buffer->data().constData()) + start;
    } else if (file && (mapped = file->map(start, size))) {
        bytes = mapped;
    } else {
        read = device->read(size);
        device->seek(start);
        if (read.size() != size)
            return false;
        bytes = reinterpret_cast<const uchar*>(read.constData());
    }
    // LibRaw keeps its tables in the object: a few hundred kilobytes.
    const auto raw = std::make_unique<LibRaw>();
    const bool identified = raw->open_buffer(const_cast<uchar*>(bytes), std::size_t(size)) == LIBRAW_SUCCESS;
    if (identified) {
        const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
        sensorPixels = std::uint64_t(sizes.raw_width) * sizes.raw_height;
        imagePixels = std::uint64_t(sizes.width) * sizes.height;
    }
    raw->recycle();
    if (mapped)
        file->unmap(mapped);
    return identified;
}

} // namespace Ptv::Image::Plugins
