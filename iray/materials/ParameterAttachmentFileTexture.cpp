/*
 * Resolves the file-texture function once, at construction, and hands it to the base.
 */
#include "iray/materials/ParameterAttachmentFileTexture.h"

namespace Ptv::IRay {

ParameterAttachmentFileTexture::ParameterAttachmentFileTexture(Context& context)
    : ParameterAttachmentTexture(resolve(context, "mdl::base::file_texture"))
{
}

} // namespace Ptv::IRay
