// The USD stand-in on hostile shapes, at N and 10N:
//  - deep-namespace: a prim N levels deep defined, walked, composed afresh
//    on a new stage, written as text, copied to another layer and removed;
//  - deep-reference: the same namespace defined in a stage referenced by a
//    second one, an attribute set at its bottom, the second stage walked,
//    the namespace removed;
//  - deep-custom-data: custom data nested N deep set by key path, composed,
//    written, copied to another prim and cleared;
//  - deep-xforms: N xforms nested, each with a translation, the world
//    transform of a mesh at the bottom and the world bound of the top;
//  - deep-connections: the value producer at the end of a chain of N
//    connected inputs;
//  - deep-payload: a payload at the bottom of a namespace N deep unloaded
//    from the top and loaded at the bottom;
//  - one-prim-references: one prim given N references one by one, each to
//    a stage of its own, while a listener looks the prim up at every notice
//    (as a root scene's naming does), then the references removed one by
//    one;
//  - one-prim-payloads: the same with payloads, on a stage that loads
//    them all, then the payloads removed one by one;
//  - sublayer-references: one prim given N references one by one (then
//    removed) in the root layer while a sublayer's record of the prim
//    authors a reference too;
//  - sublayers-inserted: N sublayers, each with a prim of its own,
//    inserted one by one into the root layer of a stage whose prims are
//    looked up at every notice, then removed one by one;
//  - sublayers-middle: the same, each sublayer inserted in the
//    middle of the list and removed from its middle;
//  - sublayers-random: the same, each sublayer inserted at a random place
//    of the list and removed from a random place (a fixed seed);
//  - sublayers-random-nested: the same with sublayers that have one to
//    three sublayers of their own;
//  - sublayers-referenced: a prim of the stage references a layer whose
//    sublayers are inserted at random places one by one, then removed;
//  - sublayers-removed-by-name: N sublayers of the root layer, each with a
//    prim of its own, added at the end of the list and then removed by
//    name, the last listed first (the far end of a walk from the front);
//  - sublayers-nested-middle: the root layer's one sublayer has N
//    sublayers inserted in the middle of its list one by one, then removed
//    from its middle (the place of a nested layer's sublayer in the stack);
//  - sublayers-middle-unresolved: as sublayers-middle, the root layer's
//    list naming first an identifier that opens no layer;
//  - sublayers-spread-unresolved: as sublayers-middle, an identifier that
//    opens no layer put in before every tenth sublayer (each at the middle
//    too) and removed with them;
//  - sublayers-random-unresolved: the same at random places;
//  - sublayers-repeated-unresolved: as sublayers-spread-unresolved, the
//    same identifier each time;
//  - sublayers-nested-unresolved: as sublayers-nested-middle, the nested
//    layer's list naming first an identifier that opens no layer;
//  - sublayers-layer-twice: as sublayers-middle, the root layer's list
//    naming one layer twice first (the second left out);
//  - sublayers-relisted-back: N sublayers listed, then N listings of the
//    last one put in at the end of the list (each left out) and taken out;
//  - sublayers-relisted-front: N sublayers listed, then N listings of the
//    first one put in at the front (each taking the layer from the one
//    after it) and taken out from the front;
//  - sublayers-nested-back: as sublayers-nested-middle, the nested layer
//    listed last after N others;
//  - set-arcs-growing: one prim holding N references and N payloads set
//    whole 50 times each, with one item more each time (each set passes
//    the whole list: its cost follows the list's length);
//  - sublayer-shared-payloads: one prim given N payloads one by one (then
//    removed) in the root layer, whose record also pays in the one payload
//    that a sublayer's record authors;
//  - front-and-back-arcs: one prim given N references and another N
//    payloads one by one, each other one put in front of the prepended
//    list and the rest at the back of the appended one, then removed one
//    by one, the last added first;
//  - middle-out-removals: one prim given N references and another N
//    payloads, then the arcs removed from the middle of the list outwards;
//  - stronger-shares-arcs: one prim given N references and another N
//    payloads one by one, each other one put in front of the prepended
//    list and the rest at the back of the appended one, then removed one
//    by one, the last added first, in a sublayer's record, while the root
//    layer's record, stronger, prepends one of them;
//  - long-other-records: the same in the record of a middle sublayer,
//    while the root layer's record and a weaker sublayer's each author
//    60 arcs of their own;
//  - stronger-explicit: the same in a sublayer's record, while the root
//    layer's record sets an explicit list, so that the edits change
//    nothing that composes;
//  - middle-insertions: one prim given N references and another N
//    payloads one by one, each put in the middle of the composed list (at
//    the back of the prepended items or in front of the appended ones),
//    then removed from the middle outwards;
//  - random-arcs: the same with each arc put at a place drawn at random
//    (the front or back of either list, fixed seed) and the arcs removed
//    in a random order;
//  - middle-payloads: one prim holding N references given N payloads one
//    by one in the middle of its payloads (after its references), then
//    the payloads removed from the middle outwards;
//  - stronger-shares-in-add-order, long-records-in-add-order: the shapes
//    of stronger-shares-arcs and long-other-records removed in the order
//    added (each removal takes an arc from the middle of the list);
//  - stronger-appends-shared: stronger-shares-arcs with the root layer's
//    record appending the item it shares; long-records-append-shared:
//    long-other-records with the root layer's record appending one of the
//    edits' items too;
//  - alternating-records: stronger-shares-arcs with every other edit made
//    in the root layer's record instead;
//  - diamond-references: N levels of two stages each, each referencing
//    both of the next level, referenced by a root stage, composed, and an
//    edit at the bottom reaching the root;
//  - shared-library-references: one prim given N references one by one,
//    each to a prim of its own that references one library prim, then
//    removed in the order added (each removal takes the arc whose nodes
//    hold the library's);
//  - offset-references: one prim given N references to one prim that
//    differ in their layer offsets only, every other one in front of the
//    others, then removed in the order added;
//  - two-stack-references: one prim referencing a library's prim and the
//    same prim of a stack that lists the library as a sublayer (two nodes
//    holding one record), the library's record given N references one by
//    one while a listener looks the prim up at every notice, then removed
//    in the order added;
//  - first-payloads: one prim holding N references, and payloads through
//    a referenced model, whose own record comes to author a payload and
//    drops it again, N times;
//  - own-layer-stack: one prim holding N references in one sublayer of the
//    stage, whose record in the other sublayer references the same prim of
//    a stack that lists that other sublayer (two nodes holding the record);
//    that record's list set whole to another part and back N times while a
//    listener looks the prim up at every notice (the second node goes with
//    the range the edit lets go of).
//  - diamond-cycles: N prims, each referencing a prim of a layer of its
//    own that references a prim of a second, and a prim of a third that
//    the second's references (a diamond meeting at the third's prim); each
//    third's prim given a reference to its second's prim and it taken away
//    again (the second's arc becomes a cycle, and is followed again when
//    the reference goes), with every prim composed;
//  - shared-layer-edits: N prims, each referencing a prim of its own of
//    one library layer, composed; each library prim given a child one edit
//    each (every edit of the layer lands at N places, one of which holds
//    it).
// Limits: every case at 10N within 15 times N on instructions.
//
// Run: bench_usd_standin                 (a summary)
//      bench_usd_standin --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/TfDiagnostic.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/UsdGeomBBoxCache.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdShadeInput.h"
#include "platform/usd/UsdShadeNodeGraph.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/VtArray.h"

#include "bench/support/BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Ptv::Usd;

void check(bool condition, const char* what, int n)
{
    if (!condition) {
        std::fprintf(stderr, "%s failed for N = %d\n", what, n);
        std::exit(1);
    }
}

SdfPath chainPath(int depth, const SdfPath& top = SdfPath::AbsoluteRootPath())
{
    SdfPath path = top;
    for (int i = 0; i < depth; ++i)
        path = path.AppendChild(TfToken("L"));
    return path;
}

size_t countAll(const UsdStageRefPtr& stage)
{
    size_t count = 0;
    for (const UsdPrim& prim : stage->TraverseAll()) {
        (void)prim;
        ++count;
    }
    return count;
}

double deepNamespace(int n)
{
    Ptv::Bench::TimedRegion region;
    {
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        check(stage->DefinePrim(chainPath(n)).IsDefined(), "define", n);
        check(countAll(stage) == size_t(n), "walk", n);
        check(UsdStage::Open(stage->GetRootLayer())->GetPrimAtPath(chainPath(n)).IsDefined(), "compose", n);
        std::string text;
        check(stage->ExportToString(&text), "write", n);
        const SdfLayerRefPtr copy = SdfLayer::CreateAnonymous("copy");
        check(copy->CopyPrimSpec(*stage->GetRootLayer(), chainPath(1), SdfPath("/Copy")), "copy", n);
        check(stage->RemovePrim(chainPath(1)) && countAll(stage) == 0, "remove", n);
    }
    return region.seconds();
}

