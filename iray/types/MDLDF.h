#pragma once

#include "iray/types/MDLReference.h"

namespace Ptv::IRay {

/// A distribution-function value. Every create operation leaves its text
/// empty: it stands for no distribution function of its type.
class MDLDF : public MDLReference
{
public:
    using MDLReference::MDLReference;

protected:
    std::shared_ptr<MDLReference> makeSame(Type::SPtr type) const override;
};

} // namespace Ptv::IRay
