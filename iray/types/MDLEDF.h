#pragma once

#include "iray/types/MDLDF.h"
#include "iray/types/MDLTypeEDF.h"

namespace Ptv::IRay {

/// A EDF value.
class MDLEDF final : public MDLDF
{
public:
    using MDLDF::MDLDF;

    /// An empty value of the type.
    static std::shared_ptr<MDLEDF> create(Type::SPtr type);
    /// An empty value of a new type of modifier none.
    static std::shared_ptr<MDLEDF> create();

protected:
    std::shared_ptr<MDLReference> makeSame(Type::SPtr type) const override;
};

} // namespace Ptv::IRay
