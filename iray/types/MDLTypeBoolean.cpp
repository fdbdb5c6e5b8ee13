/*
 * Defines the bool type by a fixed name and a modifier. Default values come from MDLBoolean alone:
 * both the factory and self are ignored, so this type's modifier does not reach them.
 */
#include "iray/types/MDLTypeBoolean.h"

#include "iray/types/MDLBoolean.h"

namespace Ptv::IRay {

MDLTypeBoolean::MDLTypeBoolean(Modifier modifier) : MDLTypeAtomic(MDLPath("bool"), modifier)
{
}

std::shared_ptr<MDLTypeBoolean> MDLTypeBoolean::create(Modifier modifier)
{
    return std::make_shared<MDLTypeBoolean>(modifier);
}

Type::SPtr MDLTypeBoolean::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeBoolean::createDefaultData(const DataFactory&, const SPtr&) const
{
    return MDLBoolean::createDefault();
}

} // namespace Ptv::IRay
