#pragma once

#include "iray/types/MDLDF.h"
#include "iray/types/MDLTypeHairBSDF.h"

namespace Ptv::IRay {

/// A hair BSDF value.
class MDLHairBSDF final : public MDLDF
{
public:
    using MDLDF::MDLDF;

    /// An empty value of the type.
    static std::shared_ptr<MDLHairBSDF> create(Type::SPtr type);
    /// An empty value of a new type of modifier none.
    static std::shared_ptr<MDLHairBSDF> create();

protected:
    std::shared_ptr<MDLReference> makeSame(Type::SPtr type) const override;
};

} // namespace Ptv::IRay
