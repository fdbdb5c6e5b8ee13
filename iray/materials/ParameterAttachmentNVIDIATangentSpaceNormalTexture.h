/*
 * Narrows the tangent-space normal lookup to a single function and inherits the parameter names,
 * the scalar and the flip names unchanged.
 */
#pragma once

#include "iray/materials/ParameterAttachmentTangentSpaceNormalTexture.h"

namespace Ptv::IRay {

/// The normal-map lookup "::base::tangent_space_normal_texture".
class ParameterAttachmentNVIDIATangentSpaceNormalTexture final : public ParameterAttachmentTangentSpaceNormalTexture
{
public:
    explicit ParameterAttachmentNVIDIATangentSpaceNormalTexture(Context& context);
};

} // namespace Ptv::IRay
