/*
 * Visits the identifier and uid first and the metadata tree last, following the order of
 * declaration.
 */
#include "mvxdata/content/GraphOutput.h"

namespace Ptv::MVXData::Content {

GraphOutput::GraphOutput()
{
    adoptMembers();
}

void GraphOutput::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, uid, attributes, usages, channels, disabled, group, visibleIf,
                 metadata);
}

} // namespace Ptv::MVXData::Content
