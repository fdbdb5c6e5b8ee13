/*
 * Supplies one fixed function name; the tangent-space base resolves it and provides the parameter
 * names and scalar.
 */
#include "iray/materials/ParameterAttachmentNVIDIATangentSpaceNormalTexture.h"

namespace Ptv::IRay {

ParameterAttachmentNVIDIATangentSpaceNormalTexture::ParameterAttachmentNVIDIATangentSpaceNormalTexture(
    Context& context)
    : ParameterAttachmentTangentSpaceNormalTexture(context, "mdl::base::tangent_space_normal_texture")
{
}

} // namespace Ptv::IRay
