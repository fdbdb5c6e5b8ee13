/*
 * Visits the data records before the nodes that refer to them, and the GUI objects last.
 */
#include "mvxdata/content/FxMapGraph.h"

namespace Ptv::MVXData::Content {

FxMapGraph::FxMapGraph()
{
    adoptMembers();
}

void FxMapGraph::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, name, uid, rootNode, paramsGraphDatas, paramsGraphNodes, guiObjects);
}

} // namespace Ptv::MVXData::Content
