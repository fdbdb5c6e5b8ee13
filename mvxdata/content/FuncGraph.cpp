/*
 * Visits the uid of the output node ahead of the node list that contains it.
 */
#include "mvxdata/content/FuncGraph.h"

namespace Ptv::MVXData::Content {

FuncGraph::FuncGraph()
{
    adoptMembers();
}

void FuncGraph::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, rootNode, paramNodes, guiObjects, options);
}

} // namespace Ptv::MVXData::Content
