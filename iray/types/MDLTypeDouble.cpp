/*
 * Defines the double type by a fixed name and a modifier. A default value ignores self and the
 * factory, so a modifier set here is not carried into it.
 */
#include "iray/types/MDLTypeDouble.h"

#include "iray/types/MDLDouble.h"

namespace Ptv::IRay {

MDLTypeDouble::MDLTypeDouble(Modifier modifier) : MDLTypeAtomic(MDLPath("double"), modifier)
{
}

std::shared_ptr<MDLTypeDouble> MDLTypeDouble::create(Modifier modifier)
{
    return std::make_shared<MDLTypeDouble>(modifier);
}

Type::SPtr MDLTypeDouble::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeDouble::createDefaultData(const DataFactory&, const SPtr&) const
{
    return MDLDouble::createDefault();
}

} // namespace Ptv::IRay
