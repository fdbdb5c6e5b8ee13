/*
 * Defines the call type by a fixed name and a modifier. Copies are fresh objects from create,
 * whereas a default value is built on the passed self.
 */
#include "iray/types/MDLTypeCall.h"

#include "iray/types/MDLCall.h"

namespace Ptv::IRay {

MDLTypeCall::MDLTypeCall(Modifier modifier) : MDLType(MDLPath("call"), modifier)
{
}

std::shared_ptr<MDLTypeCall> MDLTypeCall::create(Modifier modifier)
{
    return std::make_shared<MDLTypeCall>(modifier);
}

Type::SPtr MDLTypeCall::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeCall::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLCall::create(self);
}

} // namespace Ptv::IRay
