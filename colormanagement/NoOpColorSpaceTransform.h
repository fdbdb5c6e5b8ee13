#pragma once

#include "colormanagement/ColorSpaceTransform.h"

namespace Ptv::ColorManagement {

/// The transform that changes nothing.
class NoOpColorSpaceTransform : public ColorSpaceTransform
{
public:
    bool isNoOp() const override;
    void apply(std::uint32_t width, std::uint32_t height, std::int64_t rowStrideBytes, float* pixels) const override;
    std::shared_ptr<const GPUShaderPass> buildGPUShaderPass(const GPUShaderPassDesc& desc) const override;

protected:
    void doPrepare(int maxThreads) const override;
};

/// The one process-wide no-op transform, created on first use.
ColorSpaceTransformCPtr getSharedNoOpTransform();

} // namespace Ptv::ColorManagement
