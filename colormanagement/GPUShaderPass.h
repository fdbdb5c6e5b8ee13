#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "colormanagement/PixelFormat.h"

namespace Ptv::ColorManagement {

/// 128-bit identifier of a shader pass text: the two result words of the
/// pass hash (SpookyHash V2 with the shader pass seeds).
struct ShaderPassId
{
    std::uint64_t first = 0;
    std::uint64_t second = 0;

    bool operator==(const ShaderPassId&) const = default;
};

/// What a renderer asks of a transform: the name the GLSL function must have,
/// the start of the uniform names, and a value handed on to nested requests.
struct GPUShaderPassDesc
{
    std::string functionName;
    std::string uniformPrefix;
    std::uint32_t language = 0;
};

using GPUFloat2 = std::array<float, 2>;
using GPUFloat3 = std::array<float, 3>;
using GPUFloat4 = std::array<float, 4>;
/// Value of a uniform; the passes of this system produce alternative 2, four
/// floats (a GLSL vec4).
using GPUUniformValue = std::variant<float, GPUFloat2, GPUFloat4, GPUFloat3, std::int32_t, std::uint32_t, bool>;

/// A uniform of a pass: its name (owned by the pass) and current value.
struct GPUUniform
{
    const char* name = nullptr;
    GPUUniformValue value;
};

/// Description of a texture a pass needs (no pass of this system has one).
struct GPUTextureDesc
{
    std::uint32_t kind = 0;
    /// 0 one byte per component, 1 and 2 two bytes, 3 four bytes.
    std::uint32_t componentType = 0;
    std::uint32_t counts[4] = {0, 0, 0, 0};

    static unsigned bytesPerComponent(std::uint32_t type);
    std::uint64_t getDataSize() const;
};

/// A transform carried to the graphics card as GLSL: one function taking the
/// pixel as `inPixel` and returning a vec4, its uniforms and textures, and an
/// identifier of its text. Passes are immutable once built.
class GPUShaderPass
{
public:
    virtual ~GPUShaderPass() = default;

    std::string getShaderText() const { return shaderText(); }
    ShaderPassId getId() const { return id(); }
    int getTextureCount() const { return textureCount(); }
    GPUTextureDesc getTextureDesc(unsigned index) const { return textureDesc(index); }
    std::string getTextureName(unsigned index) const { return textureName(index); }
    const void* getTextureData(unsigned index) const { return textureData(index); }
    int getUniformCount() const { return uniformCount(); }
    GPUUniform getUniform(unsigned index) const { return uniform(index); }

protected:
    virtual std::string shaderText() const = 0;
    virtual ShaderPassId id() const = 0;
    virtual int textureCount() const = 0;
    virtual GPUTextureDesc textureDesc(unsigned index) const = 0;
    virtual std::string textureName(unsigned index) const = 0;
    virtual const void* textureData(unsigned index) const = 0;
    virtual int uniformCount() const = 0;
    virtual GPUUniform uniform(unsigned index) const = 0;
};

/// A pass whose text comes from a generator, without uniforms or textures.
class GPUShaderPassSimple : public GPUShaderPass
{
public:
    GPUShaderPassSimple(std::function<std::string()> textGenerator, ShaderPassId id);

protected:
    std::string shaderText() const override;
    ShaderPassId id() const override;
    int textureCount() const override;
    GPUTextureDesc textureDesc(unsigned index) const override;
    std::string textureName(unsigned index) const override;
    const void* textureData(unsigned index) const override;
    int uniformCount() const override;
    GPUUniform uniform(unsigned index) const override;

private:
    std::function<std::string()> m_textGenerator;
    ShaderPassId m_id;
};

/// The pass of the transform that changes nothing: a function named by the
/// request that returns its argument.
std::shared_ptr<const GPUShaderPass> makeNoOpShaderPass(const GPUShaderPassDesc& desc);

} // namespace Ptv::ColorManagement
