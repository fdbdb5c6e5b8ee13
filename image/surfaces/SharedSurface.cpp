// Forms of the surface operations whose destination is a shared pointer,
// and the shared deep copies.
#include "image/surfaces/Surface.h"

namespace Ptv::Surfaces {

// A missing destination gets this surface's description, stride included. It stays null when there
// is nothing to allocate, as for a zero height.
void Surface::copyTo(SPtr& destination) const
{
    if (!destination) {
        destination = makeSharedSurface(Surface(desc, DefaultAlignment));
        if (!destination)
            return;
    }
    copyTo(*destination);
}

void Surface::copyFlippedTo(SPtr& destination) const
{
    // The positive stride makes the new surface top-down and free of row padding, whatever the
    // source's stride is.
    if (!destination) {
        SurfaceDesc packed = desc;
        packed.stride = rowBytes();
        destination = makeSharedSurface(Surface(packed, DefaultAlignment));
        if (!destination)
            return;
    }
    // The flip is done on a view, so this surface's own pointer and stride do not change.
    Surface flipped = view();
    flipped.flipVertically();
    flipped.copyTo(*destination);
}

Surface::SPtr flippedSurface(const Surface::SPtr& source, bool forceTopDown)
{
    if (!source || !source->pixels)
        return nullptr;
    // Flipping a positive stride in place would give a negative one, so a top-down result needs a
    // copy. A source with a negative stride becomes top-down through the view alone.
    if (forceTopDown && source->desc.stride > 0) {
        Surface::SPtr copy;
        source->copyFlippedTo(copy);
        return copy;
    }
    // The result shares the source's pixels, so writing to either one changes both.
    Surface flipped = source->view();
    flipped.flipVertically();
    // The view keeps the surface it looks into alive.
    auto* held = new Surface(std::move(flipped));
    return Surface::SPtr(held, [source](Surface* view) { delete view; });
}

void Surface::pasteInto(SPtr& destination, const QPoint& offset) const
{
    if (!destination)
        destination = makeEmptySharedSurface();
    // The new surface has the size of this one; the offset does not enlarge it.
    if (!destination->pixels) {
        // What the paste does not cover of a surface made for it is clear,
        // not what the allocation held.
        *destination = Surface(desc, DefaultAlignment);
        destination->clearPixels();
    }
    pasteInto(*destination, offset.x(), offset.y());
}

void Surface::premultiplyAlpha(SPtr& destination) const
{
    if (!destination)
        destination = makeEmptySharedSurface();
    premultiplyAlpha(*destination);
}

bool Surface::swapRedBlue(SPtr& destination) const
{
    if (!destination)
        destination = makeEmptySharedSurface();
    // A destination too small for the swap is refused, as the plain form refuses it.
    if (destination->pixels && !destination->holds(desc.height, rowBytes()))
        return false;
    swapRedBlue(*destination);
    return true;
}

void Surface::convertTo(SPtr& destination, SurfaceFormat format, const std::uint8_t* ditherMask) const
{
    if (!destination)
        destination = makeEmptySharedSurface();
    // A null mask counts as 0, which selects no channel.
    const std::uint8_t mask = ditherMask ? *ditherMask : 0;
    convertTo(*destination, format, mask);
    // Callers can test the pointer alone to learn whether there is a result. Other holders of the
    // same surface keep the object, now without pixels.
    if (!destination->pixels)
        destination.reset();
}

void Surface::convertTo(SPtr& destination, const std::uint8_t* ditherMask) const
{
    // The target format comes from the destination itself, so without one there is nothing to
    // convert to.
    if (!destination)
        return;
    const std::uint8_t mask = ditherMask ? *ditherMask : 0;
    convertPixels(*destination, destination->desc.format, mask);
}

void Surface::extractChannel(SPtr& destination, unsigned channel) const
{
    if (!destination)
        destination = makeEmptySharedSurface();
    // As in convertTo(), a result without pixels is handed back as a null pointer.
    extractChannel(*destination, channel);
    if (!destination->pixels)
        destination.reset();
}

Surface::SPtr cloneSurface(const Surface::SPtr& source)
{
    // A zero byte size covers a height of 0 and a wrapped surface whose stride is 0. The copy has
    // memory of its own, so it may outlive the source.
    if (!source || !source->pixels || source->byteSize() == 0)
        return nullptr;
    Surface::SPtr copy = makeSharedSurface(Surface(source->desc, Surface::DefaultAlignment));
    if (copy)
        source->copyTo(*copy);
    return copy;
}

// The sums are made in 64 bits because an x of 2147483647 plus a width of 1 would overflow an int.
Surface::SPtr copySurfaceRect(const Surface::SPtr& source, const QRect& rect)
{
    // A rectangle reaching outside the source gives no copy.
    if (!source || rect.x() < 0 || rect.y() < 0 || rect.width() < 0 || rect.height() < 0
        || std::int64_t(rect.x()) + rect.width() > source->desc.width
        || std::int64_t(rect.y()) + rect.height() > source->desc.height)
        return nullptr;
    // Negative numbers have been turned away above, so these casts keep their values.
    return makeSharedSurface(source->copyRect(std::uint32_t(rect.x()), std::uint32_t(rect.y()),
                                              std::uint32_t(rect.width()), std::uint32_t(rect.height())));
}

} // namespace Ptv::Surfaces
