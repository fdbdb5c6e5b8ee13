#pragma once

// Which layers a stage's composition reaches, and where their namespaces
// land on the stage (library internal).

#include "platform/BlockedSequence.h"
#include "platform/usd/SdfPath.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Ptv::Usd {

class SdfLayer;
class SdfPayload;
class SdfReference;

namespace Detail {

template <class T>
struct ListOpStep;

class PrimCache;
struct LayerStack;
using LayerStackPtr = std::shared_ptr<const LayerStack>;

/// A place opinions come from: a layer stack (told by its root layer) and a
/// path of its namespace.
struct ArcSite
{
    const SdfLayer* layer = nullptr;
    SdfPath path;

    friend bool operator==(const ArcSite& a, const ArcSite& b) { return a.layer == b.layer && a.path == b.path; }
};

/// Where the namespace of a layer lands on the stage through one range:
/// `sourceRoot` and what lies below it, moved to `targetRoot`.
struct LayerMapping
{
    SdfPath sourceRoot;
    SdfPath targetRoot;

    friend bool operator==(const LayerMapping& a, const LayerMapping& b)
    {
        return a.sourceRoot == b.sourceRoot && a.targetRoot == b.targetRoot;
    }
    struct Hash
    {
        size_t operator()(const LayerMapping& mapping) const
        {
            return mapping.sourceRoot.GetHash() * 31 + mapping.targetRoot.GetHash();
        }
    };
};

/// The layer dependencies of a stage, kept per arc site. A range is a layer
/// stack seen below one of its paths, landing at a stage path, reached by
/// chains of arcs of one length: the stage's root layer stack at the
/// absolute root, and one range for each place that composition's arcs reach
/// at each arc depth. Arcs that meet again at one place and depth share its
/// range (a diamond of arcs keeps a range per place and level, not per
/// chain), which counts the arcs that reach it and goes with the last of
/// them. Of the ranges of one place, the one reached by the shortest chains
/// (the place's first range) alone lists its arc sites (the paths below its
/// root whose records author references or payloads), each holding its arcs
/// linked to the ranges they reach; composition reads every arc reaching
/// the place as reaching that range, whichever node holds the place (the
/// others are inert), so that the ranges kept are those of the places
/// composition reaches, not one copy of all below a place per chain length.
/// When a place's first range changes (a shorter chain comes, the shortest
/// goes), the old one lets its sites go, the new one lists its own, and
/// the place's stage path is told (`takeRefirstedPaths`).
///
/// An edit works over again only what it touches: an arc edit the arcs of
/// its own site that changed, an edit of records the sites at and below
/// them, a `Load` or `Unload` the payload sites at and below its path, a
/// default prim the sites that name it, a sublayer list the sites whose
/// ranges hold the layer. An arc is left out as composition leaves it out:
/// an arc into the namespace of a site that every chain reaching its range
/// went through, or deeper than the arc depth limit; a range reached by
/// several chains leaves out an arc that any of them leaves out.
/// Composition follows no arc the bookkeeping does not follow, so that the
/// two agree on what a stage reaches; it leaves out besides an arc into
/// the namespace of a node whose arcs made the node in its prim (a node
/// holding a place by a chain longer than its first range's).
class UsdArcDependencies
{
public:
    /// Resolves arcs and load states through the cache.
    explicit UsdArcDependencies(PrimCache& cache);
    ~UsdArcDependencies();
    UsdArcDependencies(const UsdArcDependencies&) = delete;
    UsdArcDependencies& operator=(const UsdArcDependencies&) = delete;

    /// One arc a site's records author, with what it resolved to and whether
    /// composition follows it.
    struct Arc
    {
        bool payload = false;
        std::string assetPath;
        SdfPath primPath;
        /// The stack it aims at (null when the layer is not found; held, so
        /// that the layers stay while the arc waits for their default prim),
        /// the target, and whether the target is the stack's default prim.
        LayerStackPtr stack;
        SdfPath target;
        bool resolved = false;
        bool viaDefaultPrim = false;
        /// The arc composes into the namespace of a site that a chain of
        /// arcs reaching its range went through: it is left out.
        bool cycle = false;
        /// The range composition reads for it: the first range of the place
        /// it reaches; 0 while it is not followed.
        uint64_t range = 0;
        /// The range of that place at the depth of its own chains, which it
        /// counts as a link.
        uint64_t linked = 0;
        /// Its resolution and link went over to the same arc after an edit.
        bool movedOn = false;
        /// Tells the arc apart from every other of the process (kept by the
        /// arc an edit leaves in place), so that composition finds the nodes
        /// an arc made.
        uint64_t serial = 0;

