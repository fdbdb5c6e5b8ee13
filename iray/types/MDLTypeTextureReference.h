#pragma once

#include "iray/types/MDLTypeResource.h"

namespace Ptv::IRay {

/// A texture type of a shape: "mdl::texture_2d", "mdl::texture_3d",
/// "mdl::texture_cube", "mdl::texture_ptex", "mdl::texture" for any other
/// shape.
class MDLTypeTextureReference final : public MDLTypeResource
{
public:
    enum Shape : std::int32_t { Texture2D = 0, Texture3D = 1, TextureCube = 2, TexturePtex = 3 };

    MDLTypeTextureReference(std::int32_t shape, Modifier modifier = None);

    static std::shared_ptr<MDLTypeTextureReference> create(std::int32_t shape, Modifier modifier = None);
    static MDLPath getTypeName(std::int32_t shape);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// An empty texture reference sharing `self`.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;

    std::int32_t getShape() const { return m_shape; }

private:
    std::int32_t m_shape;
};

} // namespace Ptv::IRay
