/*
 * Builds EDF values by handing a type to make_shared; makeSame also passes on the current value,
 * under the type given.
 */
#include "iray/types/MDLEDF.h"

namespace Ptv::IRay {

std::shared_ptr<MDLEDF> MDLEDF::create(Type::SPtr type)
{
    return std::make_shared<MDLEDF>(std::move(type));
}

std::shared_ptr<MDLEDF> MDLEDF::create()
{
    return create(MDLTypeEDF::create());
}

std::shared_ptr<MDLReference> MDLEDF::makeSame(Type::SPtr type) const
{
    return std::make_shared<MDLEDF>(std::move(type), getValue());
}

} // namespace Ptv::IRay