        static Arc authored(bool payload, const std::string& assetPath, const SdfPath& primPath);
        bool sameArc(const Arc& other) const;
    };

    /// A site's arcs: one put in or taken out anywhere moves the arcs of
    /// its block only.
    using Arcs = Platform::BlockedSequence<Arc>;

    /// Works every range out anew from the cache's root layer stack.
    void rebuild();
    /// The range of the root layer stack.
    uint64_t rootRange() const { return m_rootRange; }
    /// The arcs of the range's stack at the path of its namespace, in
    /// strength order (the references, then the payloads while they are
    /// loaded), or null when the range follows no arcs there; `*payloads`
    /// tells whether payloads are authored there, loaded or not.
    const Arcs* arcsAt(uint64_t range, const SdfPath& path, bool* payloads) const;
    /// The arcs of the layer's record at the path changed: the site at the
    /// path in each range that holds the layer is worked over, its arcs that
    /// stayed kept as they are. With the steps of an edit of the record's
    /// references or payloads, a site takes the steps one by one, the other
    /// arcs left as they are, when the places of the record's items in the
    /// site's composed list follow from the other records of the stack (see
    /// `stepSite`).
    void arcsChanged(const SdfLayer* layer, const SdfPath& path,
                     const std::vector<ListOpStep<SdfReference>>* referenceSteps = nullptr,
                     const std::vector<ListOpStep<SdfPayload>>* payloadSteps = nullptr);
    /// What the last `arcsChanged` did to a site, taken step by step or
    /// worked over whole: the serials of the arcs taken out, and where the
    /// arcs put in are now. An arc that moved among the site's arcs (an item
    /// added where another record's copy or its own stood) keeps its serial
    /// and its range, and shows in both.
    struct SiteEdit
    {
        std::vector<uint64_t> erasedArcs;
        std::vector<size_t> insertedAt;
    };
    /// The edit of the range's site at the path, or null when the last
    /// `arcsChanged` did not touch it (or worked it over after steps it
    /// could not take). A range of a stack whose lists at the path the
    /// steps changed nothing composed of has an empty edit: no range of
    /// that stack looked at its site.
    const SiteEdit* siteEdit(uint64_t range, const SdfPath& path) const;
    /// A site other than those the last `arcsChanged` edited some of whose
    /// arcs began or ceased to be followed there, as the sites the chains
    /// reaching its range went through changed (a cycle found or ended),
    /// the ranges those arcs reach in turn included, or whose arcs reach a
    /// place that took another first range: the serials of those
    /// arcs, each with its place among the site's arcs when it changed
    /// (the site's arcs as they are now tell whether each is followed).
    struct ChainSite
    {
        uint64_t range = 0;
        SdfPath path;
        SdfPath stagePath;
        std::vector<std::pair<uint64_t, size_t>> arcs;
    };
    /// The sites the last `arcsChanged` changed so, in the order met.
    const std::vector<ChainSite>& chainSites() const { return m_chainSites; }
    /// The ranges the last `arcsChanged` let go of.
    const std::vector<uint64_t>& rangesDropped() const { return m_rangesDropped; }
    /// Whether the range is still kept as its place's first (the last edit
    /// may have let it go, or handed its place to another): composition
    /// makes nodes of first ranges alone.
    bool keeps(uint64_t range) const
    {
        const Range* kept = this->range(range);
        return kept && isFirst(*kept);
    }
    /// Records of the layer at and below the path came or went (or were
    /// replaced): every site at or below the path, in each range that holds
    /// the layer, is worked over.
    void recordsChanged(const SdfLayer* layer, const SdfPath& path);
    /// The payloads at and below the stage path, and at each of the given
    /// paths, were loaded or unloaded: those sites whose load state changed
    /// are worked over.
    void loadChanged(const SdfPath& stagePath, const std::vector<SdfPath>& paths);
    /// The default prim of the layer changed: the arcs naming it resolve
    /// again where they are, the other arcs of their sites left as they
    /// are. Answers the stage paths of the sites where one of them reached
    /// a record or now reaches one.
    std::vector<SdfPath> defaultPrimChanged(const SdfLayer* layer);
    /// The layer stacks that hold the layer changed (its sublayers did):
    /// each range that holds it takes the cache's new stack of its root in
    /// place and its sites are worked over (the ranges their arcs reach
    /// stay while the arcs do); the arcs reaching those ranges, and those
    /// naming the layer's default prim (which stays), aim at the new
    /// stacks. Answers where those ranges land and the stage paths of the
    /// sites naming the default prim. The root range holding the layer
    /// needs `rebuild` instead.
    std::vector<SdfPath> stacksChanged(const SdfLayer* layer);
    /// A layer was made under the identifier, which the arcs of some sites
    /// named while it opened no layer: those arcs resolve and are followed
    /// where they are, the sites' other arcs left as they are. Answers the
    /// stage paths of the sites where one of them reaches a record (their
    /// prims change); the other prims are as they were.
    std::vector<SdfPath> layerMade(const std::string& identifier);
    /// Whether the root layer stack holds the layer.
    bool rootStackHolds(const SdfLayer* layer) const;
    /// A range that holds a layer: its stack and where its namespace lands.
    struct RangePlace
    {
        uint64_t id = 0;
        const LayerStack* stack = nullptr;
        SdfPath sourceRoot;
        SdfPath targetRoot;
    };
    /// The stacks of the ranges that hold the layer, each once, in the order
    /// their first ranges were made.
    std::vector<const LayerStack*> stacksHolding(const SdfLayer* layer) const;
    /// The ranges over the stack, in the order they were made.
    std::vector<uint64_t> rangesOver(const LayerStack* stack) const;
    /// Layers that came into and went out of a stack edited in place (a
    /// sublayer put in or taken out), for the ranges over it.
    struct StackLayers
    {
        const LayerStack* stack = nullptr;
        std::vector<uint64_t> ranges;
        std::vector<const SdfLayer*> came;
        std::vector<const SdfLayer*> went;
        /// Layers held still that changed strength (moved within the stack).
        std::vector<const SdfLayer*> moved;
    };
    /// The ranges of each change hold its layers or not (all of them before
    /// any site is worked over), and the arc sites those layers' records
    /// author below each range's root are worked over. Answers, for each
    /// change, the ranges at whose roots the layers hold records (below the
    /// others they hold none), in the order given.
    std::vector<std::vector<RangePlace>> stackLayersChanged(const std::vector<StackLayers>& changes);
    /// Every range that holds the layer, the root range too, in the order
    /// they were made.
    std::vector<RangePlace> rangePlaces(const SdfLayer* layer) const;
    /// The ids of the ranges whose stacks hold the layer; null for none.
    const std::unordered_set<uint64_t>* rangesOf(const SdfLayer* layer) const;

