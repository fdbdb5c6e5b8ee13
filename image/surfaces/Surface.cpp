/*
 * Implements a block of pixels that either owns its memory, through a deleter, or merely points
 * into someone else's. Row y starts at pixels + y * stride, and a negative stride means the rows
 * run upwards in memory, so flipping only moves the pointer and changes the sign. Views made by
 * subSurface() have no deleter and are valid only while the memory they point into lives. Moves
 * and swaps hand the deleter over together with the pixels, so that one object releases the block.
 */
#include "image/surfaces/Surface.h"

#include <cmath>
#include <cstring>
#include <new>

#include "image/surfaces/HalfFloat.h"
#include "platform/CheckedSize.h"

namespace Ptv::Surfaces {

bool Surface::blockSize(const SurfaceDesc& desc, std::uint64_t& rowSize, std::uint64_t& size)
{
    // The stride's magnitude, or without one the row's pixels, computed in
    // 64 bits (a row of 2^28 float RGBA pixels takes 2^32 bytes and more):
    // a block whose row or whole size does not fit a signed 64-bit stride
    // or offset has none.
    // A stride shorter than a row of the pixels has no block either: the
    // rows would overlap, and whatever walks a row runs past the block.
    const Platform::CheckedSize pixelRow = Platform::CheckedSize(bytesPerPixel(desc.format)) * desc.width;
    // The sign only tells direction. For 100 pixels of 4 bytes, a stride of -512 gives rows of 512
    // bytes, and a stride of 0 gives rows of 400.
    Platform::CheckedSize row = Platform::CheckedSize::magnitude(desc.stride);
    if (row.value() == 0)
        row = pixelRow;
    const Platform::CheckedSize block = row * desc.height;
    if (!row.fits<std::int64_t>() || !block.fits<std::int64_t>() || !pixelRow.fits<std::int64_t>()
        || row.value() < pixelRow.value())
        return false;
    rowSize = row.value();
    size = block.value();
    return true;
}

Surface::Surface(const SurfaceDesc& requested, std::uint32_t alignment)
    : desc(requested)
{
    std::uint64_t rowSize = 0, size = 0;
    if (!blockSize(requested, rowSize, size))
        throw std::bad_alloc();
    // An empty surface has no pixels and no deleter but keeps the requested description.
    if (size == 0)
        return;
    // Aligned operator new requires a power of two, and the rounding below divides by this number.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        alignment = DefaultAlignment;
    // Round the block up to whole alignment units; the extra bytes are never used.
    const Platform::CheckedSize rounded = Platform::CheckedSize(size) + (alignment - 1);
    if (!rounded.isWithin(std::uint64_t(PTRDIFF_MAX)))
        throw std::bad_alloc();
    // For example, 1000 bytes at an alignment of 16 become 1015 / 16 * 16 = 1008.
    const std::uint64_t allocated = rounded.value() / alignment * alignment;
    const std::align_val_t align{alignment};
    auto* block = static_cast<std::uint8_t*>(::operator new(std::size_t(allocated), align));
    // The deleter keeps the start of the block, not `pixels`, which may point at another row or be
    // moved by a flip. The alignment must be the one used to allocate.
    deleter = [block, align]() { ::operator delete(block, align); };
    pixels = block;
    desc.stride = std::int64_t(rowSize);
    // The first row goes last in memory. With 3 rows of 512 bytes, `pixels` is block + 1024 and
    // the third row lies at the block's start.
    if (requested.stride < 0) {
        pixels = block + (requested.height - 1) * rowSize;
        desc.stride = -std::int64_t(rowSize);
    }
}

// Without a deleter the memory stays the caller's. The description is taken as it is, so a stride
// of 0 is not filled in here.
Surface::Surface(void* pixels, const SurfaceDesc& desc)
    : pixels(static_cast<std::uint8_t*>(pixels)), desc(desc)
{
}

Surface::Surface(void* pixels, const SurfaceDesc& desc, Deleter deleter)
    : pixels(static_cast<std::uint8_t*>(pixels)), desc(desc), deleter(std::move(deleter))
{
}

Surface::Surface(Surface&& other) noexcept
    : pixels(other.pixels), desc(other.desc), deleter(std::move(other.deleter))
{
    // Moving from a deleter need not empty it, so it is cleared by hand; otherwise both objects
    // could release the same block. The moved-from surface keeps its description, so test its
    // pixels and not its size.
    other.pixels = nullptr;
    other.deleter = nullptr;
}

Surface& Surface::operator=(Surface&& other) noexcept
{
    // Assigning a surface to itself must stop here, or its own pixels would be released.
    if (this == &other)
        return *this;
    if (deleter)
        deleter();
    pixels = other.pixels;
    desc = other.desc;
    deleter = std::move(other.deleter);
    other.pixels = nullptr;
    other.deleter = nullptr;
    return *this;
}

Surface::~Surface()
{
    if (deleter)
        deleter();
}

void Surface::reset()
{
    if (deleter)
        deleter();
    deleter = nullptr;
    pixels = nullptr;
    desc = SurfaceDesc();
}

void Surface::swap(Surface& other) noexcept
{
    std::swap(pixels, other.pixels);
    std::swap(desc, other.desc);
    std::swap(deleter, other.deleter);
}

std::uint64_t Surface::rowBytes() const
{
    // Counts the pixels of a row without padding, whereas byteSize() works from the stride and
    // includes it.
    return std::uint64_t(desc.width) * bytesPerPixel(desc.format);
}

std::uint64_t Surface::byteSize() const
{
    return (Platform::CheckedSize::magnitude(desc.stride) * desc.height).value();
}

std::pair<std::uint8_t*, std::uint64_t> Surface::memoryRange() const
{
    std::uint8_t* start = pixels;
    // With a negative stride the lowest address belongs to the last row: for 3 rows at -512 it is
    // pixels - 1024, and the range is 1536 bytes long.
    if (pixels && desc.stride < 0 && desc.height > 0)
        start = pixels + std::int64_t(desc.height - 1) * desc.stride;
    return {start, byteSize()};
}

bool Surface::holds(std::uint32_t rows, std::uint64_t length) const
{
    return pixels && rows <= desc.height && length <= rowBytes();
}

void Surface::flipVertically()
{
    // The pointer must move before the sign changes, as the step uses the old stride. A second
    // flip restores the first state.
    if (desc.height > 0)
        pixels += std::int64_t(desc.height - 1) * desc.stride;
    desc.stride = -desc.stride;
}

Surface Surface::subSurface(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) const
{
    if (!pixels)
        return Surface();
    SurfaceDesc sub = desc;
    sub.width = width;
    sub.height = height;
    // The rectangle is not checked, so the caller must keep it inside the surface. With 4-byte
    // pixels and a stride of 512, x 2 and y 1 start at byte 520.
    return Surface(pixels + std::int64_t(x) * bytesPerPixel(desc.format) + std::int64_t(y) * desc.stride, sub);
}

Surface Surface::subSurfaceLTRB(std::uint32_t left, std::uint32_t top, std::uint32_t right, std::uint32_t bottom) const
{
    // Right and bottom are exclusive, so 10 to 30 is 20 wide. They must not be less than left and
    // top, as the unsigned differences would wrap.
    return subSurface(left, top, right - left, bottom - top);
}

Surface Surface::view() const
{
    return subSurface(0, 0, desc.width, desc.height);
}

namespace {

template <typename T, typename Opaque>
bool scanAlpha(const Surface& surface, Opaque isOpaque)
{
    for (std::uint32_t y = 0; y < surface.desc.height; ++y) {
        const auto* row = reinterpret_cast<const T*>(surface.row(y));
        for (std::uint32_t x = 0; x < surface.desc.width; ++x) {
            T alpha;
            // Alpha is the fourth sample of a pixel. It is copied out because a row need not be
            // aligned for T.
            std::memcpy(&alpha, row + std::size_t(x) * 4 + 3, sizeof(T));
            if (!isOpaque(alpha))
                return true;
        }
    }
    return false;
}

} // namespace

bool Surface::hasTransparency() const
{
    if (!pixels || channelCount(desc.format) != 4)
        return false;
    switch (componentType(desc.format)) {
    case ComponentUInt8:
        return scanAlpha<std::uint8_t>(*this, [](std::uint8_t a) { return a == 255; });
    case ComponentUInt16:
        return scanAlpha<std::uint16_t>(*this, [](std::uint16_t a) { return a == 65535; });
    case ComponentHalf:
        // 0x3C00 is the half for 1.0.
        return scanAlpha<std::uint16_t>(*this, [](std::uint16_t a) { return a == 0x3C00; });
    case ComponentFloat:
        return scanAlpha<float>(*this, [](float a) { return a == 1.0f; });
    default:
        return false;
    }
}

Surface::SPtr makeSharedSurface(Surface&& surface)
{
    if (!surface.pixels)
        return nullptr;
    // The swap takes the pixels and deleter into the shared object and leaves the argument empty,
    // so its destructor releases nothing.
    auto shared = std::make_shared<Surface>();
    shared->swap(surface);
    return shared;
}

Surface::SPtr makeEmptySharedSurface()
{
    return std::make_shared<Surface>();
}

} // namespace Ptv::Surfaces
