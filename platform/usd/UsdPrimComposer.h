#pragma once

// The fresh composition of a prim (library internal): its nodes carried
// down from its parent's and made by the arcs the bookkeeping follows, and
// the opinions composition reads from them.

#include "platform/usd/UsdArcDependencies.h"
#include "platform/usd/UsdPrimEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Ptv::Usd::Detail {

class PrimChildNames;
class UsdLoadRules;

/// Composes prims from their parents and the arcs of their nodes.
class PrimComposer
{
public:
    /// Follows the arcs the bookkeeping follows, loads the payloads the
    /// rules load, and carries down a parent's nodes that list a child.
    PrimComposer(UsdArcDependencies& dependencies, const UsdLoadRules& loadRules, PrimChildNames& names);

    /// Composes the child of a composed parent: the parent's nodes whose
    /// records list it, each followed by the nodes of its arcs.
    void compose(PrimEntry& child, PrimEntry& parent);
    /// Adds the nodes of the arcs the bookkeeping follows from the node of
    /// that id, and theirs in turn (as deep as the arc depth limit), each
    /// inert when its place was reached already (the entry's `reached`
    /// notes the places); answers how many nodes holding opinions its own
    /// arcs made.
    uint32_t expandArcs(uint32_t node, PrimEntry& entry) const;
    /// The arcs the bookkeeping follows from the node of that id, or null;
    /// notes whether the node's records author payloads (the prim's too).
    const UsdArcDependencies::Arcs* arcsOf(PrimEntry& entry, uint32_t node) const;
    /// Whether the arc of the node makes a node: it reaches a prim through
    /// a range the bookkeeping follows. An arc left out as a cycle is told
    /// to the warning handler, or added to `cycles` when given (to be told
    /// once the edit is sure to be kept).
    static bool makesNode(const PrimEntry& entry, const PrimNode& from, const UsdArcDependencies::Arc& arc,
                          std::vector<std::string>* cycles = nullptr);
    /// Whether the arc composes into the namespace of the node or of one of
    /// the nodes whose arcs made it, in the prim or in the prims above it
    /// (moved down to the prim), asked of a node made off its places' first
    /// chains alone (`PrimNode::offChain`).
    static bool intoOwnChain(const PrimEntry& entry, const PrimNode& from, const UsdArcDependencies::Arc& arc);
    /// Whether the path, moved down by the names `below` (innermost
    /// first), lies at, above or below the target.
    static bool relates(const SdfPath& path, const std::vector<TfToken>& below, const SdfPath& target);
    /// The node the arc of the node of that id makes.
    static PrimNode arcNode(const PrimEntry& entry, uint32_t from, const UsdArcDependencies::Arc& arc);
    /// The warning telling of an arc left out as a cycle.
    static std::string cycleText(const PrimEntry& entry, const PrimNode& node, const UsdArcDependencies::Arc& arc);
    /// Reads the strongest opinions of the nodes from the node of that id on
    /// (none: no node) that composition reads, of the kinds wanted, where
    /// none was found before.
    static void readOpinions(PrimEntry& entry, uint32_t from, OpinionSet wanted = OpinionSet());
    /// Takes, from the nodes from `begin` up to the node `end` (none: to the
    /// last node), the opinions that composition reads that no node before
    /// them holds: those not found, or found at or after the end.
    static void overrideOpinions(PrimEntry& entry, uint32_t begin, uint32_t end);
    /// The prim's state flags, from its opinions and its parent's flags.
    uint32_t stateFlags(const PrimEntry& entry) const;

private:
    UsdArcDependencies& m_dependencies;
    const UsdLoadRules& m_loadRules;
    PrimChildNames& m_names;
};

} // namespace Ptv::Usd::Detail
