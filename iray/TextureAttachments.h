#pragma once

// Textures driving material parameters: the choice of the attachment for a
// parameter type. (The sampler graphs come with the material instances.)

#include "iray/ParameterAttachment.h"
#include "iray/Type.h"

namespace Ptv::IRay {

class Context;

/// The default attachment that drives a parameter of the type from a
/// texture of the texture type: the file-texture lookup for colour, float
/// and texture parameters, the tangent-space normal-map lookup for a vector
/// of three floats; empty for any other type, or when the texture type is
/// no texture type.
ParameterAttachment::SPtr createDefaultParameterAttachment(Context& context, const Type::SPtr& parameterType,
                                                           const Type::SPtr& textureType);

} // namespace Ptv::IRay
