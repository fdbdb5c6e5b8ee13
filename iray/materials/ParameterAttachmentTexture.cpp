/*
 * Gives the no-scalar answer for attachments that do not override it.
 */
#include "iray/materials/ParameterAttachmentTexture.h"

namespace Ptv::IRay {

bool ParameterAttachmentTexture::getScalarValue(float&) const
{
    return false;
}

} // namespace Ptv::IRay
