/*
 * Visits its own members between those inherited from `Node`: `disabled` comes last, after
 * `funcDatas`.
 */
#include "mvxdata/content/FuncNode.h"

namespace Ptv::MVXData::Content {

FuncNode::FuncNode()
{
    adoptMembers();
}

void FuncNode::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uid, userId, connections, guiLayout, function, type, funcDatas, disabled);
}

} // namespace Ptv::MVXData::Content
