/*
 * Creates texture references and overrides makeSame, so that the inherited clone methods return an
 * MDLTextureReference with the same text. The shape overload builds the texture type first, then
 * delegates.
 */
#include "iray/types/MDLTextureReference.h"

namespace Ptv::IRay {

std::shared_ptr<MDLTextureReference> MDLTextureReference::create(Type::SPtr type)
{
    return std::make_shared<MDLTextureReference>(std::move(type));
}

std::shared_ptr<MDLTextureReference> MDLTextureReference::create(std::int32_t shape, Type::Modifier modifier)
{
    return create(MDLTypeTextureReference::create(shape, modifier));
}

std::shared_ptr<MDLReference> MDLTextureReference::makeSame(Type::SPtr type) const
{
    return std::make_shared<MDLTextureReference>(std::move(type), getValue());
}

} // namespace Ptv::IRay
