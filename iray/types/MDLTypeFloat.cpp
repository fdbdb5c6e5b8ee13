#include "iray/types/MDLTypeFloat.h"

#include "iray/types/MDLFloat.h"

namespace Ptv::IRay {

MDLTypeFloat::MDLTypeFloat(Modifier modifier) : MDLTypeAtomic(MDLPath("float"), modifier)
{
}

std::shared_ptr<MDLTypeFloat> MDLTypeFloat::create(Modifier modifier)
{
    return std::make_shared<MDLTypeFloat>(modifier);
}

Type::SPtr MDLTypeFloat::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeFloat::createDefaultData(const DataFactory&, const SPtr&) const
{
    return MDLFloat::createDefault();
}

} // namespace Ptv::IRay
