/*
 * Defines the colour type as a compound of three floats. Every construction, copies included,
 * makes a new float element type.
 */
#include "iray/types/MDLTypeColor.h"

#include "iray/types/MDLColor.h"
#include "iray/types/MDLTypeFloat.h"

namespace Ptv::IRay {

MDLTypeColor::MDLTypeColor(Modifier modifier)
    : MDLTypeCompound(MDLPath("color"), modifier), m_elementType(MDLTypeFloat::create())
{
}

std::shared_ptr<MDLTypeColor> MDLTypeColor::create(Modifier modifier)
{
    return std::make_shared<MDLTypeColor>(modifier);
}

Type::SPtr MDLTypeColor::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(modifier);
}

std::shared_ptr<Data> MDLTypeColor::createDefaultData(const DataFactory&, const SPtr&) const
{
    // The component count follows getSize(), so type and value agree on three.
    return MDLColor::create(create(None), std::vector<float>(getSize(), 0.0f));
}

} // namespace Ptv::IRay