    /// Whether the composition reaches the layer: a range holds it, or an
    /// arc names its default prim.
    bool uses(const SdfLayer* layer) const;
    /// Every layer it reaches, in the order they were made.
    std::vector<const SdfLayer*> usedLayers() const;
    /// Where the layer lands on the stage, through each range that holds it.
    std::vector<LayerMapping> mappings(const SdfLayer* layer) const;
    /// The same through the ranges that land from the path or from above
    /// it, and with `below` from below it too: those a change of the
    /// layer's record at the path concerns.
    std::vector<LayerMapping> mappingsAt(const SdfLayer* layer, const SdfPath& path, bool below) const;
    /// The layers that began or ceased to be reached since the last call
    /// (some may have done both).
    std::vector<const SdfLayer*> takeChangedLayers();
    /// The stage paths of the places whose first range changed since the
    /// last call: the prims there and below compose again.
    std::vector<SdfPath> takeRefirstedPaths() { return std::exchange(m_refirstedPaths, {}); }
    /// Counts the arcs of sites other than those worked over that began or
    /// ceased to be followed, as the sites the chains reaching their ranges
    /// went through changed: an edit that changed none touched its own
    /// sites alone.
    uint64_t chainChanges() const { return m_chainChanges; }

private:
    struct Range;
    struct Site;
    struct SiteSurroundings;
    /// A site told by the range that lists it and its path there.
    struct SiteKey
    {
        uint64_t range = 0;
        SdfPath path;
        friend bool operator==(const SiteKey& a, const SiteKey& b) { return a.range == b.range && a.path == b.path; }
    };
    struct SiteKeyHash
    {
        size_t operator()(const SiteKey& key) const;
    };
    /// What tells ranges apart: the place an arc reaches and the length of
    /// the chains that reach it.
    struct RangeKey
    {
        const SdfLayer* layer = nullptr;
        SdfPath sourceRoot;
        SdfPath targetRoot;
        size_t depth = 0;
        friend bool operator==(const RangeKey& a, const RangeKey& b)
        {
            return a.layer == b.layer && a.sourceRoot == b.sourceRoot && a.targetRoot == b.targetRoot
                && a.depth == b.depth;
        }
    };
    struct RangeKeyHash
    {
        size_t operator()(const RangeKey& key) const;
    };
    /// The ranges that hold a layer and the sites whose arcs name its
    /// default prim (each counted by the arcs that name it).
    struct LayerUse
    {
        std::unordered_set<uint64_t> ranges;
        /// The same ranges by the root they land from, in the order of
        /// paths (a path's descendants follow it): a change at a path reads
        /// the ranges landing from it, from above it or from below it, not
        /// every range of a layer reached at thousands of places.
        std::map<SdfPath, std::unordered_set<uint64_t>> bySource;
        std::unordered_map<SiteKey, size_t, SiteKeyHash> defaultPrimSites;
        bool empty() const { return ranges.empty() && defaultPrimSites.empty(); }
        void hold(uint64_t id, const SdfPath& sourceRoot);
        void release(uint64_t id, const SdfPath& sourceRoot);
    };

