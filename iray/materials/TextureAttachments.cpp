/*
 * Picks the attachment by testing the dynamic type of the parameter case by case, makes a new one
 * for the given context on each call and keeps no state between calls.
 */
#include "iray/materials/TextureAttachments.h"

#include "iray/materials/ParameterAttachmentFileTexture.h"
#include "iray/materials/ParameterAttachmentNVIDIATangentSpaceNormalTexture.h"
#include "iray/types/MDLTypeColor.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "iray/types/MDLTypeVector.h"

namespace Ptv::IRay {

ParameterAttachment::SPtr createDefaultParameterAttachment(Context& context, const Type::SPtr& parameterType,
                                                           const Type::SPtr& textureType)
{
    // A dynamic_cast of null gives null, so an empty texture type is turned away here too.
    if (!dynamic_cast<const MDLTypeTextureReference*>(textureType.get()) || !parameterType)
        return nullptr;
    const Type* type = parameterType.get();
    if (dynamic_cast<const MDLTypeColor*>(type) || dynamic_cast<const MDLTypeFloat*>(type))
        return std::make_shared<ParameterAttachmentFileTexture>(context);
    if (const auto* vector = dynamic_cast<const MDLTypeVector*>(type)) {
        // Both size and element type must fit: a vector of four floats, or of three elements that
        // are not floats, gets no attachment.
        if (vector->getSize() == 3 && dynamic_cast<const MDLTypeFloat*>(vector->getElementType(0).get()))
            return std::make_shared<ParameterAttachmentNVIDIATangentSpaceNormalTexture>(context);
        return nullptr;
    }
    if (dynamic_cast<const MDLTypeTextureReference*>(type))
        return std::make_shared<ParameterAttachmentFileTexture>(context);
    return nullptr;
}

} // namespace Ptv::IRay
