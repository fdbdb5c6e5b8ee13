/*
 * Defines the BSDF type by a fixed name and a modifier. It adds no state, so a copy with another
 * modifier is simply a new object made by create, and the factory goes unused.
 */
#include "iray/types/MDLTypeBSDF.h"

#include "iray/types/MDLBSDF.h"

namespace Ptv::IRay {

MDLTypeBSDF::MDLTypeBSDF(Modifier modifier) : MDLTypeDF(MDLPath("bsdf"), modifier)
{
}

std::shared_ptr<MDLTypeBSDF> MDLTypeBSDF::create(Modifier modifier)
{
    return std::make_shared<MDLTypeBSDF>(modifier);
}

Type::SPtr MDLTypeBSDF::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeBSDF::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLBSDF::create(self);
}

} // namespace Ptv::IRay
