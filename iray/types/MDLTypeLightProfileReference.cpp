#include "iray/types/MDLTypeLightProfileReference.h"

#include "iray/types/MDLLightProfileReference.h"

namespace Ptv::IRay {

MDLTypeLightProfileReference::MDLTypeLightProfileReference(Modifier modifier) : MDLTypeResource(MDLPath("light_profile"), modifier)
{
}

std::shared_ptr<MDLTypeLightProfileReference> MDLTypeLightProfileReference::create(Modifier modifier)
{
    return std::make_shared<MDLTypeLightProfileReference>(modifier);
}

Type::SPtr MDLTypeLightProfileReference::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeLightProfileReference::createDefaultData(const DataFactory&, const SPtr&) const
{
    return MDLLightProfileReference::create();
}

} // namespace Ptv::IRay
