#pragma once

// The stepped roads of sublayer edits (library internal): a sublayer put
// into or taken out of a layer of a stage's own layer stack, or of a stack
// that arcs reach, taken in place.

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdArcDependencies.h"
#include "platform/usd/UsdLayerStack.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Ptv::Usd::Detail {

class PrimCache;
struct MappedChange;

/// Takes sublayer edits of a stage's layer stacks in place where it can.
class StackSteps
{
public:
    /// Edits the stacks, the bookkeeping and the prims of the cache.
    explicit StackSteps(PrimCache& cache);

    /// Takes a sublayer put into or taken out of a layer that the stacks of
    /// any ranges hold (the root range's, those arcs reach, several of
    /// them, layers authoring arcs among those that come or go) in place,
    /// when each of those stacks is the cache's current one of its root and
    /// takes the step: each stack, its ranges (with the arc sites the
    /// layers that came or went author below their roots) and the prims
    /// the layers' records land on are brought up to date. False when it
    /// cannot (nothing changed then).
    bool stepHeldStacks(const LayerChange& change, std::vector<MappedChange>* out);
    /// Takes a layer just made under an identifier one listing of the stack
    /// names in place, when the ranges that hold the listing layer share
    /// the stack: the layer holds nothing yet, so the stack and the
    /// bookkeeping take it and no prim changes. False when it cannot
    /// (nothing changed then).
    bool takeMadeLayer(const SdfLayerRefPtr& made, const LayerStackPtr& held, std::vector<MappedChange>* out);
    /// The counts of the pseudo-root's child names are made again when next
    /// needed (records at the top of a layer of the stack came or went, or
    /// the stack is built anew).
    void forgetRootNames() { m_rootNamesCounted = false; }

private:
    /// The identifiers that opened no layer among those a sublayer put in
    /// listed (itself and those of the layers that came) await a layer
    /// made later.
    void awaitTaken(const LayerChange& change, const SublayerStep& step);
    /// The prims at the top of the layers of the step's part, put into,
    /// taken out of or moved within the root stack, came, went or changed
    /// (and with them the pseudo-root's child names, when `names` were
    /// kept).
    void rootTopsChanged(const LayerStack& stack, const SublayerStep& step, bool inserted, bool names,
                         std::vector<MappedChange>* out);
    /// The records of the layers of the part, put into or taken out of the
    /// stack, at the root of the range: the prim it lands on reads its
    /// opinions of the kinds they author again from the range's node on,
    /// and the children they list are composed afresh (the prim itself,
    /// when its nodes or what its descendants inherit change).
    void placeChanged(const UsdArcDependencies::RangePlace& place, const LayerStack& stack, const LayerStack& part,
                      bool inserted, std::vector<MappedChange>* out);
    /// The number of the root stack's layers whose records list each child
    /// name of the pseudo-root, made when first needed.
    void countRootNames(const LayerStack& stack);

    PrimCache& m_cache;
    /// With `m_rootNamesCounted`: the layers of the root stack listing each
    /// child name of the pseudo-root, by name.
    std::unordered_map<TfToken, uint32_t, TfToken::HashFunctor> m_rootNames;
    bool m_rootNamesCounted = false;
    const LayerStack* m_rootNamesStack = nullptr;
};

} // namespace Ptv::Usd::Detail
