/*
 * Defines the EDF type by a fixed name and a modifier. Changing the modifier means making a new
 * object, while default values take the passed self as their type.
 */
#include "iray/types/MDLTypeEDF.h"

#include "iray/types/MDLEDF.h"

namespace Ptv::IRay {

MDLTypeEDF::MDLTypeEDF(Modifier modifier) : MDLTypeDF(MDLPath("edf"), modifier)
{
}

std::shared_ptr<MDLTypeEDF> MDLTypeEDF::create(Modifier modifier)
{
    return std::make_shared<MDLTypeEDF>(modifier);
}

Type::SPtr MDLTypeEDF::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeEDF::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLEDF::create(self);
}

} // namespace Ptv::IRay
