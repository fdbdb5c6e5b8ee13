#include "iray/types/MDLTypeTextureReference.h"

#include "iray/types/MDLTextureReference.h"

namespace Ptv::IRay {

MDLTypeTextureReference::MDLTypeTextureReference(std::int32_t shape, Modifier modifier)
    : MDLTypeResource(getTypeName(shape), modifier), m_shape(shape)
{
}

std::shared_ptr<MDLTypeTextureReference> MDLTypeTextureReference::create(std::int32_t shape, Modifier modifier)
{
    return std::make_shared<MDLTypeTextureReference>(shape, modifier);
}

MDLPath MDLTypeTextureReference::getTypeName(std::int32_t shape)
{
    switch (shape) {
    case Texture2D:
        return MDLPath("texture_2d");
    case Texture3D:
        return MDLPath("texture_3d");
    case TextureCube:
        return MDLPath("texture_cube");
    case TexturePtex:
        return MDLPath("texture_ptex");
    default:
        return MDLPath("texture");
    }
}

Type::SPtr MDLTypeTextureReference::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(m_shape, modifier);
}

std::shared_ptr<Data> MDLTypeTextureReference::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLTextureReference::create(self);
}

} // namespace Ptv::IRay