double deepReference(int n)
{
    UsdStageRefPtr source = UsdStage::CreateInMemory();
    source->SetDefaultPrim(source->DefinePrim(chainPath(1)));
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/R")).GetReferences().AddReference(source->GetRootLayer()->GetIdentifier());
    Ptv::Bench::TimedRegion region;
    source->DefinePrim(chainPath(n)).CreateAttribute(TfToken("size"), SdfValueTypeNames->Float).Set(1.0f);
    float size = 0;
    check(stage->GetAttributeAtPath(chainPath(n - 1, SdfPath("/R")).AppendProperty(TfToken("size"))).Get(&size)
              && size == 1.0f,
          "edit through the reference", n);
    check(countAll(stage) == size_t(n), "walk", n);
    source->RemovePrim(chainPath(2));
    check(countAll(stage) == 1, "remove", n);
    return region.seconds();
}

double deepCustomData(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim prim = stage->DefinePrim(SdfPath("/Holder"));
    const UsdPrim copy = stage->DefinePrim(SdfPath("/Copy"));
    std::string keyPath = "k";
    for (int i = 1; i < n; ++i)
        keyPath += ":k";
    const TfToken key(keyPath);
    Ptv::Bench::TimedRegion region;
    prim.SetCustomDataByKey(key, VtValue(7));
    check(prim.GetCustomDataByKey(key) == VtValue(7), "compose", n);
    std::string text;
    check(stage->ExportToString(&text), "write", n);
    copy.SetCustomData(prim.GetCustomData());
    check(copy.GetCustomData() == prim.GetCustomData(), "copy", n);
    prim.ClearCustomDataByKey(key);
    copy.ClearCustomData();
    check(!prim.HasAuthoredCustomData(), "clear", n);
    return region.seconds();
}

double deepXforms(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    Ptv::Bench::TimedRegion region;
    SdfPath path = SdfPath::AbsoluteRootPath();
    for (int i = 0; i < n; ++i) {
        path = path.AppendChild(TfToken("L"));
        UsdGeomXform::Define(stage, path).AddTranslateOp().Set(GfVec3d(1, 0, 0));
    }
    const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, path.AppendChild(TfToken("Mesh")));
    mesh.CreatePointsAttr().Set(VtArray<GfVec3f>{GfVec3f(0, 0, 0), GfVec3f(1, 1, 1)});
    check(mesh.ComputeLocalToWorldTransform(UsdTimeCode::Default()).ExtractTranslation() == GfVec3d(n, 0, 0),
          "world transform", n);
    UsdGeomBBoxCache cache(UsdTimeCode::Default(), {UsdGeomTokens->default_});
    const GfRange3d box = cache.ComputeWorldBound(stage->GetPrimAtPath(chainPath(1))).ComputeAlignedRange();
    check(box.GetMax() == GfVec3d(n + 1, 1, 1), "world bound", n);
    return region.seconds();
}

double deepConnections(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdShadeNodeGraph graph = UsdShadeNodeGraph::Define(stage, SdfPath("/Graph"));
    std::vector<UsdShadeInput> inputs;
    for (int i = 0; i < n; ++i)
        inputs.push_back(graph.CreateInput(TfToken("in" + std::to_string(i)), SdfValueTypeNames->Float));
    for (int i = 0; i + 1 < n; ++i)
        inputs[size_t(i)].ConnectToSource(inputs[size_t(i) + 1]);
    inputs.back().Set(1.0f);
    Ptv::Bench::TimedRegion region;
    const std::vector<UsdAttribute> producers = inputs.front().GetValueProducingAttributes();
    const double seconds = region.seconds();
    check(producers.size() == 1 && producers.front().GetPath() == inputs.back().GetAttr().GetPath(), "producers", n);
    return seconds;
}

double deepPayload(int n)
{
    UsdStageRefPtr content = UsdStage::CreateInMemory();
    content->SetDefaultPrim(content->DefinePrim(SdfPath("/Content")));
    content->DefinePrim(SdfPath("/Content/Part"));
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const SdfPath deepest = chainPath(n);
    stage->DefinePrim(deepest).GetPayloads().AddPayload(content->GetRootLayer()->GetIdentifier());
    const SdfPath part = deepest.AppendChild(TfToken("Part"));
    Ptv::Bench::TimedRegion region;
    stage->Unload(chainPath(1));
    check(!stage->GetPrimAtPath(part), "unload", n);
    stage->Load(deepest);
    check(stage->GetPrimAtPath(part).IsValid(), "load", n);
    return region.seconds();
}

/// Looks a prim up at every notice of its stage.
class PrimLookup : public TfWeakBase
{
public:
    PrimLookup(const UsdStageRefPtr& stage, const SdfPath& path)
        : m_stage(stage)
        , m_path(path)
    {
        m_key = TfNotice::Register(TfWeakPtr<PrimLookup>(this), &PrimLookup::changed, TfWeakPtr<UsdStage>(stage));
    }
    ~PrimLookup() { TfNotice::Revoke(m_key); }
    int found = 0;

private:
    void changed(const UsdNotice::ObjectsChanged&, const TfWeakPtr<UsdStage>&)
    {
        if (m_stage->GetPrimAtPath(m_path))
            ++found;
    }

    UsdStageRefPtr m_stage;
    SdfPath m_path;
    TfNotice::Key m_key;
};

double onePrimReferences(int n)
{
    std::vector<UsdStageRefPtr> sources;
    for (int i = 0; i < n; ++i) {
        UsdStageRefPtr source = UsdStage::CreateInMemory();
        source->SetDefaultPrim(source->DefinePrim(SdfPath("/root")));
        source->DefinePrim(SdfPath("/root/Part" + std::to_string(i)));
        sources.push_back(std::move(source));
    }
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
    PrimLookup lookup(stage, root.GetPath());
    Ptv::Bench::TimedRegion region;
    for (const UsdStageRefPtr& source : sources)
        root.GetReferences().AddReference(source->GetRootLayer()->GetIdentifier(), SdfLayerOffset(),
                                          UsdListPositionBackOfAppendList);
    const double adding = region.seconds();
    check(root.GetAllChildrenNames().size() == size_t(n), "adding", n);
    Ptv::Bench::TimedRegion removal;
    for (const UsdStageRefPtr& source : sources)
        root.GetReferences().RemoveReference(SdfReference(source->GetRootLayer()->GetIdentifier()));
    const double removing = removal.seconds();
    check(root.GetAllChildrenNames().empty() && lookup.found == 2 * n, "removing", n);
    return adding + removing;
}

/// N stages, each with a default prim holding a child of its own.
std::vector<UsdStageRefPtr> partStages(int n, const char* tag)
{
    std::vector<UsdStageRefPtr> sources;
    for (int i = 0; i < n; ++i) {
        UsdStageRefPtr source = UsdStage::CreateInMemory();
        source->SetDefaultPrim(source->DefinePrim(SdfPath("/root")));
        source->DefinePrim(SdfPath(std::string("/root/") + tag + std::to_string(i)));
        sources.push_back(std::move(source));
    }
    return sources;
}

double onePrimPayloads(int n)
{
    const std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
    PrimLookup lookup(stage, root.GetPath());
    Ptv::Bench::TimedRegion region;
    for (const UsdStageRefPtr& source : sources)
        root.GetPayloads().AddPayload(source->GetRootLayer()->GetIdentifier(), SdfLayerOffset(),
                                      UsdListPositionBackOfAppendList);
    const double adding = region.seconds();
    check(root.GetAllChildrenNames().size() == size_t(n), "adding", n);
    Ptv::Bench::TimedRegion removal;
    for (const UsdStageRefPtr& source : sources)
        root.GetPayloads().RemovePayload(SdfPayload(source->GetRootLayer()->GetIdentifier()));
    const double removing = removal.seconds();
    check(root.GetAllChildrenNames().empty() && lookup.found == 2 * n, "removing", n);
    return adding + removing;
}

/// Adds the arc of each source to the prim's references or payloads at
/// its place, or removes it.
void editArc(const UsdPrim& prim, bool payload, const UsdStageRefPtr& source, UsdListPosition position, bool add)
{
    const std::string identifier = source->GetRootLayer()->GetIdentifier();
    if (payload && add)
        prim.GetPayloads().AddPayload(identifier, SdfLayerOffset(), position);
    else if (payload)
        prim.GetPayloads().RemovePayload(SdfPayload(identifier));
    else if (add)
        prim.GetReferences().AddReference(identifier, SdfLayerOffset(), position);
    else
        prim.GetReferences().RemoveReference(SdfReference(identifier));
}

