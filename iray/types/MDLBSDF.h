#pragma once

#include "iray/types/MDLDF.h"
#include "iray/types/MDLTypeBSDF.h"

namespace Ptv::IRay {

/// A BSDF value.
class MDLBSDF final : public MDLDF
{
public:
    using MDLDF::MDLDF;

    /// An empty value of the type.
    static std::shared_ptr<MDLBSDF> create(Type::SPtr type);
    /// An empty value of a new type of modifier none.
    static std::shared_ptr<MDLBSDF> create();

protected:
    std::shared_ptr<MDLReference> makeSame(Type::SPtr type) const override;
};

} // namespace Ptv::IRay
