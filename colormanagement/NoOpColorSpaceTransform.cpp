#include "colormanagement/NoOpColorSpaceTransform.h"

#include "colormanagement/GPUShaderPass.h"

namespace Ptv::ColorManagement {

bool NoOpColorSpaceTransform::isNoOp() const
{
    return true;
}

void NoOpColorSpaceTransform::apply(std::uint32_t, std::uint32_t, std::int64_t, float*) const
{
}

std::shared_ptr<const GPUShaderPass> NoOpColorSpaceTransform::buildGPUShaderPass(const GPUShaderPassDesc& desc) const
{
    return makeNoOpShaderPass(desc);
}

void NoOpColorSpaceTransform::doPrepare(int) const
{
}

ColorSpaceTransformCPtr getSharedNoOpTransform()
{
    static const ColorSpaceTransformCPtr shared = std::make_shared<const NoOpColorSpaceTransform>();
    return shared;
}

} // namespace Ptv::ColorManagement
