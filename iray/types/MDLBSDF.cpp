/*
 * Creates BSDF values and copies them; makeSame keeps the copy an MDLBSDF, where the inherited
 * version would yield a plain MDLDF.
 */
#include "iray/types/MDLBSDF.h"

namespace Ptv::IRay {

std::shared_ptr<MDLBSDF> MDLBSDF::create(Type::SPtr type)
{
    return std::make_shared<MDLBSDF>(std::move(type));
}

std::shared_ptr<MDLBSDF> MDLBSDF::create()
{
    return create(MDLTypeBSDF::create());
}

std::shared_ptr<MDLReference> MDLBSDF::makeSame(Type::SPtr type) const
{
    return std::make_shared<MDLBSDF>(std::move(type), getValue());
}

} // namespace Ptv::IRay
