#pragma once

#include "iray/types/MDLDF.h"
#include "iray/types/MDLTypeVDF.h"

namespace Ptv::IRay {

/// A VDF value.
class MDLVDF final : public MDLDF
{
public:
    using MDLDF::MDLDF;

    /// An empty value of the type.
    static std::shared_ptr<MDLVDF> create(Type::SPtr type);
    /// An empty value of a new type of modifier none.
    static std::shared_ptr<MDLVDF> create();

protected:
    std::shared_ptr<MDLReference> makeSame(Type::SPtr type) const override;
};

} // namespace Ptv::IRay
