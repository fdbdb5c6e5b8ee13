/*
 * Copies a distribution-function value onto a given type, keeping its value.
 */
#include "iray/types/MDLDF.h"

namespace Ptv::IRay {

std::shared_ptr<MDLReference> MDLDF::makeSame(Type::SPtr type) const
{
    return std::make_shared<MDLDF>(std::move(type), getValue());
}

} // namespace Ptv::IRay
