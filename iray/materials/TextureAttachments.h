#pragma once

// Textures driving material parameters: the choice of the attachment for a
// parameter type and the graph of sampler calls that feeds the parameter.

#include "iray/materials/ParameterAttachment.h"
#include "iray/types/Data.h"
#include "iray/materials/ParameterAttachmentData.h"
#include "iray/scene/Texture.h"
#include "iray/types/Type.h"

#include <string>

namespace Ptv::IRay {

class Context;
class FunctionDefinition;
class MaterialInstanceProxy;

/// The default attachment that drives a parameter of the type from a
/// texture of the texture type: the file-texture lookup for colour, float
/// and texture parameters, the tangent-space normal-map lookup for a vector
/// of three floats; empty for any other type, or when the texture type is
/// no texture type.
ParameterAttachment::SPtr createDefaultParameterAttachment(Context& context, const Type::SPtr& parameterType,
                                                           const Type::SPtr& textureType);

/// The argument that makes a parameter of the type follow the texture: a
/// texture reference for a texture parameter, otherwise a call value
/// naming the last call of a generated sampler graph (sampler, coordinate
/// chain carrying the tiling, field access for a struct result), whose
/// record then fills the slot. Sets the texture's gamma from the gamma type
/// and usage when it has none. Empty on failure (the slot untouched).
Data::SPtr buildTextureSamplerValue(Context& context, ParameterAttachmentData::SPtr& slot, const Type::SPtr& parameterType,
                                    std::int32_t gammaType, const std::string& usage, const Texture::SPtr& texture,
                                    const ParameterAttachment::SPtr& attachment);

/// A new call of the definition registered with the context's material
/// instance manager under a new "texture_sampler_material_" key; empty
/// without a definition or when the call cannot be made.
std::shared_ptr<MaterialInstanceProxy> createTextureSamplerCall(Context& context,
                                                                const std::shared_ptr<FunctionDefinition>& definition);

/// The key the next sampler call would get for the definition name, and
/// the counter advanced.
std::string makeTextureSamplerKey(const std::string& definitionName);

} // namespace Ptv::IRay