double frontAndBackArcs(int n)
{
    double seconds = 0;
    for (const bool payload : {false, true}) {
        const std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
        PrimLookup lookup(stage, root.GetPath());
        Ptv::Bench::TimedRegion region;
        for (size_t i = 0; i < sources.size(); ++i)
            editArc(root, payload, sources[i],
                    i % 2 == 0 ? UsdListPositionFrontOfPrependList : UsdListPositionBackOfAppendList, true);
        check(root.GetAllChildrenNames().size() == size_t(n), "adding in front and at the back", n);
        // The last one added first: each removal takes the first or the
        // last arc.
        for (auto source = sources.rbegin(); source != sources.rend(); ++source)
            editArc(root, payload, *source, UsdListPositionBackOfAppendList, false);
        seconds += region.seconds();
        check(root.GetAllChildrenNames().empty() && lookup.found == 2 * n, "removing", n);
    }
    return seconds;
}

double middleOutRemovals(int n)
{
    double seconds = 0;
    for (const bool payload : {false, true}) {
        const std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
        PrimLookup lookup(stage, root.GetPath());
        Ptv::Bench::TimedRegion region;
        for (const UsdStageRefPtr& source : sources)
            editArc(root, payload, source, UsdListPositionBackOfAppendList, true);
        check(root.GetAllChildrenNames().size() == size_t(n), "adding", n);
        // The middle one first, then alternately its neighbours below and
        // above.
        const size_t middle = sources.size() / 2;
        for (size_t k = 0; k < sources.size(); ++k) {
            const size_t at = k % 2 == 0 ? middle + k / 2 : middle - 1 - k / 2;
            editArc(root, payload, sources[at], UsdListPositionBackOfAppendList, false);
        }
        seconds += region.seconds();
        check(root.GetAllChildrenNames().empty() && lookup.found == 2 * n, "removing from the middle out", n);
    }
    return seconds;
}

/// Removes the arcs of the sources from the middle of the list outwards:
/// the middle one first, then alternately its neighbours below and above.
void removeFromTheMiddleOut(const UsdPrim& prim, bool payload, const std::vector<UsdStageRefPtr>& sources)
{
    const size_t middle = sources.size() / 2;
    for (size_t k = 0; k < sources.size(); ++k) {
        const size_t at = k % 2 == 0 ? middle + k / 2 : middle - 1 - k / 2;
        editArc(prim, payload, sources[at], UsdListPositionBackOfAppendList, false);
    }
}

double middleInsertions(int n)
{
    double seconds = 0;
    for (const bool payload : {false, true}) {
        const std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
        PrimLookup lookup(stage, root.GetPath());
        Ptv::Bench::TimedRegion region;
        // Each arc goes between the prepended and the appended ones: in
        // the middle of the composed list.
        for (size_t i = 0; i < sources.size(); ++i)
            editArc(root, payload, sources[i],
                    i % 2 == 0 ? UsdListPositionBackOfPrependList : UsdListPositionFrontOfAppendList, true);
        check(root.GetAllChildrenNames().size() == size_t(n), "adding in the middle", n);
        removeFromTheMiddleOut(root, payload, sources);
        seconds += region.seconds();
        check(root.GetAllChildrenNames().empty() && lookup.found == 2 * n, "removing from the middle out", n);
    }
    return seconds;
}

double randomArcs(int n)
{
    constexpr UsdListPosition positions[] = {UsdListPositionFrontOfPrependList, UsdListPositionBackOfPrependList,
                                             UsdListPositionFrontOfAppendList, UsdListPositionBackOfAppendList};
    double seconds = 0;
    for (const bool payload : {false, true}) {
        std::mt19937 random(20261230u + (payload ? 1u : 0u));
        std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
        PrimLookup lookup(stage, root.GetPath());
        std::vector<UsdListPosition> places;
        for (int i = 0; i < n; ++i)
            places.push_back(positions[std::uniform_int_distribution<int>(0, 3)(random)]);
        std::vector<size_t> order(sources.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        Ptv::Bench::TimedRegion region;
        for (size_t i = 0; i < sources.size(); ++i)
            editArc(root, payload, sources[i], places[i], true);
        check(root.GetAllChildrenNames().size() == size_t(n), "adding at random places", n);
        for (const size_t at : order)
            editArc(root, payload, sources[at], UsdListPositionBackOfAppendList, false);
        seconds += region.seconds();
        check(root.GetAllChildrenNames().empty() && lookup.found == 2 * n, "removing in a random order", n);
    }
    return seconds;
}

double middlePayloads(int n)
{
    const std::vector<UsdStageRefPtr> referenced = partStages(n, "Referenced");
    const std::vector<UsdStageRefPtr> paid = partStages(n, "Paid");
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
    for (const UsdStageRefPtr& source : referenced)
        editArc(root, false, source, UsdListPositionBackOfAppendList, true);
    PrimLookup lookup(stage, root.GetPath());
    Ptv::Bench::TimedRegion region;
    for (size_t i = 0; i < paid.size(); ++i)
        editArc(root, true, paid[i], i % 2 == 0 ? UsdListPositionBackOfPrependList : UsdListPositionFrontOfAppendList,
                true);
    check(root.GetAllChildrenNames().size() == size_t(2 * n), "adding payloads in the middle", n);
    removeFromTheMiddleOut(root, true, paid);
    const double seconds = region.seconds();
    check(root.GetAllChildrenNames().size() == size_t(n) && lookup.found == 2 * n, "removing payloads from the middle out",
          n);
    return seconds;
}

double sublayerReferences(int n)
{
    const std::vector<UsdStageRefPtr> sources = partStages(n + 1, "Part");
    const SdfLayerRefPtr sublayer = SdfLayer::CreateAnonymous("sub");
    sublayer->CreatePrimSpec(SdfPath("/root"), SdfSpecifierDef);
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->GetRootLayer()->InsertSubLayerPath(sublayer->GetIdentifier());
    const UsdPrim root = stage->OverridePrim(SdfPath("/root"));
    const SdfPath path("/root");
    sublayer->EditReferenceListOp(path, [&](SdfListOp<SdfReference>& op, SdfListOp<SdfReference>::Steps* steps) {
        op.Add(SdfReference(sources.back()->GetRootLayer()->GetIdentifier()), UsdListPositionBackOfAppendList, steps);
    });
    PrimLookup lookup(stage, path);
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i)
        root.GetReferences().AddReference(sources[size_t(i)]->GetRootLayer()->GetIdentifier(), SdfLayerOffset(),
                                          UsdListPositionBackOfAppendList);
    const double adding = region.seconds();
    check(root.GetAllChildrenNames().size() == size_t(n + 1), "adding", n);
    Ptv::Bench::TimedRegion removal;
    for (int i = 0; i < n; ++i)
        root.GetReferences().RemoveReference(SdfReference(sources[size_t(i)]->GetRootLayer()->GetIdentifier()));
    const double removing = removal.seconds();
    check(root.GetAllChildrenNames().size() == 1 && lookup.found == 2 * n, "removing", n);
    return adding + removing;
}

double sublayerEdits(int n, bool middle)
{
    std::vector<SdfLayerRefPtr> layers;
    for (int i = 0; i < n; ++i) {
        SdfLayerRefPtr layer = SdfLayer::CreateAnonymous("part");
        layer->CreatePrimSpec(SdfPath("/P" + std::to_string(i)), SdfSpecifierDef);
        layers.push_back(std::move(layer));
    }
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const SdfLayerHandle rootLayer = stage->GetRootLayer();
    Ptv::Bench::TimedRegion region;
    for (const SdfLayerRefPtr& layer : layers)
        rootLayer->InsertSubLayerPath(layer->GetIdentifier(), middle ? int(rootLayer->GetNumSubLayerPaths() / 2) : -1);
    const double inserting = region.seconds();
    check(stage->GetPseudoRoot().GetAllChildrenNames().size() == size_t(n + 1), "inserting", n);
    Ptv::Bench::TimedRegion removal;
    for (int i = 0; i < n; ++i)
        rootLayer->RemoveSubLayerPath(middle ? int(rootLayer->GetNumSubLayerPaths() / 2) : 0);
    const double removing = removal.seconds();
    check(stage->GetPseudoRoot().GetAllChildrenNames().size() == 1 && lookup.found == 2 * n, "removing", n);
    return inserting + removing;
}

/// Where sublayers go in and come out of a list.
enum class Places { End, Middle, Random };

