#include "iray/types/MDLTypeVDF.h"

#include "iray/types/MDLVDF.h"

namespace Ptv::IRay {

MDLTypeVDF::MDLTypeVDF(Modifier modifier) : MDLTypeDF(MDLPath("vdf"), modifier)
{
}

std::shared_ptr<MDLTypeVDF> MDLTypeVDF::create(Modifier modifier)
{
    return std::make_shared<MDLTypeVDF>(modifier);
}

Type::SPtr MDLTypeVDF::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeVDF::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLVDF::create(self);
}

} // namespace Ptv::IRay
