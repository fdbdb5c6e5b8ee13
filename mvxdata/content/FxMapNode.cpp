/*
 * Visits `type` and `data` between the `guiLayout` and `disabled` members inherited from `Node`.
 */
#include "mvxdata/content/FxMapNode.h"

namespace Ptv::MVXData::Content {

FxMapNode::FxMapNode()
{
    adoptMembers();
}

void FxMapNode::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uid, userId, connections, guiLayout, type, data, disabled);
}

} // namespace Ptv::MVXData::Content