/// N sublayers, each with a prim of its own under `parent` (and, with
/// `nested`, one to three sublayers of its own, each with a prim), inserted
/// one by one into the layer and then removed one by one, at the places
/// given; `countNames` counts the prims they bring. With `extra`, the
/// identifier it names for a sublayer's number (none when empty) is
/// inserted before that sublayer, at a place of its own, and removed with
/// the others.
double sublayerEditsAt(int n, Places places, bool nested, const SdfLayerHandle& edited, const std::string& parent,
                       const std::function<size_t()>& countNames,
                       const std::function<std::string(int)>& extra = nullptr)
{
    std::vector<SdfLayerRefPtr> layers;
    std::vector<SdfLayerRefPtr> inner;
    std::mt19937 random(20261230);
    for (int i = 0; i < n; ++i) {
        SdfLayerRefPtr layer = SdfLayer::CreateAnonymous("part");
        layer->CreatePrimSpec(SdfPath(parent + "/P" + std::to_string(i)), SdfSpecifierDef);
        const int own = nested ? 1 + int(random() % 3) : 0;
        for (int j = 0; j < own; ++j) {
            SdfLayerRefPtr sub = SdfLayer::CreateAnonymous("inner");
            sub->CreatePrimSpec(SdfPath(parent + "/Q" + std::to_string(i) + "_" + std::to_string(j)), SdfSpecifierDef);
            layer->InsertSubLayerPath(sub->GetIdentifier());
            inner.push_back(std::move(sub));
        }
        layers.push_back(std::move(layer));
    }
    const auto place = [&](size_t count) {
        switch (places) {
        case Places::End:
            return -1;
        case Places::Middle:
            return int(count / 2);
        case Places::Random:
            return int(random() % (count + 1));
        }
        return -1;
    };
    const size_t listedBefore = edited->GetNumSubLayerPaths();
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i) {
        if (extra) {
            if (const std::string identifier = extra(i); !identifier.empty())
                edited->InsertSubLayerPath(identifier, place(edited->GetNumSubLayerPaths()));
        }
        edited->InsertSubLayerPath(layers[size_t(i)]->GetIdentifier(), place(edited->GetNumSubLayerPaths()));
    }
    const double inserting = region.seconds();
    check(countNames() == size_t(n) + inner.size(), "inserting", n);
    const size_t inserted = edited->GetNumSubLayerPaths() - listedBefore;
    Ptv::Bench::TimedRegion removal;
    for (size_t i = 0; i < inserted; ++i) {
        const size_t count = edited->GetNumSubLayerPaths();
        edited->RemoveSubLayerPath(places == Places::End ? 0 : int(size_t(place(count - 1)) % count));
    }
    const double removing = removal.seconds();
    check(countNames() == 0, "removing", n);
    return inserting + removing;
}

double rootSublayerEdits(int n, Places places, bool nested)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const double seconds = sublayerEditsAt(n, places, nested, stage->GetRootLayer(), "", [&stage] {
        return stage->GetPseudoRoot().GetAllChildrenNames().size() - 1;
    });
    check(lookup.found == 2 * n, "looking up", n);
    return seconds;
}

double sublayersRandom(int n)
{
    return rootSublayerEdits(n, Places::Random, false);
}

double sublayersRandomNested(int n)
{
    return rootSublayerEdits(n, Places::Random, true);
}

double sublayersReferenced(int n)
{
    const SdfLayerRefPtr source = SdfLayer::CreateAnonymous("source");
    source->CreatePrimSpec(SdfPath("/Top"), SdfSpecifierDef);
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/R")).GetReferences().AddReference(source->GetIdentifier(), SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/R"));
    const double seconds = sublayerEditsAt(n, Places::Random, true, source, "/Top", [&stage] {
        return stage->GetPrimAtPath(SdfPath("/R")).GetAllChildrenNames().size();
    });
    check(lookup.found > 0, "looking up", n);
    return seconds;
}

double sublayersRemovedByName(int n)
{
    std::vector<SdfLayerRefPtr> layers;
    for (int i = 0; i < n; ++i) {
        SdfLayerRefPtr layer = SdfLayer::CreateAnonymous("part");
        layer->CreatePrimSpec(SdfPath("/P" + std::to_string(i)), SdfSpecifierDef);
        layers.push_back(std::move(layer));
    }
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const SdfLayerHandle rootLayer = stage->GetRootLayer();
    Ptv::Bench::TimedRegion region;
    for (const SdfLayerRefPtr& layer : layers)
        rootLayer->GetSubLayerPaths().push_back(layer->GetIdentifier());
    check(stage->GetPseudoRoot().GetAllChildrenNames().size() == size_t(n + 1), "inserting", n);
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
        rootLayer->GetSubLayerPaths().Remove((*layer)->GetIdentifier());
    const double seconds = region.seconds();
    check(stage->GetPseudoRoot().GetAllChildrenNames().size() == 1 && lookup.found == 2 * n, "removing", n);
    return seconds;
}

double sublayersNestedMiddle(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const SdfLayerRefPtr between = SdfLayer::CreateAnonymous("between");
    stage->GetRootLayer()->InsertSubLayerPath(between->GetIdentifier());
    const double seconds = sublayerEditsAt(n, Places::Middle, false, between, "", [&stage] {
        return stage->GetPseudoRoot().GetAllChildrenNames().size() - 1;
    });
    check(lookup.found > 0, "looking up", n);
    return seconds;
}

double sublayersMiddleUnresolved(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    stage->GetRootLayer()->InsertSubLayerPath("no-such-layer.usda");
    const double seconds = sublayerEditsAt(n, Places::Middle, false, stage->GetRootLayer(), "", [&stage] {
        return stage->GetPseudoRoot().GetAllChildrenNames().size() - 1;
    });
    check(lookup.found > 0, "looking up", n);
    return seconds;
}

/// The root layer's sublayers edited at the places given, an identifier
/// that opens no layer named for every tenth (`repeated`: the same one each
/// time).
double sublayersSpreadUnresolved(int n, Places places, bool repeated)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const double seconds = sublayerEditsAt(
        n, places, false, stage->GetRootLayer(), "",
        [&stage] { return stage->GetPseudoRoot().GetAllChildrenNames().size() - 1; },
        [repeated](int i) {
            if (i % 10 != 0)
                return std::string();
            return repeated ? std::string("no-such-layer.usda") : "no-such-layer-" + std::to_string(i) + ".usda";
        });
    check(lookup.found > 0, "looking up", n);
    return seconds;
}

double sublayersSpreadUnresolvedMiddle(int n)
{
    return sublayersSpreadUnresolved(n, Places::Middle, false);
}

double sublayersSpreadUnresolvedRandom(int n)
{
    return sublayersSpreadUnresolved(n, Places::Random, false);
}

double sublayersRepeatedUnresolved(int n)
{
    return sublayersSpreadUnresolved(n, Places::Middle, true);
}

double sublayersNestedUnresolved(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const SdfLayerRefPtr between = SdfLayer::CreateAnonymous("between");
    stage->GetRootLayer()->InsertSubLayerPath(between->GetIdentifier());
    between->InsertSubLayerPath("no-such-layer.usda");
    const double seconds = sublayerEditsAt(n, Places::Middle, false, between, "", [&stage] {
        return stage->GetPseudoRoot().GetAllChildrenNames().size() - 1;
    });
    check(lookup.found > 0, "looking up", n);
    return seconds;
}

double sublayersLayerTwice(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const SdfLayerRefPtr twice = SdfLayer::CreateAnonymous("twice");
    stage->GetRootLayer()->InsertSubLayerPath(twice->GetIdentifier());
    stage->GetRootLayer()->InsertSubLayerPath(twice->GetIdentifier());
    const double seconds = sublayerEditsAt(n, Places::Middle, false, stage->GetRootLayer(), "", [&stage] {
        return stage->GetPseudoRoot().GetAllChildrenNames().size() - 1;
    });
    check(lookup.found > 0, "looking up", n);
    return seconds;
}

/// N sublayers listed at the root first (not timed); then N listings of
/// the last of them put in at the end of the root's list (each left out,
/// the layer met before) and taken out again.
double sublayersRelistedBack(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const SdfLayerHandle root = stage->GetRootLayer();
    std::vector<SdfLayerRefPtr> layers;
    for (int i = 0; i < n; ++i) {
        layers.push_back(SdfLayer::CreateAnonymous("part"));
        layers.back()->CreatePrimSpec(SdfPath("/P" + std::to_string(i)), SdfSpecifierDef);
        root->InsertSubLayerPath(layers.back()->GetIdentifier());
    }
    check(stage->GetPseudoRoot().GetAllChildrenNames().size() == size_t(n) + 1, "listing", n);
    const std::string last = layers.back()->GetIdentifier();
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i)
        root->InsertSubLayerPath(last, -1);
    check(stage->GetLayerStack().size() == size_t(n) + 1, "relisting", n);
    for (int i = 0; i < n; ++i)
        root->RemoveSubLayerPath(int(root->GetNumSubLayerPaths()) - 1);
    const double seconds = region.seconds();
    check(stage->GetPseudoRoot().GetAllChildrenNames().size() == size_t(n) + 1 && lookup.found > 0, "taking out", n);
    return seconds;
}

/// N sublayers listed at the root first (not timed); then N listings of
/// the first of them put in at the front of the root's list (each taking
/// the layer from the one after it, which is left out) and taken out from
/// the front.
double sublayersRelistedFront(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const SdfLayerHandle root = stage->GetRootLayer();
    std::vector<SdfLayerRefPtr> layers;
    for (int i = 0; i < n; ++i) {
        layers.push_back(SdfLayer::CreateAnonymous("part"));
        layers.back()->CreatePrimSpec(SdfPath("/P" + std::to_string(i)), SdfSpecifierDef);
        root->InsertSubLayerPath(layers.back()->GetIdentifier());
    }
    check(stage->GetPseudoRoot().GetAllChildrenNames().size() == size_t(n) + 1, "listing", n);
    const std::string first = layers.front()->GetIdentifier();
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i)
        root->InsertSubLayerPath(first, 0);
    check(stage->GetLayerStack().size() == size_t(n) + 1, "relisting", n);
    for (int i = 0; i < n; ++i)
        root->RemoveSubLayerPath(0);
    const double seconds = region.seconds();
    check(stage->GetPseudoRoot().GetAllChildrenNames().size() == size_t(n) + 1 && lookup.found > 0, "taking out", n);
    return seconds;
}

