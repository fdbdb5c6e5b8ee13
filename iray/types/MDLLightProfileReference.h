#pragma once

#include "iray/types/MDLReference.h"
#include "iray/types/MDLTypeLightProfileReference.h"

namespace Ptv::IRay {

/// A light-profile value.
class MDLLightProfileReference final : public MDLReference
{
public:
    using MDLReference::MDLReference;

    /// An empty value of the type.
    static std::shared_ptr<MDLLightProfileReference> create(Type::SPtr type);
    /// An empty value of a new type of modifier none.
    static std::shared_ptr<MDLLightProfileReference> create();
    /// A value with that text and a new type of modifier none.
    static std::shared_ptr<MDLLightProfileReference> create(const std::string& text);

protected:
    std::shared_ptr<MDLReference> makeSame(Type::SPtr type) const override;
};

} // namespace Ptv::IRay
