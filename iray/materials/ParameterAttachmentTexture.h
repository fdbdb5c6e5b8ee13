#pragma once

#include "iray/materials/ParameterAttachment.h"

#include <string>

namespace Ptv::IRay {

/// An attachment whose function reads a texture: which parameter takes the
/// texture and which the texture coordinates.
class ParameterAttachmentTexture : public ParameterAttachment
{
public:
    using ParameterAttachment::ParameterAttachment;

    virtual std::string getTextureParameterName() const = 0;
    virtual std::string getCoordinateParameterName() const = 0;
    /// A scale the function applies; false (output untouched) when none.
    virtual bool getScalarValue(float& value) const;
};

} // namespace Ptv::IRay