/// N sublayers listed at the root first, and last a layer whose own list
/// then takes N sublayers at its middle one by one and gives them up (the
/// edited layer lies at the back of the stack).
double sublayersNestedBack(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Top"));
    PrimLookup lookup(stage, SdfPath("/Top"));
    const SdfLayerHandle root = stage->GetRootLayer();
    std::vector<SdfLayerRefPtr> front;
    for (int i = 0; i < n; ++i) {
        front.push_back(SdfLayer::CreateAnonymous("front"));
        front.back()->CreatePrimSpec(SdfPath("/F" + std::to_string(i)), SdfSpecifierDef);
        root->InsertSubLayerPath(front.back()->GetIdentifier());
    }
    const SdfLayerRefPtr back = SdfLayer::CreateAnonymous("back");
    root->InsertSubLayerPath(back->GetIdentifier());
    const double seconds = sublayerEditsAt(n, Places::Middle, false, back, "", [&stage, n] {
        return stage->GetPseudoRoot().GetAllChildrenNames().size() - 1 - size_t(n);
    });
    check(lookup.found > 0, "looking up", n);
    return seconds;
}

double sublayersInserted(int n)
{
    return sublayerEdits(n, false);
}

double sublayersInTheMiddle(int n)
{
    return sublayerEdits(n, true);
}

double setArcsGrowing(int n)
{
    constexpr int sets = 50;
    const std::vector<UsdStageRefPtr> sources = partStages(n + sets, "Part");
    std::vector<SdfReference> references;
    std::vector<SdfPayload> payloads;
    for (int i = 0; i < n; ++i) {
        references.emplace_back(sources[size_t(i)]->GetRootLayer()->GetIdentifier());
        payloads.emplace_back(sources[size_t(i)]->GetRootLayer()->GetIdentifier(), SdfPath("/root"));
    }
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
    const UsdPrim paid = stage->DefinePrim(SdfPath("/paid"));
    root.GetReferences().SetReferences(references);
    paid.GetPayloads().SetPayloads(payloads);
    PrimLookup lookup(stage, root.GetPath());
    Ptv::Bench::TimedRegion region;
    for (int i = n; i < n + sets; ++i) {
        references.emplace_back(sources[size_t(i)]->GetRootLayer()->GetIdentifier());
        root.GetReferences().SetReferences(references);
        payloads.emplace_back(sources[size_t(i)]->GetRootLayer()->GetIdentifier(), SdfPath("/root"));
        paid.GetPayloads().SetPayloads(payloads);
    }
    const double seconds = region.seconds();
    check(root.GetAllChildrenNames().size() == size_t(n + sets) && paid.GetAllChildrenNames().size() == size_t(n + sets),
          "setting", n);
    return seconds;
}

double sublayerSharedPayloads(int n)
{
    const std::vector<UsdStageRefPtr> sources = partStages(n + 1, "Part");
    const SdfLayerRefPtr sublayer = SdfLayer::CreateAnonymous("sub");
    sublayer->CreatePrimSpec(SdfPath("/root"), SdfSpecifierDef);
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->GetRootLayer()->InsertSubLayerPath(sublayer->GetIdentifier());
    const UsdPrim root = stage->OverridePrim(SdfPath("/root"));
    const SdfPath path("/root");
    const SdfPayload shared(sources.back()->GetRootLayer()->GetIdentifier());
    sublayer->EditPayloadListOp(path, [&](SdfListOp<SdfPayload>& op, SdfListOp<SdfPayload>::Steps* steps) {
        op.Add(shared, UsdListPositionBackOfAppendList, steps);
    });
    root.GetPayloads().AddPayload(shared, UsdListPositionBackOfAppendList);
    PrimLookup lookup(stage, path);
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i)
        root.GetPayloads().AddPayload(sources[size_t(i)]->GetRootLayer()->GetIdentifier(), SdfLayerOffset(),
                                      UsdListPositionBackOfAppendList);
    check(root.GetAllChildrenNames().size() == size_t(n + 1), "adding", n);
    for (int i = 0; i < n; ++i)
        root.GetPayloads().RemovePayload(SdfPayload(sources[size_t(i)]->GetRootLayer()->GetIdentifier()));
    check(root.GetAllChildrenNames().size() == 1 && lookup.found == 2 * n, "removing", n);
    return region.seconds();
}

/// Where records of a stack other than the edited one author arcs of the
/// prims /refs and /paid too.
enum class OtherRecords
{
    StrongerShares,
    LongBothSides,
    StrongerExplicit
};

/// How the edits of `stackedArcEdits` go besides.
struct StackedShape
{
    /// Removed in the order added rather than the last added first.
    bool removedInAddOrder = false;
    /// The root layer's record appends the item it shares rather than
    /// prepending it (with long records: it lists one of the edits' items
    /// too).
    bool sharedAppended = false;
    /// Every other edit goes to the root layer's record instead.
    bool alternating = false;
};

/// Adds N references to /refs and N payloads to /paid one by one in one
/// sublayer's records, then removes them one by one, with other records
/// of the stack authoring arcs as told.
double stackedArcEdits(int n, OtherRecords others, StackedShape shape = {})
{
    constexpr int otherArcs = 60;
    const std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
    const std::vector<UsdStageRefPtr> otherSources = partStages(2 * otherArcs + 1, "Other");
    const SdfLayerRefPtr edited = SdfLayer::CreateAnonymous("edited");
    const SdfLayerRefPtr weaker = SdfLayer::CreateAnonymous("weaker");
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const SdfLayerHandle rootLayer = stage->GetRootLayer();
    rootLayer->InsertSubLayerPath(edited->GetIdentifier());
    rootLayer->InsertSubLayerPath(weaker->GetIdentifier());
    const SdfPath refs("/refs");
    const SdfPath paid("/paid");
    for (const SdfLayerRefPtr& layer : {edited, weaker}) {
        layer->CreatePrimSpec(refs, SdfSpecifierDef);
        layer->CreatePrimSpec(paid, SdfSpecifierDef);
    }
    const UsdPrim refsPrim = stage->OverridePrim(refs);
    const UsdPrim paidPrim = stage->OverridePrim(paid);
    const auto id = [](const UsdStageRefPtr& source) { return source->GetRootLayer()->GetIdentifier(); };
    // What the other records compose on their own.
    size_t composedByOthers = 0;
    switch (others) {
    case OtherRecords::StrongerShares: {
        // Prepended: the edited record's appended arcs come last.
        const UsdListPosition at = shape.sharedAppended ? UsdListPositionBackOfAppendList : UsdListPositionBackOfPrependList;
        refsPrim.GetReferences().AddReference(id(sources[size_t(n / 2)]), SdfLayerOffset(), at);
        paidPrim.GetPayloads().AddPayload(id(sources[size_t(n / 2)]), SdfLayerOffset(), at);
        composedByOthers = 1;
        break;
    }
    case OtherRecords::LongBothSides:
        for (int i = 0; i < otherArcs; ++i) {
            refsPrim.GetReferences().AddReference(id(otherSources[size_t(i)]), SdfLayerOffset(),
                                                  i % 2 ? UsdListPositionBackOfPrependList : UsdListPositionBackOfAppendList);
            paidPrim.GetPayloads().AddPayload(id(otherSources[size_t(i)]), SdfLayerOffset(),
                                              i % 2 ? UsdListPositionBackOfPrependList : UsdListPositionBackOfAppendList);
        }
        for (int i = otherArcs; i < 2 * otherArcs; ++i) {
            const SdfReference reference(id(otherSources[size_t(i)]));
            const SdfPayload payload(id(otherSources[size_t(i)]));
            weaker->EditReferenceListOp(refs, [&](SdfListOp<SdfReference>& op, SdfListOp<SdfReference>::Steps* steps) {
                op.Add(reference, UsdListPositionBackOfAppendList, steps);
            });
            weaker->EditPayloadListOp(paid, [&](SdfListOp<SdfPayload>& op, SdfListOp<SdfPayload>::Steps* steps) {
                op.Add(payload, UsdListPositionBackOfAppendList, steps);
            });
        }
        composedByOthers = 2 * otherArcs;
        if (shape.sharedAppended) {
            refsPrim.GetReferences().AddReference(id(sources[size_t(n / 2)]), SdfLayerOffset(),
                                                  UsdListPositionBackOfAppendList);
            paidPrim.GetPayloads().AddPayload(id(sources[size_t(n / 2)]), SdfLayerOffset(),
                                              UsdListPositionBackOfAppendList);
            composedByOthers += 1;
        }
        break;
    case OtherRecords::StrongerExplicit:
        refsPrim.GetReferences().SetReferences({SdfReference(id(otherSources.back()))});
        paidPrim.GetPayloads().SetPayloads({SdfPayload(id(otherSources.back()))});
        composedByOthers = 1;
        break;
    }
    check(refsPrim.GetAllChildrenNames().size() == composedByOthers
              && paidPrim.GetAllChildrenNames().size() == composedByOthers,
          "the other records", n);
    PrimLookup lookup(stage, refs);
    Ptv::Bench::TimedRegion region;
    for (const bool add : {true, false}) {
        // Removed the last added first: each removal takes the first or
        // the last arc of the record's block.
        for (size_t k = 0; k < sources.size(); ++k) {
            const size_t i = add || shape.removedInAddOrder ? k : sources.size() - 1 - k;
            const SdfReference reference(id(sources[i]));
            const SdfPayload payload(id(sources[i]));
            const UsdListPosition position = i % 2 ? UsdListPositionFrontOfPrependList : UsdListPositionBackOfAppendList;
            const SdfLayerHandle target = shape.alternating && i % 2 ? rootLayer : SdfLayerHandle(edited);
            target->EditReferenceListOp(refs, [&](SdfListOp<SdfReference>& op, SdfListOp<SdfReference>::Steps* steps) {
                if (add)
                    op.Add(reference, position, steps);
                else
                    op.Remove(reference, steps);
            });
            target->EditPayloadListOp(paid, [&](SdfListOp<SdfPayload>& op, SdfListOp<SdfPayload>::Steps* steps) {
                if (add)
                    op.Add(payload, position, steps);
                else
                    op.Remove(payload, steps);
            });
        }
        const size_t expected = others == OtherRecords::StrongerExplicit ? composedByOthers
            : add ? composedByOthers + sources.size()
                    - (others == OtherRecords::StrongerShares || shape.sharedAppended ? 1 : 0)
                  : composedByOthers;
        check(refsPrim.GetAllChildrenNames().size() == expected && paidPrim.GetAllChildrenNames().size() == expected,
              add ? "adding" : "removing", n);
    }
    return region.seconds();
}

