/*
 * Feeds pixel rows to a caller's function through the shared row pipeline, with the channels left
 * in their order.
 */
#include "colormanagement/PixelRows.h"

#include "colormanagement/displaykernels/RowPipeline.h"

namespace Ptv::ColorManagement {

void processPixelRows(const std::function<void(float* scratchRow)>& rowOperation, std::uint32_t width,
                      std::uint32_t height, PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode,
                      const Float4& scale, const Float4& offset, std::int64_t rowStride, std::uint8_t* pixels)
{
    // The pipeline takes a non-const lvalue; as this lambda has no runs(), it sends each row
    // through the scratch row.
    auto operation = [&rowOperation](float* scratchRow) { rowOperation(scratchRow); };
    RowPipeline::runDisplayPipeline<ChannelView::RGBA>(operation, width, height, format, inputAlphaMode, outputAlphaMode,
                                              scale.data(), offset.data(), rowStride, pixels);
}

} // namespace Ptv::ColorManagement