    Range* range(uint64_t id) const;
    static bool isFirst(const Range& range);
    /// The place of the range (its key at depth 0).
    static RangeKey placeOf(const RangeKey& key);
    /// The first range of the place of the range of that id.
    uint64_t firstOf(uint64_t id) const;
    /// Files a range made under its place; notes the place when it became
    /// the first.
    void filePlace(Range& made);
    /// Takes a range dropped out of its place; notes the place when it was
    /// the first and others stay.
    void unfilePlace(const Range& dropped);
    /// Brings a place whose first range changed up to date: the old first
    /// lets its sites go, the new one is listed, and the arcs reaching the
    /// place's ranges read the new one.
    void refirst(const RangeKey& place);
    /// Links the arc of the site to the range of the place it reaches at
    /// the next depth, made (to be listed by `complete`) when there is none;
    /// answers its id.
    uint64_t link(const Range& owner, const SdfPath& sitePath, const Site& site, const Arc& arc);
    /// Takes the site's link to the range away; the range goes with its
    /// last link.
    void unlink(const SiteKey& site, uint64_t range);
    /// Takes one of the site's links to the range away (the site is one of
    /// `parent`'s); true when it was the range's last link (the caller drops
    /// the range).
    bool takeLink(Range& reached, const Range& parent, const SiteKey& site);
    /// Counts in (or out) the sites a chain through the parent's site adds
    /// to those the chains reaching the range went through: the site and
    /// the parent's own, moved down to the site.
    void countChain(Range& reached, const Range& parent, const SdfPath& sitePath, bool in);
    /// Counts sites in or out of those the chains reaching the range went
    /// through, noting those that came or went, and brings the ranges below
    /// up to date in turn.
    void countOrigins(Range& range, const std::vector<ArcSite>& sites, bool in);
    /// Counts an arc of the site that began or ceased to be followed, or
    /// reaches another range, as the chains changed; notes its site while
    /// an arc edit runs.
    void noteChainArc(const Range& owner, const SdfPath& path, const Site& site, size_t index);
    /// Lists the sites of the ranges made since the last call, and brings
    /// the ranges whose chains' sites changed up to date, with the ranges
    /// their arcs reach in turn, shallowest first.
    void complete();
    /// Brings a range whose chains' sites changed up to date: the arcs the
    /// sites that came make cycles of are left out, those the sites that
    /// went made cycles of are followed again, and the ranges its arcs
    /// reach count the sites in or out in turn.
    void chainSitesChanged(Range& range);
    /// Whether an arc of the range's site at the path composes into the
    /// namespace of a site the chains reaching the range went through (moved
    /// down to the path), or of the site itself.
    bool cycles(const Range& owner, const SdfPath& path, const Arc& arc) const;
    /// Works the site of the range at the path over (dropping it when the
    /// range's stack authors no arcs there any more): arcs that the records
    /// still author keep their links unless `resolveAgain`; then completes.
    /// With `edit`, tells there what its arcs became.
    void reworkSite(Range& range, const SdfPath& path, bool resolveAgain, SiteEdit* edit = nullptr);
    /// Takes an edit of the site's references or payloads step by step,
    /// then completes. The site keeps the lists of all the records of the
    /// range's stack that author it, as far as composing needs them: for
    /// each item, which records list it (it shows where the strongest of
    /// them lists it, its copies in weaker records are hidden), and for
    /// each record which positions of its lists are hidden. The composed
    /// list is then the records' visible prepended items, strongest first,
    /// down to the strongest explicit record's items, and their visible
    /// appended items, weakest first; a step of any record costs what it
    /// changes: its item shows or is hidden, and an item that a record
    /// begins to list or the strongest lister ceases to list moves from or
    /// to the copies of the next record listing it. What is kept is made
    /// again when the stack's records are not those it knows (or not as
    /// long), and goes when the site is worked over. The ranges of one
    /// stack that list the site share what is kept and what the steps do to
    /// it (`listChanges`), so that an edit reads the lists once for all of
    /// them; each takes the arcs put in and taken out in its own site, and
    /// when the steps change nothing the lists compose, the ranges after
    /// the first take no look at their sites.
    /// False when the steps do not lead to the record's lists (the site is
    /// then to be worked over whole: what was done is a state of it).
    /// `*begun` tells whether steps were taken before one could not be.
    template <class T>
    bool stepSite(Range& range, const SdfPath& path, const SdfLayer* layer, const std::vector<ListOpStep<T>>& steps,
                  bool* begun);
    template <class T>
    struct ListChanges;
    struct SteppedLists;
    /// What the steps make of the lists of the range's stack at the path
    /// (the site's, there), worked out once per stack and path while an arc
    /// edit runs.
    template <class T>
    const ListChanges<T>& listChanges(const Range& range, const SdfPath& path, Site& site, const SdfLayer* layer,
                                      const std::vector<ListOpStep<T>>& steps);
    /// Follows or leaves out one arc of the site (see `followArcs`).
    void followArc(Range& owner, const SdfPath& path, Site& site, Arc& arc);
    /// Resolves an arc authored at the site, noting its use of a default
    /// prim.
    void resolve(const Range& owner, const SdfPath& path, Arc& arc);
    /// The site's arcs whose stacks changed take the cache's current ones.
    void takeCurrentStacks(Site& site);
    /// Lets go of what an arc of the site that went reached.
    void release(const Range& owner, const SdfPath& path, Arc& arc);
    /// Resolves the arcs of the sites that still exist (a snapshot:
    /// following one may drop others) that `names` picks again and follows
    /// them where they are, the other arcs left as they are; answers the
    /// stage paths of the sites where a picked arc reached a record or now
    /// reaches one.
    std::vector<SdfPath> resolveAgain(const std::vector<SiteKey>& sites, const std::function<bool(const Arc&)>& names);
    /// The arcs the range's stack authors at the path, in strength order,
    /// with the site's load state, reusing the resolution of the `kept`
    /// arcs that are still authored.
    Arcs authoredArcs(const Range& owner, const SdfPath& path, Site& site, Arcs* kept);
    /// Follows or leaves out each arc of the site as the cycle test says,
    /// linking the arcs followed that were not linked and unlinking those
    /// no longer followed.
    void followArcs(Range& owner, const SdfPath& path, Site& site);
    void addSite(Range& range, const SdfPath& path);
    /// Drops the site, unlinking its arcs.
    void dropSite(Range& range, const SdfPath& path);
    /// Drops the ranges with the sites they list, unlinking their arcs in
    /// turn.
    void dropRanges(std::vector<uint64_t> ranges);
    /// Files the range among the ranges over its stack, or takes it out
    /// (the stack filed under its layers while ranges are over it).
    void fileStack(const Range& range);
    void unfileStack(const Range& range);
    void unfileLayer(const SdfLayer* layer, const LayerStack* stack);
    /// Takes the site's entries out of the indexes; answers the ranges its
    /// arcs reach.
    std::vector<uint64_t> unindexSite(const Range& range, const SdfPath& path, Site& site);
    /// The ranges that hold the layer, by id (a snapshot: working a site
    /// over may drop some of them).
    std::vector<uint64_t> rangesHolding(const SdfLayer* layer) const;
    /// The use of the layer, made (and the layer noted as changed) when it
    /// had none.
    LayerUse& use(const SdfLayer* layer);
    /// Drops the range or site from the layer's use, and the use (noting
    /// the layer as changed) when nothing is left of it.
    void releaseRange(const SdfLayer* layer, uint64_t range, const SdfPath& sourceRoot);
    void releaseDefaultPrimSite(const SdfLayer* layer, const SiteKey& site);
    /// The sites naming the layer's default prim, by range and path.
    static std::vector<SiteKey> defaultPrimSitesOf(const LayerUse& use);
    void forgetIfUnused(std::unordered_map<const SdfLayer*, LayerUse>::iterator use);
    /// Counts an arc of the site naming an identifier that opened no layer
    /// in or out.
    void countAwaiting(const Arc& arc, const SiteKey& site, bool in);