double strongerSharesArcs(int n)
{
    return stackedArcEdits(n, OtherRecords::StrongerShares);
}

double longOtherRecords(int n)
{
    return stackedArcEdits(n, OtherRecords::LongBothSides);
}

double strongerExplicit(int n)
{
    return stackedArcEdits(n, OtherRecords::StrongerExplicit);
}

double strongerSharesInAddOrder(int n)
{
    return stackedArcEdits(n, OtherRecords::StrongerShares, {.removedInAddOrder = true});
}

double strongerAppendsShared(int n)
{
    return stackedArcEdits(n, OtherRecords::StrongerShares, {.sharedAppended = true});
}

double longRecordsInAddOrder(int n)
{
    return stackedArcEdits(n, OtherRecords::LongBothSides, {.removedInAddOrder = true});
}

double longRecordsAppendShared(int n)
{
    return stackedArcEdits(n, OtherRecords::LongBothSides, {.sharedAppended = true});
}

double alternatingRecords(int n)
{
    return stackedArcEdits(n, OtherRecords::StrongerShares, {.alternating = true});
}

/// N references and N payloads in a sublayer's records of /refs and
/// /paid, then the root layer's records adding each of them one by one
/// (each other one in front of the prepended list, the rest at the back
/// of the appended one), so that each takes the place of the sublayer's
/// copy, then removing them, so that the sublayer's copies stay deleted;
/// with `all`, the root layer's records list them all before the sublayer's
/// records add them one by one, each hidden.
double strongerOverWeaker(int n, bool all)
{
    const std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
    const SdfLayerRefPtr weaker = SdfLayer::CreateAnonymous("weaker");
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const SdfLayerHandle rootLayer = stage->GetRootLayer();
    rootLayer->InsertSubLayerPath(weaker->GetIdentifier());
    const SdfPath refs("/refs");
    const SdfPath paid("/paid");
    for (const SdfLayerHandle& layer : {rootLayer, SdfLayerHandle(weaker)}) {
        layer->CreatePrimSpec(refs, SdfSpecifierDef);
        layer->CreatePrimSpec(paid, SdfSpecifierDef);
    }
    const UsdPrim refsPrim = stage->GetPrimAtPath(refs);
    const UsdPrim paidPrim = stage->GetPrimAtPath(paid);
    const auto id = [](const UsdStageRefPtr& source) { return source->GetRootLayer()->GetIdentifier(); };
    const auto edit = [&](const SdfLayerHandle& layer, size_t i, bool add) {
        const SdfReference reference(id(sources[i]));
        const SdfPayload payload(id(sources[i]));
        const UsdListPosition position = i % 2 ? UsdListPositionFrontOfPrependList : UsdListPositionBackOfAppendList;
        layer->EditReferenceListOp(refs, [&](SdfListOp<SdfReference>& op, SdfListOp<SdfReference>::Steps* steps) {
            if (add)
                op.Add(reference, position, steps);
            else
                op.Remove(reference, steps);
        });
        layer->EditPayloadListOp(paid, [&](SdfListOp<SdfPayload>& op, SdfListOp<SdfPayload>::Steps* steps) {
            if (add)
                op.Add(payload, position, steps);
            else
                op.Remove(payload, steps);
        });
    };
    const SdfLayerHandle first = all ? rootLayer : SdfLayerHandle(weaker);
    const SdfLayerHandle timed = all ? SdfLayerHandle(weaker) : rootLayer;
    for (size_t i = 0; i < sources.size(); ++i)
        edit(first, i, true);
    PrimLookup lookup(stage, refs);
    Ptv::Bench::TimedRegion region;
    for (size_t i = 0; i < sources.size(); ++i)
        edit(timed, i, true);
    check(refsPrim.GetAllChildrenNames().size() == sources.size() && paidPrim.GetAllChildrenNames().size() == sources.size(),
          "adding", n);
    for (size_t i = sources.size(); i-- > 0;)
        edit(timed, i, false);
    check(refsPrim.GetAllChildrenNames().size() == (all ? sources.size() : 0)
              && paidPrim.GetAllChildrenNames().size() == (all ? sources.size() : 0),
          "removing", n);
    return region.seconds();
}

double strongerTakesOver(int n)
{
    return strongerOverWeaker(n, false);
}

double strongerListsAll(int n)
{
    return strongerOverWeaker(n, true);
}

/// N stages whose default prim "/M" references the library's default prim,
/// each holding a child of its own.
std::vector<UsdStageRefPtr> libraryUsers(int n, const UsdStageRefPtr& library)
{
    std::vector<UsdStageRefPtr> users;
    for (int i = 0; i < n; ++i) {
        UsdStageRefPtr user = UsdStage::CreateInMemory();
        const UsdPrim model = user->DefinePrim(SdfPath("/M"));
        user->SetDefaultPrim(model);
        user->DefinePrim(SdfPath("/M/Part" + std::to_string(i)));
        model.GetReferences().AddReference(library->GetRootLayer()->GetIdentifier());
        users.push_back(std::move(user));
    }
    return users;
}

double sharedLibraryReferences(int n)
{
    UsdStageRefPtr library = UsdStage::CreateInMemory();
    library->SetDefaultPrim(library->DefinePrim(SdfPath("/Library")));
    library->DefinePrim(SdfPath("/Library/Shared"));
    const std::vector<UsdStageRefPtr> users = libraryUsers(n, library);
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
    PrimLookup lookup(stage, root.GetPath());
    Ptv::Bench::TimedRegion region;
    for (const UsdStageRefPtr& user : users)
        editArc(root, false, user, UsdListPositionBackOfAppendList, true);
    check(root.GetAllChildrenNames().size() == size_t(n) + 1, "adding", n);
    // The first added first: each removal takes the arc whose nodes hold
    // the library's, which the next one takes over.
    for (const UsdStageRefPtr& user : users)
        editArc(root, false, user, UsdListPositionBackOfAppendList, false);
    const double seconds = region.seconds();
    check(root.GetAllChildrenNames().empty() && lookup.found == 2 * n, "removing", n);
    return seconds;
}

