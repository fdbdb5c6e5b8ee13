#include "iray/types/MDLVDF.h"

namespace Ptv::IRay {

std::shared_ptr<MDLVDF> MDLVDF::create(Type::SPtr type)
{
    return std::make_shared<MDLVDF>(std::move(type));
}

std::shared_ptr<MDLVDF> MDLVDF::create()
{
    return create(MDLTypeVDF::create());
}

std::shared_ptr<MDLReference> MDLVDF::makeSame(Type::SPtr type) const
{
    return std::make_shared<MDLVDF>(std::move(type), getValue());
}

} // namespace Ptv::IRay
