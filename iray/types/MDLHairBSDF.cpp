/*
 * Builds hair BSDF values by handing a type to make_shared; makeSame also passes on the current
 * value, under the type it is given.
 */
#include "iray/types/MDLHairBSDF.h"

namespace Ptv::IRay {

std::shared_ptr<MDLHairBSDF> MDLHairBSDF::create(Type::SPtr type)
{
    return std::make_shared<MDLHairBSDF>(std::move(type));
}

std::shared_ptr<MDLHairBSDF> MDLHairBSDF::create()
{
    return create(MDLTypeHairBSDF::create());
}

std::shared_ptr<MDLReference> MDLHairBSDF::makeSame(Type::SPtr type) const
{
    return std::make_shared<MDLHairBSDF>(std::move(type), getValue());
}

} // namespace Ptv::IRay
