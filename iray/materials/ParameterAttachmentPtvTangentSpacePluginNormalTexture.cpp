/*
 * Hands its function name to the tangent-space base; the mode and the force flag stay at 0 and
 * false until set.
 */
#include "iray/materials/ParameterAttachmentPtvTangentSpacePluginNormalTexture.h"

namespace Ptv::IRay {

ParameterAttachmentPtvTangentSpacePluginNormalTexture::ParameterAttachmentPtvTangentSpacePluginNormalTexture(
    Context& context)
    : ParameterAttachmentTangentSpaceNormalTexture(context,
                                                   "mdl::ptv::base::core::tangent_space_plugin_normal_texture")
{
}

} // namespace Ptv::IRay
