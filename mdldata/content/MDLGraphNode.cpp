/*
 * Lists the inherited node members itself, so that implementation comes between guiLayout and
 * disabled.
 */
#include "mdldata/content/MDLGraphNode.h"

namespace Zel::MDLData::Content {

MDLGraphNode::MDLGraphNode()
{
    adoptMembers();
}

void MDLGraphNode::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uid, userId, connections, guiLayout, implementation, disabled);
}

} // namespace Zel::MDLData::Content
