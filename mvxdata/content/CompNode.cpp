/*
 * Visits the members inherited from Node together with the class's own; the inherited disabled
 * comes last, after the options.
 */
#include "mvxdata/content/CompNode.h"

namespace Ptv::MVXData::Content {

CompNode::CompNode()
{
    adoptMembers();
}

void CompNode::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uid, userId, connections, guiLayout, compOutputs, guiConnections, internalRouting,
                 compImplementation, inputValues, options, disabled);
}

} // namespace Ptv::MVXData::Content
