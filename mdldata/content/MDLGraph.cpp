/*
 * Visits identifier and uid, which MDLGraph does not declare itself, ahead of its own members.
 */
#include "mdldata/content/MDLGraph.h"

namespace Zel::MDLData::Content {

MDLGraph::MDLGraph()
{
    adoptMembers();
}

void MDLGraph::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, uid, attributes, annotations, nodes, guiObjects, tree, inputs, outputs,
                 implementation);
}

} // namespace Zel::MDLData::Content
