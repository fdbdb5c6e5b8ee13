/*
 * Connects display transforms to the shared row pipeline, with one entry per channel view. Each
 * entry forwards to applyDisplayView, which builds a row operation and hands it to the pipeline.
 * For each row the pipeline first asks runs(): if it answers true, the row is unpacked to the
 * scratch row, the colour-space transform is applied there and the row is packed back; if false,
 * pixels are converted in place. The record must outlive the call, as it is read again for each
 * row.
 */
#include "colormanagement/displaykernels/DisplayKernels.h"

#include "colormanagement/ColorSpaceTransform.h"
#include "colormanagement/DisplayTransform.h"
#include "colormanagement/displaykernels/RowPipeline.h"

namespace Ptv::ColorManagement {

namespace {

// The row operation of the colour views: the display transform's colour-space
// transform, looked up through the record anew for every row.
struct DisplayColourRow
{
    // May be null, which counts as having no colour-space transform.
    const DisplayRowTransform* record;

    const ColorSpaceTransform* transform() const
    {
        // A missing link does not stop the display: swizzle, scale, offset and clamping still take
        // place.
        if (!record || !record->displayTransform)
            return nullptr;
        return record->displayTransform->colorSpaceTransformPointer();
    }

    // Without a colour-space transform the row needs no scratch row.
    bool runs() const { return transform() != nullptr; }

    void operator()(float* scratch) const
    {
        const ColorSpaceTransform* found = transform();
        // The pipeline has asked runs() just before, but the pointer is fetched anew here and so
        // is checked again.
        if (!found)
            return;
        // This width comes from the record, while the scratch row is sized by the width given to
        // the pipeline, so the record's must not be larger. A null pointer gives a row of 0
        // pixels.
        const std::uint32_t width = record->width ? *record->width : 0;
        // A working pixel is four floats, 16 bytes, so a width of 100 gives a stride of 1600.
        found->apply(width, 1, std::int64_t(width) * 16, scratch);
    }
};

// The Alpha view never runs the colour-space transform.
struct DisplayAlphaRow
{
    // A constant false sends each row down the in-place path, so the call operator below exists
    // only to satisfy the pipeline's template.
    bool runs() const { return false; }
    void operator()(float*) const {}
};

} // namespace

template <ChannelView View>
void applyDisplayView(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                      PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                      const float* offset, std::int64_t stride, std::uint8_t* pixels)
{
    // Decided at compile time, so the Alpha kernel contains no access to the record.
    if constexpr (View == ChannelView::A) {
        DisplayAlphaRow operation;
        RowPipeline::runDisplayPipeline<View>(operation, width, height, format, inputAlphaMode, outputAlphaMode, scale, offset,
                                     stride, pixels);
    } else {
        // The pipeline takes the operation by non-const reference, so it has to be a named object,
        // and it serves all rows of the call.
        DisplayColourRow operation{record};
        RowPipeline::runDisplayPipeline<View>(operation, width, height, format, inputAlphaMode, outputAlphaMode, scale, offset,
                                     stride, pixels);
    }
}

// The template body is visible only here, so these instantiations supply the code that the
// header's extern template declarations promise. A new view needs a line in both places, or its
// callers fail to link.
template void applyDisplayView<ChannelView::RGBA>(const DisplayRowTransform*, std::uint32_t, std::uint32_t,
                                                   PixelFormat, AlphaMode, AlphaMode, const float*, const float*,
                                                   std::int64_t, std::uint8_t*);
template void applyDisplayView<ChannelView::R>(const DisplayRowTransform*, std::uint32_t, std::uint32_t, PixelFormat,
                                                AlphaMode, AlphaMode, const float*, const float*, std::int64_t,
                                                std::uint8_t*);
template void applyDisplayView<ChannelView::G>(const DisplayRowTransform*, std::uint32_t, std::uint32_t, PixelFormat,
                                                AlphaMode, AlphaMode, const float*, const float*, std::int64_t,
                                                std::uint8_t*);
template void applyDisplayView<ChannelView::B>(const DisplayRowTransform*, std::uint32_t, std::uint32_t, PixelFormat,
                                                AlphaMode, AlphaMode, const float*, const float*, std::int64_t,
                                                std::uint8_t*);
template void applyDisplayView<ChannelView::A>(const DisplayRowTransform*, std::uint32_t, std::uint32_t, PixelFormat,
                                                AlphaMode, AlphaMode, const float*, const float*, std::int64_t,
                                                std::uint8_t*);

void displayPixelRowsRGBA(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                          PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                          const float* offset, std::int64_t stride, std::uint8_t* pixels)
{
    applyDisplayView<ChannelView::RGBA>(record, width, height, format, inputAlphaMode, outputAlphaMode, scale, offset,
                                        stride, pixels);
}

// The single-colour views copy one channel into R, G and B and keep alpha, before scale and
// offset. In grey layouts the three colour lanes are equal, so the R, G and B views select the
// same values.
void displayPixelRowsR(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                       PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                       const float* offset, std::int64_t stride, std::uint8_t* pixels)
{
    applyDisplayView<ChannelView::R>(record, width, height, format, inputAlphaMode, outputAlphaMode, scale, offset,
                                     stride, pixels);
}

void displayPixelRowsG(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                       PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                       const float* offset, std::int64_t stride, std::uint8_t* pixels)
{
    applyDisplayView<ChannelView::G>(record, width, height, format, inputAlphaMode, outputAlphaMode, scale, offset,
                                     stride, pixels);
}

void displayPixelRowsB(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                       PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                       const float* offset, std::int64_t stride, std::uint8_t* pixels)
{
    applyDisplayView<ChannelView::B>(record, width, height, format, inputAlphaMode, outputAlphaMode, scale, offset,
                                     stride, pixels);
}

void displayPixelRowsA(std::uint32_t width, std::uint32_t height, PixelFormat format, AlphaMode inputAlphaMode,
                       AlphaMode outputAlphaMode, const float* scale, const float* offset, std::int64_t stride,
                       std::uint8_t* pixels)
{
    // Null is fine here because the Alpha branch does not use the record. For layouts without
    // stored alpha, this view works on 1.0, then scaled, offset and clamped like other values.
    applyDisplayView<ChannelView::A>(nullptr, width, height, format, inputAlphaMode, outputAlphaMode, scale, offset,
                                     stride, pixels);
}

} // namespace Ptv::ColorManagement
