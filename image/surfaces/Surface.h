#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <QPoint>
#include <QRect>

#include "image/surfaces/SurfaceDesc.h"

namespace Ptv::Surfaces {

/// The in-memory image of the system: a pixel block (row 0 is the top row of
/// the image; rows step by the signed stride, so a negative stride is a
/// bottom-up block), its description and an optional deleter that frees the
/// block. A surface without deleter is a view of memory owned elsewhere.
/// Surfaces are moved, never copied; sharing goes through shared pointers.
class Surface
{
public:
    using Deleter = std::function<void()>;
    using SPtr = std::shared_ptr<Surface>;

    /// Alignment of every pixel block the surface operations allocate.
    static constexpr std::uint32_t DefaultAlignment = 64;

    std::uint8_t* pixels = nullptr;
    SurfaceDesc desc;
    Deleter deleter;

    Surface() = default;
    /// Allocates a block for the description (see the source for the rules).
    /// Throws std::bad_alloc when the memory cannot be had.
    Surface(const SurfaceDesc& desc, std::uint32_t alignment);
    /// The row size and the block size the allocating constructor takes for
    /// the description (|stride|, or without one width × bytes per pixel,
    /// and that × height), computed in 64 bits; false when either does not
    /// fit a signed 64-bit number or a stride is shorter than a row of the
    /// pixels, for which the constructor throws.
    static bool blockSize(const SurfaceDesc& desc, std::uint64_t& rowSize, std::uint64_t& size);
    /// A view: stores both, owns nothing.
    Surface(void* pixels, const SurfaceDesc& desc);
    /// Takes ownership of foreign memory freed by `deleter`.
    Surface(void* pixels, const SurfaceDesc& desc, Deleter deleter);
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();

    void reset();
    void swap(Surface& other) noexcept;

    bool isEmpty() const { return pixels == nullptr; }
    std::uint32_t width() const { return desc.width; }
    std::uint32_t height() const { return desc.height; }
    std::int64_t stride() const { return desc.stride; }
    SurfaceFormat format() const { return desc.format; }

    std::uint8_t* row(std::uint32_t y) { return pixels + std::int64_t(y) * desc.stride; }
    const std::uint8_t* row(std::uint32_t y) const { return pixels + std::int64_t(y) * desc.stride; }

    /// width × bytes per pixel, in 64 bits (a row of 2^28 float RGBA pixels
    /// takes 2^32 bytes).
    std::uint64_t rowBytes() const;
    /// |stride| × height.
    std::uint64_t byteSize() const;
    /// Lowest address of the pixel block and its length.
    std::pair<std::uint8_t*, std::uint64_t> memoryRange() const;
    /// True when `rows` rows of `length` bytes each, from the start of every
    /// row, lie within this surface's pixels. Every operation that writes a
    /// source's rows into a given destination asks it first and writes
    /// nothing into a destination that is too small.
    bool holds(std::uint32_t rows, std::uint64_t length) const;

    /// Reverses the row order without moving a pixel.
    void flipVertically();
    /// A view of a rectangle; nothing is clipped or validated.
    Surface subSurface(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) const;
    /// A view of the rectangle left, top, right, bottom (right and bottom exclusive).
    Surface subSurfaceLTRB(std::uint32_t left, std::uint32_t top, std::uint32_t right, std::uint32_t bottom) const;
    Surface view() const;
    /// True when a four-channel surface has a pixel that is not fully opaque.
    bool hasTransparency() const;

    // Pixel operations on plain surfaces.
    void copyTo(Surface& destination) const;
    void copyInto(Surface& destination, std::uint32_t x, std::uint32_t y) const;
    void pasteInto(Surface& destination, std::int32_t x, std::int32_t y) const;
    Surface copyRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) const;
    void fill(float red, float green, float blue, float alpha);
    void clearPixels();
    void premultiplyAlpha(Surface& destination) const;
    void extractChannel(Surface& destination, unsigned channel) const;
    void copyChannel(unsigned sourceChannel, Surface& destination, unsigned destinationChannel) const;

    // sRGB transfer curve on the colour channels (alpha kept). A destination
    // without pixels is allocated like the source, with `tag` 0 after encoding
    // and 1 after decoding; the destination may be the source itself.
    void linearToSRGB(Surface& destination) const;
    void sRGBToLinear(Surface& destination) const;

    // Pixel format conversion.
    void convertTo(Surface& destination, SurfaceFormat format, const std::uint8_t& ditherMask) const;
    void convertPixels(Surface& destination, SurfaceFormat format, const std::uint8_t& ditherMask) const;
    void convertComponentType(Surface& destination, SurfaceFormat type, const std::uint8_t& ditherMask) const;
    void convertChannelCount(Surface& destination, unsigned channels) const;
    void swapRedBlue(Surface& destination) const;

    // Forms whose destination is a shared pointer, created when empty.
    void copyTo(SPtr& destination) const;
    void copyFlippedTo(SPtr& destination) const;
    void pasteInto(SPtr& destination, const QPoint& offset) const;
    void premultiplyAlpha(SPtr& destination) const;
    bool swapRedBlue(SPtr& destination) const;
    void convertTo(SPtr& destination, SurfaceFormat format, const std::uint8_t* ditherMask = nullptr) const;
    /// Converts into an existing destination, in the destination's own format.
    void convertTo(SPtr& destination, const std::uint8_t* ditherMask = nullptr) const;
    void extractChannel(SPtr& destination, unsigned channel) const;
};

/// Moves a surface with pixels under a shared pointer; null when it has none.
Surface::SPtr makeSharedSurface(Surface&& surface);
Surface::SPtr makeEmptySharedSurface();

/// Shared deep copy (same description); null when the source has no pixel bytes.
Surface::SPtr cloneSurface(const Surface::SPtr& source);
/// Shared deep copy of a rectangle of the source.
Surface::SPtr copySurfaceRect(const Surface::SPtr& source, const QRect& rect);
/// The vertically mirrored image: a flipped view, or with `forceTopDown` and a
/// top-down source, a new packed copy.
Surface::SPtr flippedSurface(const Surface::SPtr& source, bool forceTopDown);

} // namespace Ptv::Surfaces