    PrimCache& m_cache;
    uint64_t m_nextId = 1;
    uint64_t m_rootRange = 0;
    std::unordered_map<uint64_t, std::unique_ptr<Range>> m_ranges;
    /// The ranges over each stack, by id, and the stacks of ranges that
    /// hold each layer.
    std::unordered_map<const LayerStack*, std::set<uint64_t>> m_stackRanges;
    std::unordered_map<const SdfLayer*, std::unordered_set<const LayerStack*>> m_layerStacks;
    /// The ranges of each place, by depth: the first is the shallowest.
    std::unordered_map<RangeKey, std::map<size_t, uint64_t>, RangeKeyHash> m_places;
    /// Places whose first range changed, to be brought up to date.
    std::vector<RangeKey> m_refirsted;
    std::vector<SdfPath> m_refirstedPaths;
    std::unordered_map<const SdfLayer*, LayerUse> m_layers;
    /// The sites whose arcs name an identifier that opened no layer, by the
    /// identifier (each counted by the arcs that name it).
    std::unordered_map<std::string, std::unordered_map<SiteKey, size_t, SiteKeyHash>> m_awaitingSites;
    /// The sites that author payloads, by stage path: the paths below a
    /// path follow it.
    std::set<std::pair<SdfPath, uint64_t>> m_payloadSites;
    /// Ranges made and not yet listed, by depth.
    std::map<size_t, std::vector<uint64_t>> m_pending;
    /// Ranges whose chains' sites changed, by depth: they are brought up to
    /// date shallowest first.
    std::map<size_t, std::set<uint64_t>> m_relinked;
    std::vector<const SdfLayer*> m_changedLayers;
    uint64_t m_chainChanges = 0;
    /// The sites the last `arcsChanged` edited.
    std::unordered_map<SiteKey, SiteEdit, SiteKeyHash> m_siteEdits;
    /// While `arcsChanged` runs: the other sites whose followed arcs the
    /// chains changed, where each is listed, and the ranges let go of.
    bool m_noteChains = false;
    std::vector<ChainSite> m_chainSites;
    std::unordered_map<SiteKey, size_t, SiteKeyHash> m_chainSiteAt;
    std::vector<uint64_t> m_rangesDropped;
    /// While a change is worked through (the layers stand still): the arc
    /// lists each stack composes at each path read so far, shared by the
    /// ranges of one stack. Kept from the outermost change's start to its
    /// end.
    struct ComposedLists;
    class ChangeScope;
    std::unique_ptr<ComposedLists> m_composedLists;
    std::unique_ptr<SteppedLists> m_steppedLists;
    unsigned m_changeDepth = 0;
};

} // namespace Detail
} // namespace Ptv::Usd
