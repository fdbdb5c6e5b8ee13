#include "image/plugins/CameraRawSize.h"

#include <cstddef>
#include <memory>

#include <libraw/libraw.h>

#include <QBuffer>
#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

namespace Ptv::Image::Plugins {

namespace {

// Opens the camera raw file read from the device's position with LibRaw,
// as FreeImage has it do (without unpacking it), and hands it to `use`;
// false when LibRaw does not identify it or the device cannot be read
// whole. The device is put back where it was.
template <typename Use>
bool withCameraRaw(QIODevice* device, Use use)
{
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
    if (identified)
        use(*raw);
    raw->recycle();
    if (mapped)
        file->unmap(mapped);
    return identified;
}

} // namespace

bool cameraRawSize(QIODevice* device, std::uint64_t& sensorPixels, std::uint64_t& imagePixels)
{
    sensorPixels = imagePixels = 0;
    return withCameraRaw(device, [&](LibRaw& raw) {
        const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
        sensorPixels = std::uint64_t(sizes.raw_width) * sizes.raw_height;
        imagePixels = std::uint64_t(sizes.width) * sizes.height;
    });
}

bool cameraRawThumbnail(QIODevice* device, QByteArray& thumbnail, bool& jpeg)
{
    thumbnail.clear();
    jpeg = false;
    withCameraRaw(device, [&](LibRaw& raw) {
        // LibRaw reads the thumbnail's bytes (no more than lie in the
        // file) without decoding them.
        if (raw.unpack_thumb() != LIBRAW_SUCCESS || !raw.imgdata.thumbnail.thumb)
            return;
        jpeg = raw.imgdata.thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG;
        thumbnail = QByteArray(raw.imgdata.thumbnail.thumb, qsizetype(raw.imgdata.thumbnail.tlength));
    });
    return !thumbnail.isEmpty();
}

} // namespace Ptv::Image::Plugins
