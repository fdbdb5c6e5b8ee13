#include "colormanagement/DisplayTransform.h"

#include <cmath>
#include <stdexcept>

#include "colormanagement/GPUShaderPass.h"
#include "colormanagement/SpookyHash.h"
#include "colormanagement/displaykernels/DisplayKernels.h"

namespace Ptv::ColorManagement {

namespace {

// The pass of a display transform: the inner pass of its colour-space
// transform (unless the view is Alpha), then the view, scale, offset and
// alpha clamp.
class DisplayGPUShaderPass : public GPUShaderPass
{
public:
    DisplayGPUShaderPass(std::shared_ptr<const GPUShaderPass> innerPass, std::string functionName,
                         const std::string& uniformPrefix, const Float4& scaleValue, const Float4& offsetValue,
                         ChannelView channelView)
        : m_innerPass(std::move(innerPass)),
          m_functionName(std::move(functionName)),
          m_scaleUniformName(uniformPrefix + "_scale"),
          m_offsetUniformName(uniformPrefix + "_offset"),
          m_scaleValue(scaleValue),
          m_offsetValue(offsetValue),
          m_channelView(channelView)
    {
    }

protected:
    std::string shaderText() const override
    {
        std::string text;
        if (innerInUse())
            text += m_innerPass->getShaderText() + "\n";
        text += "uniform vec4 " + m_scaleUniformName + ";\n";
        text += "uniform vec4 " + m_offsetUniformName + ";\n";
        text += "vec4 " + m_functionName + "(in vec4 inPixel)\n";
        text += "{\n";
        text += "    vec4 outPixel;\n";
        switch (m_channelView) {
        case ChannelView::RGBA:
            text += "    outPixel = inPixel;\n";
            break;
        case ChannelView::R:
            text += "    outPixel = inPixel.rrra;\n";
            break;
        case ChannelView::G:
            text += "    outPixel = inPixel.ggga;\n";
            break;
        case ChannelView::B:
            text += "    outPixel = inPixel.bbba;\n";
            break;
        case ChannelView::A:
            text += "    outPixel = inPixel.aaaa;\n";
            break;
        default:
            break;
        }
        text += "    outPixel = outPixel * " + m_scaleUniformName + ";\n";
        text += "    outPixel = outPixel + " + m_offsetUniformName + ";\n";
        text += "    outPixel.a = clamp(outPixel.a, 0.0, 1.0);\n";
        if (innerInUse())
            text += "    outPixel = applyColorSpaceXform(outPixel);\n";
        text += "    return outPixel;\n";
        text += "}\n";
        return text;
    }

    ShaderPassId id() const override
    {
        SpookyHash hash = makeShaderPassHash();
        hash.addString(m_functionName);
        hash.addString(m_scaleUniformName);
        hash.addUInt32(std::uint32_t(m_channelView));
        if (innerInUse())
            hash.addId(m_innerPass->getId());
        return hash.id();
    }

    int textureCount() const override { return innerInUse() ? m_innerPass->getTextureCount() : 0; }
    GPUTextureDesc textureDesc(unsigned index) const override
    {
        if (!innerInUse())
            throw std::runtime_error("No textures");
        return m_innerPass->getTextureDesc(index);
    }
    std::string textureName(unsigned index) const override
    {
        if (!innerInUse())
            throw std::runtime_error("No textures");
        return m_innerPass->getTextureName(index);
    }
    const void* textureData(unsigned index) const override
    {
        if (!innerInUse())
            throw std::runtime_error("No textures");
        return m_innerPass->getTextureData(index);
    }
    int uniformCount() const override { return 2 + (innerInUse() ? m_innerPass->getUniformCount() : 0); }
    GPUUniform uniform(unsigned index) const override
    {
        if (index == 0)
            return GPUUniform{m_scaleUniformName.c_str(), GPUFloat4(m_scaleValue)};
        if (index == 1)
            return GPUUniform{m_offsetUniformName.c_str(), GPUFloat4(m_offsetValue)};
        // Indices past the inner pass's own uniforms are out of bounds here,
        // whatever the inner pass would answer.
        if (index >= unsigned(uniformCount()))
            throw std::runtime_error("Uniform index out of bounds");
        return m_innerPass->getUniform(index - 2);
    }

private:
    bool innerInUse() const { return m_innerPass && m_channelView != ChannelView::A; }