double offsetReferences(int n)
{
    UsdStageRefPtr source = UsdStage::CreateInMemory();
    source->SetDefaultPrim(source->DefinePrim(SdfPath("/Model")));
    source->DefinePrim(SdfPath("/Model/Part"));
    const std::string identifier = source->GetRootLayer()->GetIdentifier();
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
    PrimLookup lookup(stage, root.GetPath());
    Ptv::Bench::TimedRegion region;
    // Every other one in front of the others, so that it reaches the prim
    // before those added already.
    for (int i = 0; i < n; ++i)
        root.GetReferences().AddReference(identifier, SdfLayerOffset(double(i)),
                                          i % 2 == 0 ? UsdListPositionBackOfAppendList
                                                     : UsdListPositionFrontOfPrependList);
    check(root.GetAllChildrenNames().size() == 1, "adding", n);
    for (int i = 0; i < n; ++i)
        root.GetReferences().RemoveReference(SdfReference(identifier, SdfPath(), SdfLayerOffset(double(i))));
    const double seconds = region.seconds();
    check(root.GetAllChildrenNames().empty() && lookup.found == 2 * n, "removing", n);
    return seconds;
}

double twoStackReferences(int n)
{
    const std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
    UsdStageRefPtr library = UsdStage::CreateInMemory();
    const UsdPrim lib = library->DefinePrim(SdfPath("/Lib"));
    const std::string libraryIdentifier = library->GetRootLayer()->GetIdentifier();
    UsdStageRefPtr over = UsdStage::CreateInMemory();
    over->GetRootLayer()->GetSubLayerPaths().push_back(libraryIdentifier);
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
    root.GetReferences().AddReference(libraryIdentifier, SdfPath("/Lib"));
    root.GetReferences().AddReference(over->GetRootLayer()->GetIdentifier(), SdfPath("/Lib"));
    check(root.GetAllChildrenNames().empty(), "composing", n);
    PrimLookup lookup(stage, root.GetPath());
    Ptv::Bench::TimedRegion region;
    for (const UsdStageRefPtr& source : sources)
        editArc(lib, false, source, UsdListPositionBackOfAppendList, true);
    check(root.GetAllChildrenNames().size() == size_t(n), "adding", n);
    for (const UsdStageRefPtr& source : sources)
        editArc(lib, false, source, UsdListPositionBackOfAppendList, false);
    const double seconds = region.seconds();
    check(root.GetAllChildrenNames().empty() && lookup.found == 2 * n, "removing", n);
    return seconds;
}

double ownLayerStack(int n)
{
    const std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
    const std::vector<UsdStageRefPtr> other = partStages(1, "Other");
    UsdStageRefPtr edited = UsdStage::CreateInMemory();
    const UsdPrim record = edited->DefinePrim(SdfPath("/root"));
    UsdStageRefPtr parts = UsdStage::CreateInMemory();
    const UsdPrim withParts = parts->DefinePrim(SdfPath("/root"));
    for (const UsdStageRefPtr& source : sources)
        editArc(withParts, false, source, UsdListPositionBackOfAppendList, true);
    UsdStageRefPtr over = UsdStage::CreateInMemory();
    over->GetRootLayer()->GetSubLayerPaths().push_back(edited->GetRootLayer()->GetIdentifier());
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->GetRootLayer()->GetSubLayerPaths().push_back(edited->GetRootLayer()->GetIdentifier());
    stage->GetRootLayer()->GetSubLayerPaths().push_back(parts->GetRootLayer()->GetIdentifier());
    // The record's list is prepended to the parts', not set over them.
    SdfListOp<SdfReference> toOver;
    toOver.SetPrependedItems({SdfReference(over->GetRootLayer()->GetIdentifier(), SdfPath("/root"))});
    SdfListOp<SdfReference> toOther;
    toOther.SetPrependedItems({SdfReference(other.front()->GetRootLayer()->GetIdentifier())});
    SdfLayer& layer = *edited->GetRootLayer();
    layer.SetReferenceListOp(record.GetPath(), toOver);
    const UsdPrim root = stage->GetPrimAtPath(SdfPath("/root"));
    check(root.GetAllChildrenNames().size() == size_t(n), "composing", n);
    PrimLookup lookup(stage, root.GetPath());
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i) {
        layer.SetReferenceListOp(record.GetPath(), toOther);
        layer.SetReferenceListOp(record.GetPath(), toOver);
    }
    const double seconds = region.seconds();
    check(root.GetAllChildrenNames().size() == size_t(n) && lookup.found == 2 * n, "setting", n);
    return seconds;
}

double diamondCycles(int n)
{
    // The cycles' warnings are not what is timed.
    const TfWarningHandler previous = TfSetWarningHandler([](const std::string&) {});
    std::vector<UsdStageRefPtr> layers;
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    std::vector<UsdPrim> meeting;
    std::vector<SdfReference> toSecond;
    for (int i = 0; i < n; ++i) {
        const UsdStageRefPtr third = layers.emplace_back(UsdStage::CreateInMemory());
        const UsdStageRefPtr second = layers.emplace_back(UsdStage::CreateInMemory());
        const UsdStageRefPtr first = layers.emplace_back(UsdStage::CreateInMemory());
        const std::string thirdName = third->GetRootLayer()->GetIdentifier();
        const std::string secondName = second->GetRootLayer()->GetIdentifier();
        meeting.push_back(third->DefinePrim(SdfPath("/Q")));
        third->DefinePrim(SdfPath("/Q/QChild"));
        second->DefinePrim(SdfPath("/R")).GetReferences().AddReference(thirdName, SdfPath("/Q"));
        second->DefinePrim(SdfPath("/R/RChild"));
        first->DefinePrim(SdfPath("/P")).GetReferences().AddReference(secondName, SdfPath("/R"));
        const UsdPrim holder = stage->DefinePrim(SdfPath("/A" + std::to_string(i)));
        holder.GetReferences().AddReference(first->GetRootLayer()->GetIdentifier(), SdfPath("/P"));
        holder.GetReferences().AddReference(thirdName, SdfPath("/Q"));
        toSecond.emplace_back(secondName, SdfPath("/R"));
    }
    const auto composed = [&]() {
        for (int i = 0; i < n; ++i) {
            if (stage->GetPrimAtPath(SdfPath("/A" + std::to_string(i))).GetAllChildrenNames().size() != 2)
                return false;
        }
        return true;
    };
    check(composed(), "composing", n);
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i) {
        meeting[size_t(i)].GetReferences().AddReference(toSecond[size_t(i)]);
        meeting[size_t(i)].GetReferences().RemoveReference(toSecond[size_t(i)]);
    }
    const double seconds = region.seconds();
    check(composed(), "cycling", n);
    TfSetWarningHandler(previous);
    return seconds;
}

double firstPayloads(int n)
{
    const std::vector<UsdStageRefPtr> sources = partStages(n, "Part");
    UsdStageRefPtr inner = UsdStage::CreateInMemory();
    inner->SetDefaultPrim(inner->DefinePrim(SdfPath("/root")));
    inner->DefinePrim(SdfPath("/root/Inner"));
    UsdStageRefPtr model = UsdStage::CreateInMemory();
    model->SetDefaultPrim(model->DefinePrim(SdfPath("/root")));
    model->GetDefaultPrim().GetPayloads().AddPayload(inner->GetRootLayer()->GetIdentifier());
    UsdStageRefPtr extra = UsdStage::CreateInMemory();
    extra->SetDefaultPrim(extra->DefinePrim(SdfPath("/root")));
    extra->DefinePrim(SdfPath("/root/Extra"));
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim root = stage->DefinePrim(SdfPath("/root"));
    editArc(root, false, model, UsdListPositionBackOfAppendList, true);
    for (const UsdStageRefPtr& source : sources)
        editArc(root, false, source, UsdListPositionBackOfAppendList, true);
    check(root.GetAllChildrenNames().size() == size_t(n) + 1, "composing", n);
    PrimLookup lookup(stage, root.GetPath());
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i) {
        editArc(root, true, extra, UsdListPositionBackOfAppendList, true);
        check(stage->GetPrimAtPath(SdfPath("/root/Extra")).IsValid(), "paying in", n);
        editArc(root, true, extra, UsdListPositionBackOfAppendList, false);
    }
    const double seconds = region.seconds();
    check(root.GetAllChildrenNames().size() == size_t(n) + 1 && lookup.found == 2 * n, "paying in and out", n);
    return seconds;
}

double sharedLayerEdits(int n)
{
    UsdStageRefPtr library = UsdStage::CreateInMemory();
    for (int i = 0; i < n; ++i)
        library->DefinePrim(SdfPath("/L" + std::to_string(i)));
    const std::string identifier = library->GetRootLayer()->GetIdentifier();
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    std::vector<UsdPrim> prims;
    for (int i = 0; i < n; ++i) {
        const UsdPrim prim = stage->DefinePrim(SdfPath("/P" + std::to_string(i)));
        prim.GetReferences().AddReference(identifier, SdfPath("/L" + std::to_string(i)));
        prims.push_back(prim);
    }
    for (const UsdPrim& prim : prims)
        check(prim.GetAllChildrenNames().empty(), "composing", n);
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i)
        library->DefinePrim(SdfPath("/L" + std::to_string(i) + "/Part"));
    const double seconds = region.seconds();
    for (int i = 0; i < n; ++i)
        check(stage->GetPrimAtPath(SdfPath("/P" + std::to_string(i) + "/Part")).IsValid(), "an edit reaching its place",
              n);
    return seconds;
}

