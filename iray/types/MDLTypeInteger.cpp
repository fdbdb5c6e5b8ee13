#include "iray/types/MDLTypeInteger.h"

#include "iray/types/MDLInteger.h"

namespace Ptv::IRay {

MDLTypeInteger::MDLTypeInteger(Modifier modifier) : MDLTypeAtomic(MDLPath("int"), modifier)
{
}

std::shared_ptr<MDLTypeInteger> MDLTypeInteger::create(Modifier modifier)
{
    return std::make_shared<MDLTypeInteger>(modifier);
}

Type::SPtr MDLTypeInteger::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeInteger::createDefaultData(const DataFactory&, const SPtr&) const
{
    return MDLInteger::createDefault();
}

} // namespace Ptv::IRay
