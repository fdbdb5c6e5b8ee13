/*
 * Both classes visit just the graph definition id; custom and MaterialX graphs inherit the base's
 * constructor and visitor, while the structure kind repeats them for its optional id.
 */
#include "mdldata/content/MDLGraphImplementation.h"

namespace Zel::MDLData::Content {

MDLGraphImplementationBase::MDLGraphImplementationBase()
{
    adoptMembers();
}

void MDLGraphImplementationBase::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, graphDefinitionId);
}

StructureGraphImplementation::StructureGraphImplementation()
{
    adoptMembers();
}

void StructureGraphImplementation::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, graphDefinitionId);
}

} // namespace Zel::MDLData::Content
