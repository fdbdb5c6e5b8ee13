#pragma once

#include "iray/materials/ParameterAttachmentTexture.h"

namespace Ptv::IRay {

/// A tangent-space normal-map lookup: texture "texture", coordinates
/// "uvw", the scalar 1.0, and the two flip parameters.
class ParameterAttachmentTangentSpaceNormalTexture : public ParameterAttachmentTexture
{
public:
    /// The function of that database name.
    ParameterAttachmentTangentSpaceNormalTexture(Context& context, const std::string& name);

    std::string getTextureParameterName() const override { return "texture"; }
    std::string getCoordinateParameterName() const override { return "uvw"; }
    bool getScalarValue(float& value) const override;
    std::string getFlipTangentUParameterName() const { return "flip_tangent_u"; }
    std::string getFlipTangentVParameterName() const { return "flip_tangent_v"; }
};

} // namespace Ptv::IRay
