/*
 * Writes a FreeImage bitmap as a greyscale TGA file: an 18-byte header, the rows in FreeImage's
 * order, and a footer. Grey surfaces of higher depth are asked for as 8-bit grey beforehand. With
 * the run-length flag each row is encoded on its own into a reused buffer, so no packet crosses a
 * row; otherwise the rows go out as they are. After a short write nothing more is written and the
 * save fails.
 */
#include "image/plugins/TGAGrayscaleCodec.h"

#include <cstring>
#include <vector>

namespace Ptv::Image::Plugins {

using namespace Ptv::Surfaces;

namespace {

constexpr unsigned HeaderSize = 18;
constexpr unsigned FooterSize = 26;
constexpr unsigned MaxPacket = 128;

// Encodes one row into `out`; returns the encoded length.
std::size_t encodeRow(const std::uint8_t* row, unsigned width, unsigned pixelBytes, std::uint8_t* out,
                      std::uint8_t* rawPixels)
{
    std::size_t length = 0;
    // Outside a run, `held` counts the pixels waiting in rawPixels; inside one, the pixels found
    // equal to their successor, so the run's last pixel is added as held + 1. The one-byte row A A
    // A B reaches held = 2, then gives 82 A for the run and 00 B for the last pixel.
    unsigned held = 0;
    bool inRun = false;
    const std::uint8_t* runValue = nullptr;

    auto emitRaw = [&](unsigned count) {
        out[length++] = std::uint8_t(count - 1);
        std::memcpy(out + length, rawPixels, std::size_t(count) * pixelBytes);
        length += std::size_t(count) * pixelBytes;
    };
    auto emitRun = [&](unsigned count, const std::uint8_t* value) {
        out[length++] = std::uint8_t(0x80 | (count - 1));
        std::memcpy(out + length, value, pixelBytes);
        length += pixelBytes;
    };

    for (unsigned i = 0; i < width; ++i) {
        const std::uint8_t* pixel = row + std::size_t(i) * pixelBytes;
        // The last pixel has no successor to compare with, so it closes whatever packet is open. A
        // width of 0 would wrap here; save() turns it away.
        if (i == width - 1) {
            if (inRun) {
                emitRun(held + 1, runValue);
            } else {
                std::memcpy(rawPixels + std::size_t(held) * pixelBytes, pixel, pixelBytes);
                emitRaw(held + 1);
            }
            break;
        }
        const std::uint8_t* next = pixel + pixelBytes;
        if (std::memcmp(pixel, next, pixelBytes) == 0) {
            if (!inRun) {
                // Pixels collected before the run must go out first to keep the row's order.
                if (held > 0)
                    emitRaw(held);
                inRun = true;
                runValue = pixel;
                held = 0;
            }
            ++held;
            // Emptying at 128 keeps held + 1 within 128 elsewhere, the most that the seven count
            // bits (count - 1) can hold.
            if (held == MaxPacket) {
                emitRun(MaxPacket, runValue);
                inRun = false;
                held = 0;
            }
        } else if (inRun) {
            emitRun(held + 1, runValue);
            inRun = false;
            held = 0;
        } else {
            std::memcpy(rawPixels + std::size_t(held) * pixelBytes, pixel, pixelBytes);
            ++held;
            if (held == MaxPacket) {
                emitRaw(MaxPacket);
                held = 0;
            }
        }
    }
    return length;
}

} // namespace

int TGAGrayscaleCodec::imageType(const std::shared_ptr<Surface>&) const
{
    return FIT_BITMAP;
}

SurfaceFormat TGAGrayscaleCodec::pixelFormat(const std::shared_ptr<Surface>& surface) const
{
    // Without a surface the answer is Gray8; formats other than the three grey ones pass through
    // unchanged.
    if (!surface)
        return Gray8;
    const SurfaceFormat format = surface->desc.format;
    if (format == Gray8 || format == Gray16 || format == GrayFloat)
        return Gray8;
    return format;
}

BOOL TGAGrayscaleCodec::save(FreeImageIO* io, FIBITMAP* dib, fi_handle handle, int, int flags, void*)
{
    if (!io || !dib || !handle)
        return FALSE;
    const unsigned width = FreeImage_GetWidth(dib);
    const unsigned height = FreeImage_GetHeight(dib);
    const unsigned bpp = FreeImage_GetBPP(dib);
    const unsigned pixelBytes = bpp / 8;
    // The header holds 16-bit sizes and whole-byte pixels only.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || pixelBytes < 1 || pixelBytes > 4
        || bpp % 8 != 0)
        return FALSE;
    const bool rle = (flags & RleFlag) != 0;

    std::uint8_t header[HeaderSize] = {};
    // TGA type 3 is uncompressed greyscale, 11 its run-length form.
    header[2] = rle ? 11 : 3;
    // Sizes are stored low byte first: a width of 300 becomes 2C 01.
    header[12] = std::uint8_t(width & 0xFF);
    header[13] = std::uint8_t(width >> 8);
    header[14] = std::uint8_t(height & 0xFF);
    header[15] = std::uint8_t(height >> 8);
    header[16] = std::uint8_t(bpp);
    header[17] = 8;
    // A short write (a full disk, a closed device) fails the save.
    bool complete = io->write_proc(header, HeaderSize, 1, handle) == 1;

    std::vector<std::uint8_t> encoded;
    std::vector<std::uint8_t> rawPixels;
    if (rle) {
        // The worst case is single raw pixels split by runs of two, one extra byte for every three
        // pixels. With one-byte pixels, A B B C takes 00 A 81 B 00 C, exactly the 2 + 4 bytes
        // reserved.
        encoded.resize((width + 2) / 3 + std::size_t(width) * pixelBytes);
        rawPixels.resize(std::size_t(MaxPacket) * pixelBytes);
    }
    for (unsigned y = 0; y < height; ++y) {
        std::uint8_t* row = FreeImage_GetScanLine(dib, int(y));
        if (rle) {
            const std::size_t length = encodeRow(row, width, pixelBytes, encoded.data(), rawPixels.data());
            complete = complete && io->write_proc(encoded.data(), 1, unsigned(length), handle) == length;
        } else {
            // Counting in pixels of the row's width leaves out the padding FreeImage keeps at the
            // end of a scan line.
            complete = complete && io->write_proc(row, pixelBytes, width, handle) == width;
        }
    }

    std::uint8_t footer[FooterSize] = {};
    // The first 8 bytes stay zero, meaning no extension or developer area; the 18 copied are 17
    // characters and the terminating null the format requires.
    std::memcpy(footer + 8, "TRUEVISION-XFILE.", 18);
    complete = complete && io->write_proc(footer, FooterSize, 1, handle) == 1;
    return complete ? TRUE : FALSE;
}

} // namespace Ptv::Image::Plugins
