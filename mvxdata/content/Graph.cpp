/*
 * Visits the inherited identifier and uid, then the graph's own members in declaration order; a
 * member left out is not visited.
 */
#include "mvxdata/content/Graph.h"

namespace Ptv::MVXData::Content {

Graph::Graph()
{
    adoptMembers();
}

void Graph::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, uid, graphType, attributes, baseParameterOverrides, paramInputs,
                 primaryInput, graphOutputs, compNodes, baseParameters, guiObjects, options, root, presets,
                 metadata);
}

} // namespace Ptv::MVXData::Content
