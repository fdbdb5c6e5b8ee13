#pragma once

#include "iray/types/MDLReference.h"
#include "iray/types/MDLTypeTextureReference.h"

namespace Ptv::IRay {

/// A texture value: the database name of a texture, empty for none.
class MDLTextureReference final : public MDLReference
{
public:
    using MDLReference::MDLReference;

    /// An empty texture reference of the type.
    static std::shared_ptr<MDLTextureReference> create(Type::SPtr type);
    /// An empty texture reference of a new texture type of that shape and
    /// modifier.
    static std::shared_ptr<MDLTextureReference> create(std::int32_t shape, Type::Modifier modifier);

protected:
    std::shared_ptr<MDLReference> makeSame(Type::SPtr type) const override;
};

} // namespace Ptv::IRay