double diamondReferences(int n)
{
    // Level k holds two stages; each references both stages of level k + 1.
    std::vector<UsdStageRefPtr> stages;
    for (int i = 0; i < 2 * n; ++i) {
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        stage->SetDefaultPrim(stage->DefinePrim(SdfPath("/M")));
        stages.push_back(std::move(stage));
    }
    for (int level = 0; level + 1 < n; ++level) {
        for (int side = 0; side < 2; ++side) {
            const UsdPrim prim = stages[size_t(2 * level + side)]->GetPrimAtPath(SdfPath("/M"));
            for (int next = 0; next < 2; ++next)
                prim.GetReferences().AddReference(stages[size_t(2 * level + 2 + next)]->GetRootLayer()->GetIdentifier());
        }
    }
    Ptv::Bench::TimedRegion region;
    UsdStageRefPtr root = UsdStage::CreateInMemory();
    const UsdPrim top = root->DefinePrim(SdfPath("/Top"));
    for (int side = 0; side < 2; ++side)
        top.GetReferences().AddReference(stages[size_t(side)]->GetRootLayer()->GetIdentifier());
    stages.back()->DefinePrim(SdfPath("/M/Bottom"));
    check(root->GetPrimAtPath(SdfPath("/Top/Bottom")).IsValid(), "an edit at the bottom reaching the root", n);
    return region.seconds();
}

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"deep-namespace", deepNamespace},
                                    {"deep-reference", deepReference},
                                    {"deep-custom-data", deepCustomData},
                                    {"deep-xforms", deepXforms},
                                    {"deep-connections", deepConnections},
                                    {"deep-payload", deepPayload},
                                    {"one-prim-references", onePrimReferences},
                                    {"one-prim-payloads", onePrimPayloads},
                                    {"sublayer-references", sublayerReferences},
                                    {"sublayers-inserted", sublayersInserted},
                                    {"sublayers-middle", sublayersInTheMiddle},
                                    {"sublayers-random", sublayersRandom},
                                    {"sublayers-random-nested", sublayersRandomNested},
                                    {"sublayers-referenced", sublayersReferenced},
                                    {"sublayers-removed-by-name", sublayersRemovedByName},
                                    {"sublayers-nested-middle", sublayersNestedMiddle},
                                    {"sublayers-middle-unresolved", sublayersMiddleUnresolved},
                                    {"sublayers-spread-unresolved", sublayersSpreadUnresolvedMiddle},
                                    {"sublayers-random-unresolved", sublayersSpreadUnresolvedRandom},
                                    {"sublayers-repeated-unresolved", sublayersRepeatedUnresolved},
                                    {"sublayers-nested-unresolved", sublayersNestedUnresolved},
                                    {"sublayers-layer-twice", sublayersLayerTwice},
                                    {"sublayers-relisted-back", sublayersRelistedBack},
                                    {"sublayers-nested-back", sublayersNestedBack},
                                    {"sublayers-relisted-front", sublayersRelistedFront},
                                    {"set-arcs-growing", setArcsGrowing},
                                    {"sublayer-shared-payloads", sublayerSharedPayloads},
                                    {"front-and-back-arcs", frontAndBackArcs},
                                    {"middle-out-removals", middleOutRemovals},
                                    {"stronger-shares-arcs", strongerSharesArcs},
                                    {"long-other-records", longOtherRecords},
                                    {"stronger-explicit", strongerExplicit},
                                    {"middle-insertions", middleInsertions},
                                    {"random-arcs", randomArcs},
                                    {"middle-payloads", middlePayloads},
                                    {"stronger-shares-in-add-order", strongerSharesInAddOrder},
                                    {"stronger-appends-shared", strongerAppendsShared},
                                    {"long-records-in-add-order", longRecordsInAddOrder},
                                    {"long-records-append-shared", longRecordsAppendShared},
                                    {"alternating-records", alternatingRecords},
                                    {"stronger-takes-over", strongerTakesOver},
                                    {"stronger-lists-all", strongerListsAll},
                                    {"diamond-references", diamondReferences},
                                    {"shared-library-references", sharedLibraryReferences},
                                    {"offset-references", offsetReferences},
                                    {"two-stack-references", twoStackReferences},
                                    {"first-payloads", firstPayloads},
                                    {"own-layer-stack", ownLayerStack},
                                    {"diamond-cycles", diamondCycles},
                                    {"shared-layer-edits", sharedLayerEdits}}))
        return 0;
    // Best of five runs at both sizes (the machine may be shared).
    const auto line = [](const char* name) { return Ptv::Bench::ScalingLine{.name = name, .nameWidth = 20, .limit = 15}; };
    Ptv::Bench::printScaling(line("deep-namespace"), 1000, deepNamespace);
    Ptv::Bench::printScaling(line("deep-reference"), 1000, deepReference);
    Ptv::Bench::printScaling(line("deep-custom-data"), 1000, deepCustomData);
    Ptv::Bench::printScaling(line("deep-xforms"), 1000, deepXforms);
    Ptv::Bench::printScaling(line("deep-connections"), 1000, deepConnections);
    Ptv::Bench::printScaling(line("deep-payload"), 1000, deepPayload);
    Ptv::Bench::printScaling(line("one-prim-references"), 200, onePrimReferences);
    Ptv::Bench::printScaling(line("one-prim-payloads"), 200, onePrimPayloads);
    Ptv::Bench::printScaling(line("sublayer-references"), 200, sublayerReferences);
    Ptv::Bench::printScaling(line("sublayers-inserted"), 200, sublayersInserted);
    Ptv::Bench::printScaling(line("sublayers-middle"), 200, sublayersInTheMiddle);
    Ptv::Bench::printScaling(line("sublayers-random"), 200, sublayersRandom);
    Ptv::Bench::printScaling(line("sublayers-random-nested"), 200, sublayersRandomNested);
    Ptv::Bench::printScaling(line("sublayers-referenced"), 200, sublayersReferenced);
    Ptv::Bench::printScaling(line("sublayers-removed-by-name"), 200, sublayersRemovedByName);
    Ptv::Bench::printScaling(line("sublayers-nested-middle"), 200, sublayersNestedMiddle);
    Ptv::Bench::printScaling(line("sublayers-middle-unresolved"), 200, sublayersMiddleUnresolved);
    Ptv::Bench::printScaling(line("sublayers-spread-unresolved"), 200, sublayersSpreadUnresolvedMiddle);
    Ptv::Bench::printScaling(line("sublayers-random-unresolved"), 200, sublayersSpreadUnresolvedRandom);
    Ptv::Bench::printScaling(line("sublayers-repeated-unresolved"), 200, sublayersRepeatedUnresolved);
    Ptv::Bench::printScaling(line("sublayers-nested-unresolved"), 200, sublayersNestedUnresolved);
    Ptv::Bench::printScaling(line("sublayers-layer-twice"), 200, sublayersLayerTwice);
    Ptv::Bench::printScaling(line("sublayers-relisted-back"), 200, sublayersRelistedBack);
    Ptv::Bench::printScaling(line("sublayers-nested-back"), 200, sublayersNestedBack);
    Ptv::Bench::printScaling(line("sublayers-relisted-front"), 200, sublayersRelistedFront);
    Ptv::Bench::printScaling(line("set-arcs-growing"), 200, setArcsGrowing);
    Ptv::Bench::printScaling(line("sublayer-shared-payloads"), 200, sublayerSharedPayloads);
    Ptv::Bench::printScaling(line("front-and-back-arcs"), 200, frontAndBackArcs);
    Ptv::Bench::printScaling(line("middle-out-removals"), 200, middleOutRemovals);
    Ptv::Bench::printScaling(line("stronger-shares-arcs"), 200, strongerSharesArcs);
    Ptv::Bench::printScaling(line("long-other-records"), 200, longOtherRecords);
    Ptv::Bench::printScaling(line("stronger-explicit"), 200, strongerExplicit);
    Ptv::Bench::printScaling(line("middle-insertions"), 200, middleInsertions);
    Ptv::Bench::printScaling(line("random-arcs"), 200, randomArcs);
    Ptv::Bench::printScaling(line("middle-payloads"), 200, middlePayloads);
    Ptv::Bench::printScaling(line("diamond-references"), 6, diamondReferences);
    Ptv::Bench::printScaling(line("shared-library-references"), 50, sharedLibraryReferences);
    Ptv::Bench::printScaling(line("offset-references"), 200, offsetReferences);
    Ptv::Bench::printScaling(line("two-stack-references"), 200, twoStackReferences);
    Ptv::Bench::printScaling(line("first-payloads"), 200, firstPayloads);
    Ptv::Bench::printScaling(line("own-layer-stack"), 200, ownLayerStack);
    Ptv::Bench::printScaling(line("diamond-cycles"), 200, diamondCycles);
    Ptv::Bench::printScaling(line("shared-layer-edits"), 200, sharedLayerEdits);
    return 0;
}
