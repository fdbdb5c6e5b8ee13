#include "colormanagement/GPUShaderPass.h"

#include <stdexcept>

#include "colormanagement/SpookyHash.h"

namespace Ptv::ColorManagement {

unsigned GPUTextureDesc::bytesPerComponent(std::uint32_t type)
{
    switch (type) {
    case 0:
        return 1;
    case 1:
    case 2:
        return 2;
    case 3:
        return 4;
    default:
        return 0;
    }
}

std::uint64_t GPUTextureDesc::getDataSize() const
{
    return std::uint64_t(counts[0]) * counts[1] * counts[2] * counts[3] * bytesPerComponent(componentType);
}

GPUShaderPassSimple::GPUShaderPassSimple(std::function<std::string()> textGenerator, ShaderPassId id)
    : m_textGenerator(std::move(textGenerator)), m_id(id)
{
}

std::string GPUShaderPassSimple::shaderText() const
{
    return m_textGenerator();
}

ShaderPassId GPUShaderPassSimple::id() const
{
    return m_id;
}

int GPUShaderPassSimple::textureCount() const
{
    return 0;
}

GPUTextureDesc GPUShaderPassSimple::textureDesc(unsigned) const
{
    throw std::runtime_error("No textures");
}

std::string GPUShaderPassSimple::textureName(unsigned) const
{
    throw std::runtime_error("No textures");
}

const void* GPUShaderPassSimple::textureData(unsigned) const
{
    throw std::runtime_error("No textures");
}

int GPUShaderPassSimple::uniformCount() const
{
    return 0;
}

GPUUniform GPUShaderPassSimple::uniform(unsigned) const
{
    throw std::runtime_error("No uniforms");
}

std::shared_ptr<const GPUShaderPass> makeNoOpShaderPass(const GPUShaderPassDesc& desc)
{
    SpookyHash hash = makeShaderPassHash();
    hash.addString(desc.functionName);
    hash.addText("NoOpColorSpaceTransform");
    const std::string name = desc.functionName;
    return std::make_shared<GPUShaderPassSimple>(
        [name]() { return "vec4 " + name + "(in vec4 inPixel)\n{\n    return inPixel;\n}\n"; }, hash.id());
}

} // namespace Ptv::ColorManagement
