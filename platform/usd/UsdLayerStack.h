#pragma once

// The layer stacks of a stage's composition (library internal): a layer with
// its sublayers, depth first, strongest first, built once and stepped in
// place as a sublayer is put into or taken out of one of its layers.

#include "platform/BlockedSequence.h"
#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Ptv::Usd::Detail {

struct SublayerStep;
struct MadeLayerStep;

/// A layer and its sublayers, depth first, strongest first.
struct LayerStack
{
    /// Counts the root's own sublayers among the depths.
    struct RootSublayer
    {
        size_t operator()(uint32_t depth) const { return depth == 1 ? 1 : 0; }
    };
    /// Gives each layer its own hash, its address.
    struct LayerHash
    {
        static constexpr bool oneToOne = true;
        size_t operator()(const SdfLayerRefPtr& layer) const { return size_t(reinterpret_cast<uintptr_t>(layer.get())); }
    };
    /// (In blocks: a sublayer put in or taken out anywhere in the stack
    /// moves the entries of a block only; the place of a layer is found
    /// in the blocks holding it.)
    Ptv::Platform::BlockedSequence<SdfLayerRefPtr, LayerHash> layers;
    /// The sublayer version of each layer when the stack was built.
    Ptv::Platform::BlockedSequence<uint64_t> versions;
    /// The depth of each layer below the root (0) in the tree of sublayers:
    /// a layer's sublayers follow it, one deeper, each with its own. The
    /// place of the root's n-th sublayer, and of any layer's n-th sublayer
    /// (the n-th layer one deeper after it), are found over the blocks.
    Ptv::Platform::BlockedSequence<uint32_t, Ptv::Platform::IntegerHash, RootSublayer> depths;
    /// Whether every identifier of each layer's sublayer list named a layer
    /// of the stack (then the layer's n-th sublayer is its n-th listed).
    Ptv::Platform::BlockedSequence<unsigned char> wholeLists;
    /// Counts the identifiers of a list that opened no layer.
    struct Unopened
    {
        size_t operator()(unsigned char mark) const { return mark != 0 ? 1 : 0; }
    };
    using UnopenedMarks = Ptv::Platform::BlockedSequence<unsigned char, void, Unopened>;
    /// The marks of an identifier that opened no layer and of one naming a
    /// layer the stack met before (left out).
    static constexpr unsigned char unopenedMark = 1;
    static constexpr unsigned char leftOutMark = 2;
    /// For each layer whose list is not whole: per listed identifier, a mark
    /// for one that takes no place in the stack, 0 for a layer of the
    /// stack; the layers listed before a place of the list are counted over
    /// the blocks.
    std::unordered_map<const SdfLayer*, UnopenedMarks> unopened;
    /// The number of listings left out naming each layer.
    std::unordered_map<const SdfLayer*, size_t> leftOut;
    /// The identifiers listed that opened no layer and may open one made
    /// later, by the count of layers made with it (`SdfLayer::MadeAs`).
    using Awaited = std::multimap<uint64_t, TfToken>;
    mutable Awaited awaited;
    /// The number of layers deeper than the root's own sublayers (none: the
    /// root's n-th sublayer is the stack's n-th layer after the root).
    size_t nested = 0;
    /// The layers held, for lookups.
    std::unordered_set<const SdfLayer*> members;
    /// A sublayer was met again (twice listed, or a cycle) and left out
    /// (its listing marked).
    bool repeats = false;
    /// A layer was made under an identifier the stack lists: a stack built
    /// anew holds it, this one is current no longer.
    mutable bool superseded = false;
    /// The count of sublayer edits in the process when the stack was last
    /// known current.
    mutable uint64_t currentAt = 0;
    const SdfLayer* root() const { return layers.empty() ? nullptr : layers.front().get(); }
    bool hasPrimSpec(const SdfPath& path) const;
    bool holds(const SdfLayer* layer) const { return members.count(layer) > 0; }
    /// Whether no layer's sublayers changed since the stack was built.
    bool current() const;
    /// Whether every identifier listed that opened no layer opens none
    /// still (a layer made under one since would be in a stack built anew):
    /// a look at those whose layer has been made since they were last
    /// looked at, each dropped once its layer is made and gone.
    bool noAwaitedOpens() const;
    /// Records an identifier listed that opened no layer, or one such no
    /// longer listed.
    void await(const TfToken& identifier);
    void forget(const TfToken& identifier);
    /// Forgets the identifiers that opened no layer, and the listings left
    /// out, in the layer's list.
    void forgetList(const SdfLayer* layer);
    /// Counts a listing left out naming the layer, put in or taken out.
    void countLeftOut(const SdfLayer* layer, bool inserted);
    /// The index of the layer, or the number of layers for none.
    size_t indexOf(const SdfLayer* layer) const;
    /// The index after the layer's own sublayers (and theirs).
    size_t subtreeEnd(size_t index) const;
    /// Whether a layer of the stack authors references or payloads at the
    /// path.
    bool hasArcSite(const SdfPath& path) const;
    /// The list op of the records at the path, applied weakest first.
    template <class T>
    std::vector<T> composedListOp(const SdfPath& path, SdfListOp<T> PrimSpecData::*member) const
    {
        std::vector<T> items;
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
            if (const PrimSpecData* data = (*layer)->GetPrimData(path))
                (data->*member).ApplyOperations(&items);
        }
        return items;
    }

    /// Appends the layer and its sublayers, depth first, strongest first,
    /// the layer at that depth; a layer the stack holds already is left
    /// out (its listing marked).
    void append(SdfLayerRefPtr top, uint32_t depth);
    /// Finds the step of a sublayer put into or taken out of a layer of the
    /// stack, which holds each layer once and whose other layers' lists are
    /// as they were; false when it cannot (the stack is to be built again).
    bool placeSublayerStep(const LayerChange& change, SublayerStep* step) const;
    /// Takes the step found into the stack.
    void takeSublayerStep(const LayerChange& change, const SublayerStep& step);
    /// Finds where a layer just made under an identifier the stack awaits
    /// comes: the stack is current, one listing of its layers names the
    /// identifier, and the layer holds no records, sublayers or arcs yet
    /// (so that it moves no other layer and no prim); false when it cannot
    /// (the stack is to be built again).
    bool placeMadeLayer(const SdfLayerRefPtr& made, MadeLayerStep* step) const;
    /// Takes the layer found into the stack, its listing no longer awaiting;
    /// false, with nothing changed, when another identifier awaited opens a
    /// layer now (the stack is to be built again).
    bool takeMadeLayer(const MadeLayerStep& step);

