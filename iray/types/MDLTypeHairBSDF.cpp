#include "iray/types/MDLTypeHairBSDF.h"

#include "iray/types/MDLHairBSDF.h"

namespace Ptv::IRay {

MDLTypeHairBSDF::MDLTypeHairBSDF(Modifier modifier) : MDLTypeDF(MDLPath("hair_bsdf"), modifier)
{
}

std::shared_ptr<MDLTypeHairBSDF> MDLTypeHairBSDF::create(Modifier modifier)
{
    return std::make_shared<MDLTypeHairBSDF>(modifier);
}

Type::SPtr MDLTypeHairBSDF::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeHairBSDF::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLHairBSDF::create(self);
}

} // namespace Ptv::IRay