    std::shared_ptr<const GPUShaderPass> m_innerPass;
    std::string m_functionName;
    std::string m_scaleUniformName;
    std::string m_offsetUniformName;
    Float4 m_scaleValue;
    Float4 m_offsetValue;
    ChannelView m_channelView;
};

} // namespace

DisplayTransform::DisplayTransform(ColorSpaceTransformCPtr transform)
    : m_colorSpaceTransform(std::move(transform))
{
}

Float4 DisplayTransform::getExposedScale() const
{
    const float factor = std::pow(2.0f, m_exposure);
    return {m_scale[0] * factor, m_scale[1] * factor, m_scale[2] * factor, m_scale[3] * factor};
}

bool DisplayTransform::isIdentity() const
{
    if (m_inputAlphaMode != m_outputAlphaMode)
        return false;
    if (m_channelView != ChannelView::RGBA)
        return false;
    for (float s : m_scale) {
        if (!(s == 1.0f))
            return false;
    }
    if (!(m_exposure == 0.0f))
        return false;
    for (float o : m_offset) {
        if (!(o == 0.0f))
            return false;
    }
    return !m_colorSpaceTransform || m_colorSpaceTransform->isNoOp();
}

void DisplayTransform::apply(std::uint32_t width, std::uint32_t height, PixelFormat format, std::int64_t rowStride,
                             std::uint8_t* pixels) const
{
    if (isIdentity())
        return;
    const float factor = std::pow(2.0f, m_exposure);
    const float scale[4] = {m_scale[0] * factor, m_scale[1] * factor, m_scale[2] * factor, m_scale[3]};
    const float* offset = m_offset.data();
    const DisplayRowTransform record{this, &width};
    switch (m_channelView) {
    case ChannelView::RGBA:
        displayPixelRowsRGBA(&record, width, height, format, m_inputAlphaMode, m_outputAlphaMode, scale, offset,
                             rowStride, pixels);
        break;
    case ChannelView::R:
        displayPixelRowsR(&record, width, height, format, m_inputAlphaMode, m_outputAlphaMode, scale, offset,
                          rowStride, pixels);
        break;
    case ChannelView::G:
        displayPixelRowsG(&record, width, height, format, m_inputAlphaMode, m_outputAlphaMode, scale, offset,
                          rowStride, pixels);
        break;
    case ChannelView::B:
        displayPixelRowsB(&record, width, height, format, m_inputAlphaMode, m_outputAlphaMode, scale, offset,
                          rowStride, pixels);
        break;
    case ChannelView::A:
        displayPixelRowsA(width, height, format, m_inputAlphaMode, m_outputAlphaMode, scale, offset, rowStride,
                          pixels);
        break;
    default:
        break;
    }
}

void DisplayTransform::prepare(int maxThreads) const
{
    if (m_colorSpaceTransform)
        m_colorSpaceTransform->prepare(maxThreads);
}

void DisplayTransform::applyColorSpaceTransform(std::uint32_t width, std::uint32_t height,
                                                std::int64_t rowStrideBytes, float* pixels) const
{
    if (m_colorSpaceTransform)
        m_colorSpaceTransform->apply(width, height, rowStrideBytes, pixels);
}

std::shared_ptr<const GPUShaderPass> DisplayTransform::createGPUShaderPass(const GPUShaderPassDesc& desc) const
{
    GPUShaderPassDesc inner = desc;
    inner.functionName = "applyColorSpaceXform";
    std::shared_ptr<const GPUShaderPass> innerPass;
    if (m_colorSpaceTransform)
        innerPass = m_colorSpaceTransform->createGPUShaderPass(inner);
    const float factor = std::pow(2.0f, m_exposure);
    const Float4 scale = {m_scale[0] * factor, m_scale[1] * factor, m_scale[2] * factor, m_scale[3] * factor};
    return std::make_shared<DisplayGPUShaderPass>(std::move(innerPass), desc.functionName, desc.uniformPrefix, scale,
                                                  m_offset, m_channelView);
}

} // namespace Ptv::ColorManagement
