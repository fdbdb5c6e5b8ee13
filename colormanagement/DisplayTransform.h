#pragma once

#include <cstdint>
#include <memory>

#include "colormanagement/ColorSpaceTransform.h"
#include "colormanagement/PixelFormat.h"

namespace Ptv::ColorManagement {

class GPUShaderPass;
struct GPUShaderPassDesc;

/// A colour-space transform plus the viewing controls of an image viewer:
/// channel view, per-channel scale and offset, exposure (in stops) and the
/// alpha modes of the pixels given and written back. Applied on the processor
/// through the display kernels, or on the graphics card as a shader pass.
class DisplayTransform
{
public:
    DisplayTransform() = default;
    explicit DisplayTransform(ColorSpaceTransformCPtr transform);

    ChannelView getChannelView() const { return m_channelView; }
    void setChannelView(ChannelView view) { m_channelView = view; }
    float getExposure() const { return m_exposure; }
    void setExposure(float exposure) { m_exposure = exposure; }
    const Float4& getScale() const { return m_scale; }
    void setScale(const Float4& scale) { m_scale = scale; }
    const Float4& getOffset() const { return m_offset; }
    void setOffset(const Float4& offset) { m_offset = offset; }
    AlphaMode getInputAlphaMode() const { return m_inputAlphaMode; }
    void setInputAlphaMode(AlphaMode mode) { m_inputAlphaMode = mode; }
    AlphaMode getOutputAlphaMode() const { return m_outputAlphaMode; }
    void setOutputAlphaMode(AlphaMode mode) { m_outputAlphaMode = mode; }
    void setColorSpaceTransform(ColorSpaceTransformCPtr transform) { m_colorSpaceTransform = std::move(transform); }
    const ColorSpaceTransformCPtr& getColorSpaceTransform() const { return m_colorSpaceTransform; }
    /// The held colour-space transform, null when there is none.
    const ColorSpaceTransform* colorSpaceTransformPointer() const { return m_colorSpaceTransform.get(); }

    /// The four scales, each times 2 to the power of the exposure.
    Float4 getExposedScale() const;
    /// True when applying would change nothing.
    bool isIdentity() const;
    /// Applies the viewing controls and the colour-space transform to a buffer
    /// in place; nothing when `isIdentity`, for a format above 18 or for a
    /// channel view above 4. Exceptions of the colour-space transform pass.
    void apply(std::uint32_t width, std::uint32_t height, PixelFormat format, std::int64_t rowStride,
               std::uint8_t* pixels) const;
    /// Forwards to the held transform's preparation.
    void prepare(int maxThreads) const;
    /// Forwards to the held transform's `apply` on float RGBA rows.
    void applyColorSpaceTransform(std::uint32_t width, std::uint32_t height, std::int64_t rowStrideBytes,
                                  float* pixels) const;
    /// A shader pass of the current settings (later changes do not reach it).
    std::shared_ptr<const GPUShaderPass> createGPUShaderPass(const GPUShaderPassDesc& desc) const;

private:
    ColorSpaceTransformCPtr m_colorSpaceTransform;
    ChannelView m_channelView = ChannelView::RGBA;
    Float4 m_scale = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_exposure = 0.0f;
    Float4 m_offset = {0.0f, 0.0f, 0.0f, 0.0f};
    AlphaMode m_inputAlphaMode = AlphaMode::Straight;
    AlphaMode m_outputAlphaMode = AlphaMode::Straight;
};

} // namespace Ptv::ColorManagement
