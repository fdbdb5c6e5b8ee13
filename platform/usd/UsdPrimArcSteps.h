#pragma once

// The stepped road of a prim's arcs (library internal): an edit of the arcs
// of one of a composed prim's nodes brought into the prim in place.

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdArcDependencies.h"
#include "platform/usd/UsdPrimEntry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Ptv::Usd {
class SdfLayer;
}

namespace Ptv::Usd::Detail {

class PrimComposer;

/// Brings composed prims up to date after an edit of the arcs of one of
/// their nodes, without composing them afresh.
class PrimArcSteps
{
public:
    /// Reads the arcs the bookkeeping follows, composes the nodes of those
    /// added, and lets `forget` drop the index entries of a composed child
    /// it lets go of.
    PrimArcSteps(UsdArcDependencies& dependencies, PrimComposer& composer, std::function<void(PrimEntry&)> forget);

    /// Brings a cached prim up to date after an edit of the arcs that the
    /// layer's record at the path authors, when that record is among the
    /// prim's nodes (through one stack or several) and only those nodes'
    /// arcs changed: the arcs kept keep their nodes, the arcs gone take
    /// theirs, the arcs added go at their place among their holder's arcs
    /// (an edit the bookkeeping took step by
    /// step tells which arcs went and came and where; else the arcs are
    /// matched against the nodes by their serials). A place that several
    /// nodes reach is held by the strongest, as in a fresh composition: a
    /// node put in before it takes it over, and the next one takes it over
    /// when it goes. Null when taken in place; else why the prim is to be
    /// composed afresh (one of the reasons below).
    /// In the same pass, the arcs of the other sites given (`chains`, of
    /// the same edit) that began or ceased to be followed make or take out
    /// their nodes under those sites' nodes in the prim; with no layer,
    /// those alone.
    const char* update(PrimEntry& entry, const SdfLayer* layer, const SdfPath& recordPath,
                       const std::vector<const UsdArcDependencies::ChainSite*>& chains = {});

    /// Why the road gives a prim up. By design: the arcs changed what the
    /// prim is (its specifier, type, activity, instancing or payloads), and
    /// the nodes taken out outnumber the others (composing afresh closes
    /// them up). The others are roads not taken in place.
    static const char* const noPrim;
    static const char* const notStepped;
    static const char* const pastTheList;
    static const char* const madeElsewhere;
    static const char* const rangeGone;
    static const char* const stateChanged;
    static const char* const closingUp;

private:
    class Edit;

    /// Puts in, inert, the nodes of the holder's arcs at the places given
    /// (sorted), each at its place among the holder's arc nodes.
    static void putInArcs(PrimEntry& entry, Edit& edit, uint32_t holder, const UsdArcDependencies::Arcs& arcs,
                          const std::vector<size_t>& inserted);

    /// Moves the node of the holder's arc at the place given, which moved
    /// among the holder's arcs, with the nodes its arcs made, to its place
    /// among the holder's arc nodes.
    static void moveArc(PrimEntry& entry, Edit& edit, uint32_t holder, const UsdArcDependencies::Arcs& arcs,
                        size_t moved);

    /// Drops the children whose nodes changed, and brings the names up to
    /// date: the names the nodes that ceased to hold opinions listed, those
    /// of the nodes that came to (strongest first), and those of the nodes
    /// that moved past others.
    void updateChildren(PrimEntry& entry, const std::vector<TfToken>& namesGone,
                        const std::vector<uint32_t>& holding, const std::vector<uint32_t>& reordered);

    UsdArcDependencies& m_dependencies;
    PrimComposer& m_composer;
    std::function<void(PrimEntry&)> m_forget;
};

} // namespace Ptv::Usd::Detail
