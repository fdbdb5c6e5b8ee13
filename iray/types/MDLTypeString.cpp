#include "iray/types/MDLTypeString.h"

#include "iray/types/MDLString.h"

namespace Ptv::IRay {

MDLTypeString::MDLTypeString(Modifier modifier) : MDLTypeAtomic(MDLPath("string"), modifier)
{
}

std::shared_ptr<MDLTypeString> MDLTypeString::create(Modifier modifier)
{
    return std::make_shared<MDLTypeString>(modifier);
}

Type::SPtr MDLTypeString::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeString::createDefaultData(const DataFactory&, const SPtr&) const
{
    return MDLString::createDefault();
}

} // namespace Ptv::IRay
