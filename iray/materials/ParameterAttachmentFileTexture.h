#pragma once

#include "iray/materials/ParameterAttachmentTexture.h"

namespace Ptv::IRay {

/// The file-texture lookup "::base::file_texture": texture "texture",
/// coordinates "uvw", no scalar.
class ParameterAttachmentFileTexture final : public ParameterAttachmentTexture
{
public:
    explicit ParameterAttachmentFileTexture(Context& context);

    std::string getTextureParameterName() const override { return "texture"; }
    std::string getCoordinateParameterName() const override { return "uvw"; }
};

} // namespace Ptv::IRay
