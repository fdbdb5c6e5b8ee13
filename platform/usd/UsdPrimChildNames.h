#pragma once

// The child names of composed prims (library internal): made from the
// prim's nodes when first asked for, with the nodes listing each name, and
// kept up to date as records of one name come and go.

#include "platform/usd/OrderedTokenSet.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdPrimEntry.h"

#include <vector>

namespace Ptv::Usd {
class SdfLayer;
}

namespace Ptv::Usd::Detail {

class UsdArcDependencies;

/// The child names of a stage's prims: union over a prim's nodes, the
/// strongest node's order first, none for an inactive prim.
class PrimChildNames
{
public:
    /// Finds the nodes of a prim that hold a layer through the ranges the
    /// bookkeeping keeps.
    explicit PrimChildNames(const UsdArcDependencies& dependencies);

    /// The names of the prim's children (worked out when not kept, or not
    /// in order).
    const OrderedTokenSet& of(PrimEntry& entry);
    /// Brings a parent's child names up to date after the records of one
    /// child name came or went in the layer: a name gone is dropped, a name
    /// that comes last in the strength order is appended, a name whose
    /// strongest listing stayed keeps its place, and any other change makes
    /// the names be worked out again when next asked for.
    void update(PrimEntry& parent, const TfToken& name, const SdfLayer* layer, const SdfPath& parentRecordPath);
    /// The child names the records of the node list.
    static std::vector<TfToken> nodeChildNames(const PrimNode& node);
    /// Whether a record of the node lists the child name: a lookup per
    /// layer, whatever the number of children.
    static bool nodeListsChild(const PrimNode& node, const TfToken& name);

private:
    /// Whether the name is the last one the node's records list, and listed
    /// by one of them only.
    static bool listsLast(const PrimNode& node, const TfToken& name);

    const UsdArcDependencies& m_dependencies;
};

} // namespace Ptv::Usd::Detail
