#include "iray/types/MDLTypeParameterReference.h"

#include "iray/types/MDLParameterReference.h"

namespace Ptv::IRay {

MDLTypeParameterReference::MDLTypeParameterReference(Modifier modifier) : MDLType(MDLPath("paramref"), modifier)
{
}

std::shared_ptr<MDLTypeParameterReference> MDLTypeParameterReference::create(Modifier modifier)
{
    return std::make_shared<MDLTypeParameterReference>(modifier);
}

Type::SPtr MDLTypeParameterReference::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeParameterReference::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLParameterReference::create(self);
}

} // namespace Ptv::IRay
