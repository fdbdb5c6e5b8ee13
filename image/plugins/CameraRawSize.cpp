#include "image/plugins/CameraRawSize.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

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
        use(*raw, bytes, std::uint64_t(size));
    raw->recycle();
    if (mapped)
        file->unmap(mapped);
    return identified;
}

} // namespace

bool cameraRawSize(QIODevice* device, std::uint64_t& sensorPixels, std::uint64_t& imagePixels)
{
    sensorPixels = imagePixels = 0;
    return withCameraRaw(device, [&](LibRaw& raw, const uchar*, std::uint64_t) {
        const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
        sensorPixels = std::uint64_t(sizes.raw_width) * sizes.raw_height;
        imagePixels = std::uint64_t(sizes.width) * sizes.height;
    });
}

bool cameraRawThumbnail(QIODevice* device, QByteArray& thumbnail, bool& jpeg)
{
    thumbnail.clear();
    jpeg = false;
    withCameraRaw(device, [&](LibRaw& raw, const uchar*, std::uint64_t) {
        // LibRaw reads the thumbnail's bytes (no more than lie in the
        // file) without decoding them.
        if (raw.unpack_thumb() != LIBRAW_SUCCESS || !raw.imgdata.thumbnail.thumb)
            return;
        jpeg = raw.imgdata.thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG;
        thumbnail = QByteArray(raw.imgdata.thumbnail.thumb, qsizetype(raw.imgdata.thumbnail.tlength));
    });
    return !thumbnail.isEmpty();
}

bool cameraRawJpeg(QIODevice* device, CameraRawJpeg& jpeg)
{
    jpeg = {};
    bool inFile = true;
    const bool identified = withCameraRaw(device, [&](LibRaw& raw, const uchar* bytes, std::uint64_t size) {
        libraw_decoder_info_t decoder{};
        if (raw.get_decoder_info(&decoder) != LIBRAW_SUCCESS || !decoder.decoder_name)
            return;
        const unpacker_data_t& unpacker = raw.get_internal_data_pointer()->unpacker_data;
        const std::uint64_t dataOffset = std::uint64_t(std::max<INT64>(unpacker.data_offset, 0));
        const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
        if (std::strcmp(decoder.decoder_name, "kodak_jpeg_load_raw()") == 0) {
            // LibRaw reads the data's size from its offset (what is not in
            // the file stays as its buffer was) and swaps its bytes in
            // pairs (an odd last byte stays).
            jpeg.kodak = true;
            jpeg.tileWidth = sizes.raw_width;
            jpeg.tileLength = sizes.raw_height;
            jpeg.imageWidth = sizes.width;
            jpeg.imageHeight = sizes.height;
            const std::uint64_t dataSize = std::uint64_t(std::max<INT64>(unpacker.data_size, 0));
            if (dataOffset > size || dataSize > size - dataOffset) {
                inFile = false;
                return;
            }
            jpeg.swappedData = QByteArray(reinterpret_cast<const char*>(bytes + dataOffset), qsizetype(dataSize));
            for (qsizetype i = 0; i + 1 < jpeg.swappedData.size(); i += 2)
                std::swap(jpeg.swappedData[i], jpeg.swappedData[i + 1]);
            return;
        }
        if (std::strcmp(decoder.decoder_name, "lossy_dng_load_raw()") != 0)
            return;
        // LibRaw's walk of the tiles: across, then down, each place read
        // as a 4-byte number in the file's byte order from a table at the
        // data's offset; an image without tiles is one stream there.
        if (unpacker.tile_length >= unsigned(INT_MAX) || unpacker.tile_width == 0 || unpacker.tile_length == 0) {
            jpeg.streams.push_back(dataOffset);
            jpeg.tileWidth = sizes.raw_width;
            jpeg.tileLength = sizes.raw_height;
            return;
        }
        jpeg.tileWidth = unpacker.tile_width;
        jpeg.tileLength = unpacker.tile_length;
        const std::uint64_t across = (std::uint64_t(sizes.raw_width) + unpacker.tile_width - 1) / unpacker.tile_width;
        const std::uint64_t down = (std::uint64_t(sizes.raw_height) + unpacker.tile_length - 1) / unpacker.tile_length;
        const std::uint64_t tiles = std::max<std::uint64_t>(across, 1) * std::max<std::uint64_t>(down, 1);
        if (dataOffset > size || tiles > (size - dataOffset) / 4) {
            inFile = false;
            return;
        }
        const bool bigEndian = unpacker.order == 0x4D4D;
        jpeg.streams.reserve(tiles);
        for (std::uint64_t i = 0; i < tiles; ++i) {
            const uchar* entry = bytes + dataOffset + 4 * i;
            std::uint64_t place = 0;
            for (int b = 0; b < 4; ++b)
                place |= std::uint64_t(entry[b]) << (8 * (bigEndian ? 3 - b : b));
            jpeg.streams.push_back(place);
        }
    });
    return identified && inFile;
}

} // namespace Ptv::Image::Plugins