private:
    /// Where the layer at the index takes a sublayer that `before` of its
    /// `held` listings taking a place come before; `noPlace` when it cannot
    /// be told.
    static constexpr size_t noPlace = size_t(-1);
    size_t sublayerPlace(size_t at, size_t before, size_t held) const;
    /// Puts the layers of the part in at the position.
    void insertPart(size_t position, const LayerStack& part);
    /// The index, after the edit, of the listing of the identifier next to
    /// the one put in (which takes the layer it holds over) or taken out
    /// (which hands the layer over to it), with only listings taking no
    /// place between; npos for none.
    static size_t handedListing(const SdfLayer::SubLayerList& list, const UnopenedMarks* marks, size_t index,
                                bool inserted, const std::string& identifier);
    /// Finds the move of the layer at `held`, put in (at the step's
    /// position) by the `index`-th listing of the layer at `at`: false when a listing left
    /// out below it might take a layer over once it moves, or the listing
    /// holding it is not found.
    bool placeMove(size_t held, size_t at, size_t index, SublayerStep* step) const;
    /// Takes the move found into the stack.
    void takeMove(const SublayerStep& step);
};
using LayerStackPtr = std::shared_ptr<const LayerStack>;

/// A sublayer put into or taken out of a layer of a stack: the layers that
/// come or go (the sublayer and its own sublayers), where they lie in the
/// stack, the edited layer's index, and whether the sublayer's identifier
/// names a layer (or, taken out, had named none).
struct SublayerStep
{
    LayerStack part;
    size_t position = 0;
    size_t at = 0;
    bool named = false;
    /// The identifier taken out had opened no layer.
    bool unopened = false;
    /// The layer listed (put in or taken out) is one the stack meets
    /// before the listing, which is left out.
    const SdfLayer* leftOut = nullptr;
    /// The layer listed is held by another listing of the same list next
    /// to it (no layer between them): the listing put in takes it over, or
    /// the one taken out hands it over; the index of the other listing
    /// after the edit, whose mark changes (npos: none).
    size_t handedAt = size_t(-1);
    const SdfLayer* handed = nullptr;
    /// The layer put in is held further on, by a listing met after this
    /// one: it moves here with its sublayers (the part, at their new
    /// depths) from `movedFrom`, and the listing that held it, the
    /// `ownerListing`-th of the layer at `ownerAt`, is left out now. The
    /// layers between change strength; none comes or goes.
    bool moved = false;
    size_t movedFrom = 0;
    size_t ownerAt = 0;
    size_t ownerListing = 0;
};

/// A layer made under an identifier a stack awaited, taken into the stack:
/// the layer listing it, the listing's index, and where it comes.
struct MadeLayerStep
{
    SdfLayerRefPtr made;
    const SdfLayer* lister = nullptr;
    size_t at = 0;
    size_t index = 0;
    size_t position = 0;
};

} // namespace Ptv::Usd::Detail
