/*
 * Resolves the named function for the texture base and reports a scalar of 1.0, even when the
 * function was not found and the definition is null.
 */
#include "iray/materials/ParameterAttachmentTangentSpaceNormalTexture.h"

namespace Ptv::IRay {

ParameterAttachmentTangentSpaceNormalTexture::ParameterAttachmentTangentSpaceNormalTexture(Context& context,
                                                                                           const std::string& name)
    : ParameterAttachmentTexture(resolve(context, name))
{
}

bool ParameterAttachmentTangentSpaceNormalTexture::getScalarValue(float& value) const
{
    value = 1.0f;
    return true;
}

} // namespace Ptv::IRay
