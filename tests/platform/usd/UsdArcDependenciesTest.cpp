// The bookkeeping of which layers a stage's arcs reach: edits of arcs, of
// the records around their targets, of default prims and of the load state,
// made one by one, leave a stage as one composed fresh from the same layers.

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/SdfSpecData.h"
#include "platform/usd/SdfSubLayerProxy.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfDiagnostic.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdCompositionWork.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdStage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Ptv::Usd;

namespace {

std::string identifier(const UsdStageRefPtr& stage)
{
    return stage->GetRootLayer()->GetIdentifier();
}

/// Swallows the library's warnings (composition cycles) while it lives.
class QuietWarnings
{
public:
    QuietWarnings()
        : m_previous(TfSetWarningHandler([](const std::string&) {}))
    {
    }
    ~QuietWarnings() { TfSetWarningHandler(m_previous); }
    QuietWarnings(const QuietWarnings&) = delete;
    QuietWarnings& operator=(const QuietWarnings&) = delete;

private:
    TfWarningHandler m_previous;
};

/// The resynced paths of one stage's notices, as texts.
class ResyncLog : public TfWeakBase
{
public:
    explicit ResyncLog(const UsdStageRefPtr& stage)
        : m_key(TfNotice::Register(TfWeakPtr<ResyncLog>(this), &ResyncLog::onChanged, UsdStageWeakPtr(stage)))
    {
    }
    ~ResyncLog() { TfNotice::Revoke(m_key); }
    ResyncLog(const ResyncLog&) = delete;
    ResyncLog& operator=(const ResyncLog&) = delete;

    std::vector<std::string> paths;

private:
    void onChanged(const UsdNotice::ObjectsChanged& notice, const UsdStageWeakPtr&)
    {
        for (const SdfPath& path : notice.GetResyncedPaths())
            paths.push_back(path.GetString());
    }

    TfNotice::Key m_key;
};

/// One line per prim of the stage, instance proxies included, in walk
/// order: its path, type, specifier, state flags, and the value of its
/// attribute "v" when it has one (the values set are whole numbers).
std::vector<std::string> describe(const UsdStageRefPtr& stage)
{
    static const TfToken v("v");
    std::vector<std::string> lines;
    for (const UsdPrim& prim : stage->Traverse(UsdTraverseInstanceProxies())) {
        std::string line = prim.GetPath().GetString() + " " + prim.GetTypeName().GetString() + " "
                           + std::to_string(int(prim.GetSpecifier())) + " " + std::to_string(prim.flags());
        float value = 0;
        if (const UsdAttribute attribute = prim.GetAttribute(v); attribute && attribute.Get(&value))
            line += " v=" + std::to_string(static_cast<long long>(value));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> usedLayers(const UsdStageRefPtr& stage)
{
    std::vector<std::string> identifiers;
    for (const SdfLayerHandle& layer : stage->GetUsedLayers())
        identifiers.push_back(layer->GetIdentifier());
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

/// The edits of one kind of arc, as the random edits make them.
struct ReferenceEdits
{
    using Arc = SdfReference;
    static const SdfListOp<Arc>& authored(const Ptv::Usd::Detail::PrimSpecData& data) { return data.references; }
    static void add(const UsdPrim& prim, const Arc& arc, UsdListPosition position)
    {
        prim.GetReferences().AddReference(arc, position);
    }
    static void remove(const UsdPrim& prim, const Arc& arc) { prim.GetReferences().RemoveReference(arc); }
    static void set(const UsdPrim& prim, const std::vector<Arc>& arcs) { prim.GetReferences().SetReferences(arcs); }
    static void clear(const UsdPrim& prim) { prim.GetReferences().ClearReferences(); }
    /// The same edits made in a layer's record, step by step where the
    /// prim's do.
    static void addIn(SdfLayer& layer, const SdfPath& path, const Arc& arc, UsdListPosition position)
    {
        layer.EditReferenceListOp(path, [&](SdfListOp<Arc>& listOp, SdfListOp<Arc>::Steps* steps) {
            listOp.Add(arc, position, steps);
        });
    }
    static void removeIn(SdfLayer& layer, const SdfPath& path, const Arc& arc)
    {
        layer.EditReferenceListOp(path, [&](SdfListOp<Arc>& listOp, SdfListOp<Arc>::Steps* steps) {
            listOp.Remove(arc, steps);
        });
    }
    static void setIn(SdfLayer& layer, const SdfPath& path, const std::vector<Arc>& arcs)
    {
        SdfListOp<Arc> listOp;
        listOp.SetExplicitItems(arcs);
        layer.SetReferenceListOp(path, listOp);
    }
    static void setOpIn(SdfLayer& layer, const SdfPath& path, const SdfListOp<Arc>& listOp)
    {
        layer.SetReferenceListOp(path, listOp);
    }
};

struct PayloadEdits
{
    using Arc = SdfPayload;
    static const SdfListOp<Arc>& authored(const Ptv::Usd::Detail::PrimSpecData& data) { return data.payloads; }
    static void add(const UsdPrim& prim, const Arc& arc, UsdListPosition position)
    {
        prim.GetPayloads().AddPayload(arc, position);
    }
    static void remove(const UsdPrim& prim, const Arc& arc) { prim.GetPayloads().RemovePayload(arc); }
    static void set(const UsdPrim& prim, const std::vector<Arc>& arcs) { prim.GetPayloads().SetPayloads(arcs); }
    static void clear(const UsdPrim& prim) { prim.GetPayloads().ClearPayloads(); }
    static void addIn(SdfLayer& layer, const SdfPath& path, const Arc& arc, UsdListPosition position)
    {
        layer.EditPayloadListOp(path, [&](SdfListOp<Arc>& listOp, SdfListOp<Arc>::Steps* steps) {
            listOp.Add(arc, position, steps);
        });
    }
    static void removeIn(SdfLayer& layer, const SdfPath& path, const Arc& arc)
    {
        layer.EditPayloadListOp(path, [&](SdfListOp<Arc>& listOp, SdfListOp<Arc>::Steps* steps) {
            listOp.Remove(arc, steps);
        });
    }
    static void setIn(SdfLayer& layer, const SdfPath& path, const std::vector<Arc>& arcs)
    {
        SdfListOp<Arc> listOp;
        listOp.SetExplicitItems(arcs);
        layer.SetPayloadListOp(path, listOp);
    }
    static void setOpIn(SdfLayer& layer, const SdfPath& path, const SdfListOp<Arc>& listOp)
    {
        layer.SetPayloadListOp(path, listOp);
    }
};

/// Six stages with the same prims, edited at random (seeded: the same edits
/// every run): arcs, the records they aim at, default prims, sublayers, and
/// the load state of the first stage. The first four reference and pay in
/// each other (and themselves) and are sublayers of each other; the last
/// two are reached through payloads alone, so that loading and unloading
/// decide whether a stage uses them.
class RandomEdits
{
public:
    explicit RandomEdits(unsigned seed)
        : m_random(seed)
    {
        for (int s = 0; s < 6; ++s) {
            UsdStageRefPtr stage = UsdStage::CreateInMemory("random" + std::to_string(s));
            for (const SdfPath& path : m_paths)
                stage->DefinePrim(path).CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(float(s));
            stage->SetDefaultPrim(stage->GetPrimAtPath(SdfPath("/M")));
            stages.push_back(std::move(stage));
        }
    }

    /// Makes one edit; answers what it did.
    std::string step(int number)
    {
        const size_t edited = pick(stages.size());
        const SdfPath path = m_paths[pick(m_paths.size())];
        const UsdStageRefPtr& stage = stages[edited];
        const std::string where = "stage " + std::to_string(edited) + " at " + path.GetString() + ": ";
        // A stage to reach: one of the first four, or any for a payload.
        const size_t targeted = pick(4);
        const size_t paidIn = pick(stages.size());
        const std::string to = " (stage " + std::to_string(targeted) + ")";
        switch (pick(10)) {
        case 0:
        case 1:
            return where + editArcs<ReferenceEdits>(stage, path, identifier(stages[targeted])) + to;
        case 2:
        case 9:
            return where + editArcs<PayloadEdits>(stage, path, identifier(stages[paidIn])) + " (stage "
                   + std::to_string(paidIn) + ")";
        case 3: {
            const SdfPath at = loadPath();
            const bool load = pick(2);
            loadCalls.emplace_back(load, at);
            if (load)
                stages.front()->Load(at);
            else
                stages.front()->Unload(at);
            return (load ? "load " : "unload ") + at.GetString();
        }
        case 4: {
            const SdfPath defined = pick(2) ? path : path.AppendChild(TfToken("X" + std::to_string(pick(3))));
            stage->DefinePrim(defined).CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(float(number));
            return where + "define " + defined.GetString();
        }
        case 5:
        case 6:
            stage->RemovePrim(path);
            return where + "remove";
        case 7: {
            const size_t choice = pick(3);
            if (choice == 0)
                stage->ClearDefaultPrim();
            else
                stage->GetRootLayer()->SetDefaultPrim(TfToken(choice == 1 ? "M" : "N"));
            return where + "default prim " + stage->GetRootLayer()->GetDefaultPrim().GetString();
        }
        default: {
            const SdfLayerHandle layer = stage->GetRootLayer();
            if (layer->GetNumSubLayerPaths() > 0 && pick(2)) {
                layer->RemoveSubLayerPath(int(pick(layer->GetNumSubLayerPaths())));
                return where + "remove a sublayer";
            }
            layer->InsertSubLayerPath(identifier(stages[targeted]), pick(2) ? 0 : -1);
            return where + "add a sublayer" + to;
        }
        }
    }

    std::vector<UsdStageRefPtr> stages;
    /// The load and unload calls made on the first stage.
    std::vector<std::pair<bool, SdfPath>> loadCalls;

private:
    size_t pick(size_t count) { return size_t(m_random() % count); }

    /// A prim path an arc aims at: one of the prims, one that no stage
    /// defines, or none (the default prim).
    SdfPath targetPath()
    {
        const size_t choice = pick(m_paths.size() + 2);
        if (choice == m_paths.size())
            return SdfPath();
        if (choice == m_paths.size() + 1)
            return SdfPath("/M/A/C/D");
        return m_paths[choice];
    }

    /// A path of the first stage to load or unload: a prim it composes,
    /// the pseudo-root or a path without a prim.
    SdfPath loadPath()
    {
        std::vector<SdfPath> paths{SdfPath::AbsoluteRootPath(), SdfPath("/M/Z/Missing")};
        for (const UsdPrim& prim : stages.front()->TraverseAll())
            paths.push_back(prim.GetPath());
        return paths[pick(paths.size())];
    }

    /// Adds an arc, removes or re-targets one of the arcs authored, or
    /// clears them.
    template <class Edits>
    std::string editArcs(const UsdStageRefPtr& stage, const SdfPath& path, const std::string& target)
    {
        using Arc = typename Edits::Arc;
        const UsdPrim prim = stage->OverridePrim(path);
        const SdfPath aim = targetPath();
        // The root layer may have no record of a prim that arcs compose.
        const Ptv::Usd::Detail::PrimSpecData* record = stage->GetRootLayer()->GetPrimData(path);
        std::vector<Arc> arcs = record ? Edits::authored(*record).GetAppliedItems() : std::vector<Arc>();
        const size_t choice = arcs.empty() ? 0 : pick(5);
        if (choice <= 1) {
            Edits::add(prim, Arc(target, aim), choice == 0 ? UsdListPositionBackOfPrependList
                                                           : UsdListPositionBackOfAppendList);
            return "add an arc to <" + aim.GetString() + ">";
        }
        const size_t index = pick(arcs.size());
        if (choice == 2) {
            Edits::remove(prim, arcs[index]);
            return "remove an arc";
        }
        if (choice == 3) {
            arcs[index] = Arc(target, aim);
            Edits::set(prim, arcs);
            return "re-target an arc to <" + aim.GetString() + ">";
        }
        Edits::clear(prim);
        return "clear the arcs";
    }

    const std::vector<SdfPath> m_paths = {SdfPath("/M"), SdfPath("/M/A"), SdfPath("/M/B"), SdfPath("/M/A/C"),
                                          SdfPath("/N")};
    std::mt19937 m_random;
};

TEST(UsdArcDependenciesTest, ManyEditsInRandomOrderComposeAsAFreshStage)
{
    QuietWarnings cycles;
    // With seed 8, an arc left out as a cycle is followed after the
    // sublayers of the stack it aims at changed.
    for (const unsigned seed : {71u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomEdits edits(seed);
        for (int step = 0; step < 400; ++step) {
            const std::string action = edits.step(step);
            for (size_t s = 0; s < edits.stages.size(); ++s) {
                const UsdStageRefPtr& stage = edits.stages[s];
                UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
                if (s == 0) {
                    for (const auto& [load, at] : edits.loadCalls) {
                        if (load)
                            fresh->Load(at);
                        else
                            fresh->Unload(at);
                    }
                }
                ASSERT_EQ(describe(stage), describe(fresh)) << "stage " << s << " after step " << step << ", " << action;
                ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << "stage " << s << " after step " << step << ", " << action;
            }
        }
    }
}

TEST(UsdArcDependenciesTest, RecordsEditedAboveBesideAndBelowArcsLandingAtManyDepthsComposeAsAFreshStage)
{
    // References land from prims of one library at several depths and in
    // sibling branches, some whose names begin alike; records are made and
    // given values at the sources, above, below and beside them, deep down
    // and between them, each reaching just the references landing from it
    // or from above it.
    UsdStageRefPtr library = UsdStage::CreateInMemory("deep-library");
    for (const char* path : {"/Lib/X/Y", "/Lib/X/Z", "/Lib/X/Yb", "/Lib/W/V", "/Lib2"})
        library->DefinePrim(SdfPath(path));
    UsdStageRefPtr stage = UsdStage::CreateInMemory("deep-stage");
    const std::vector<std::pair<const char*, const char*>> arcs{
        {"/A", "/Lib"},         {"/P", "/Lib/X/Y"}, {"/Q", "/Lib/X/Z"}, {"/R", "/Lib/W/V"},
        {"/S/T/U", "/Lib/X/Y"}, {"/L2", "/Lib2"},   {"/Yb", "/Lib/X/Yb"},
    };
    for (const auto& [at, target] : arcs)
        stage->DefinePrim(SdfPath(at)).GetReferences().AddReference(identifier(library), SdfPath(target));

    static const TfToken v("v");
    const std::vector<std::string> edited{
        "/Lib/X/Y/a/b/c/d/e",  "/Lib/X/Z/a/b/c",  "/Lib/X/Y",          "/Lib/X/Ya/q",   "/Lib/X/Yb/q/r",
        "/Lib/X/m/n/o",        "/Lib/W/V/s/t",    "/Lib/W/U/s",        "/Lib/X",        "/Lib",
        "/Lib2/x/y/z",         "/Lib3/x",         "/Lib/X/Y/a/b/c/d/f", "/Lib/W/V",     "/Lib/X/Z/a",
    };
    int value = 0;
    for (const std::string& path : edited) {
        SCOPED_TRACE(path);
        library->DefinePrim(SdfPath(path)).CreateAttribute(v, SdfValueTypeNames->Float).Set(float(++value));
        const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
        ASSERT_EQ(describe(stage), describe(fresh));
    }
    // Taken out again from the deepest up.
    for (auto path = edited.rbegin(); path != edited.rend(); ++path) {
        SCOPED_TRACE("removed " + *path);
        library->RemovePrim(SdfPath(*path));
        const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
        ASSERT_EQ(describe(stage), describe(fresh));
    }
}

TEST(UsdArcDependenciesTest, LoadingBelowAnUnloadedPrimLoadsItsPayloads)
{
    UsdStageRefPtr asset = UsdStage::CreateInMemory("asset");
    asset->SetDefaultPrim(asset->DefinePrim(SdfPath("/Model")));
    asset->DefinePrim(SdfPath("/Model/Part"));
    UsdStageRefPtr stage = UsdStage::CreateInMemory("stage");
    stage->DefinePrim(SdfPath("/World/A")).GetPayloads().AddPayload(identifier(asset));
    stage->DefinePrim(SdfPath("/World/A/Local"));
    stage->DefinePrim(SdfPath("/World/A/Other")).GetPayloads().AddPayload(identifier(asset));
    const auto usesAsset = [&] {
        const std::vector<std::string> used = usedLayers(stage);
        return std::find(used.begin(), used.end(), identifier(asset)) != used.end();
    };
    stage->Unload(SdfPath("/World/A"));
    EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/World/A")).IsLoaded());
    EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/World/A/Part")));
    EXPECT_FALSE(usesAsset());
    ResyncLog log(stage);

    stage->Load(SdfPath("/World/A/Local"));
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/World/A")).IsLoaded());
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/World/A/Part")));
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/World/A/Local")).IsLoaded());
    // The other payload below the prim stays as it was.
    EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/World/A/Other")).IsLoaded());
    EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/World/A/Other/Part")));
    EXPECT_EQ(log.paths, std::vector<std::string>{"/World/A"});
    EXPECT_TRUE(usesAsset());
    // The loaded payload's layer is followed.
    asset->DefinePrim(SdfPath("/Model/Added"));
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/World/A/Added")));
}

TEST(UsdArcDependenciesTest, RemovingTheRecordsAboveAReferencedPrimReachesTheReferencingStage)
{
    struct Case
    {
        const char* name;
        bool internal;
    };
    for (const Case& test : {Case{"a reference to another stage", false}, Case{"an internal reference", true}}) {
        SCOPED_TRACE(test.name);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("stage");
        UsdStageRefPtr source = test.internal ? stage : UsdStage::CreateInMemory("source");
        source->DefinePrim(SdfPath("/Group/Model/Part"));
        stage->DefinePrim(SdfPath("/Holder"))
            .GetReferences()
            .AddReference(test.internal ? std::string() : identifier(source), SdfPath("/Group/Model"));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part")));
        ResyncLog log(stage);

        source->RemovePrim(SdfPath("/Group"));
        EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/Holder/Part")));
        EXPECT_NE(std::find(log.paths.begin(), log.paths.end(), "/Holder"), log.paths.end());
        // Defined again, the prim is composed again.
        source->DefinePrim(SdfPath("/Group/Model/Part"));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part")));
    }
}

TEST(UsdArcDependenciesTest, AnArcToALayerWithoutADefaultPrimComposesOnceItHasOne)
{
    UsdStageRefPtr asset = UsdStage::CreateInMemory("asset");
    asset->DefinePrim(SdfPath("/Model/Part"));
    UsdStageRefPtr stage = UsdStage::CreateInMemory("stage");
    stage->DefinePrim(SdfPath("/Holder")).GetReferences().AddReference(identifier(asset));
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder")));
    EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/Holder/Part")));
    ResyncLog log(stage);

    asset->SetDefaultPrim(asset->GetPrimAtPath(SdfPath("/Model")));
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part")));
    EXPECT_EQ(log.paths, std::vector<std::string>{"/Holder"});
    asset->DefinePrim(SdfPath("/Model/Added"));
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Added")));
}

TEST(UsdArcDependenciesTest, AStackReachedAgainHoldsTheSublayersItHasNow)
{
    // The referenced stage gains a sublayer while the stage does not use it.
    UsdStageRefPtr asset = UsdStage::CreateInMemory("asset");
    asset->SetDefaultPrim(asset->DefinePrim(SdfPath("/Model")));
    UsdStageRefPtr parts = UsdStage::CreateInMemory("parts");
    parts->DefinePrim(SdfPath("/Model/Part"));
    UsdStageRefPtr stage = UsdStage::CreateInMemory("stage");
    const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
    holder.GetReferences().AddReference(identifier(asset));
    EXPECT_TRUE(holder.GetAllChildrenNames().empty());
    holder.GetReferences().ClearReferences();

    asset->GetRootLayer()->InsertSubLayerPath(identifier(parts));
    holder.GetReferences().AddReference(identifier(asset));
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part")));
    EXPECT_EQ(usedLayers(stage), usedLayers(UsdStage::Open(stage->GetRootLayer())));
}

TEST(UsdArcDependenciesTest, APrimComposesEveryOneOfManyReferences)
{
    // Seventy source stages, /Model/Part<i> in the i-th: referenced side by
    // side from one prim, or each referencing the next in a chain, which
    // composition follows 64 arcs deep.
    struct Case
    {
        const char* name;
        bool chain;
        size_t children;
    };
    constexpr int count = 70;
    for (const Case& test : {Case{"side by side", false, count}, Case{"in a chain", true, 64}}) {
        SCOPED_TRACE(test.name);
        std::vector<UsdStageRefPtr> sources;
        for (int i = 0; i < count; ++i) {
            UsdStageRefPtr source = UsdStage::CreateInMemory("source" + std::to_string(i));
            source->SetDefaultPrim(source->DefinePrim(SdfPath("/Model")));
            source->DefinePrim(SdfPath("/Model/Part" + std::to_string(i)));
            if (test.chain && i > 0)
                sources.back()->GetPrimAtPath(SdfPath("/Model")).GetReferences().AddReference(identifier(source));
            sources.push_back(std::move(source));
        }
        UsdStageRefPtr stage = UsdStage::CreateInMemory("stage");
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        for (int i = 0; i < (test.chain ? 1 : count); ++i)
            holder.GetReferences().AddReference(identifier(sources[size_t(i)]), SdfPath(),
                                                SdfLayerOffset(), UsdListPositionBackOfAppendList);
        const TfTokenVector names = holder.GetAllChildrenNames();
        EXPECT_EQ(names.size(), test.children);
        for (size_t i = 0; i < std::min(names.size(), test.children); ++i)
            EXPECT_EQ(names[i].GetString(), "Part" + std::to_string(i));
        EXPECT_EQ(stage->GetUsedLayers().size(), test.children + 1);
    }
}

TEST(UsdArcDependenciesTest, ReferencesEditedOneByOneComposeAsAFreshStage)
{
    // Four sources: /Model with the children of each (a name listed by two
    // of them goes where the strongest listing puts it), the first of type
    // "Mesh", each defining it. Each step adds the reference to one source
    // at the back of the appended items (+), at their front (>), at the
    // front of the prepended items (<) or at their back (^), removes it (-)
    // or (=) sets the list whole; the prim and its children, read at every
    // step, are then those of a fresh stage. With a sublayer authoring a
    // reference to the last source, the edited record is not the only one
    // that does.
    const std::vector<std::vector<std::string>> children = {{"A"}, {"B"}, {"A", "C"}, {"C", "D"}};
    std::vector<UsdStageRefPtr> sources;
    for (size_t i = 0; i < children.size(); ++i) {
        UsdStageRefPtr source = UsdStage::CreateInMemory("edited" + std::to_string(i));
        source->SetDefaultPrim(source->DefinePrim(SdfPath("/Model"), TfToken(i == 0 ? "Mesh" : "")));
        for (const std::string& name : children[i])
            source->DefinePrim(SdfPath("/Model/" + name));
        sources.push_back(std::move(source));
    }
    struct Case
    {
        const char* steps;
    };
    for (const bool sublayer : {false, true})
    for (const Case& test : {Case{"+0 +1 +2 -0"}, Case{"+1 +2 +3 -2 -1"}, Case{"+1 +2 +0 -0 +3 -1"},
                             Case{"+2 +1 =12 =21 +3 -3"}, Case{"+1 +3 +2 -3 -2 -1"},
                             Case{"+1 +2 -1 -2"}, Case{"<0 <1 ^2 >3 -1 -3"}, Case{"+1 +2 +3 +0 -2 -3"},
                             Case{"+0 +1 <1 >0 +1 -0"}, Case{"^2 <1 +0 -2 ^2 ^1"}, Case{"=01 <2 +3 -0 >0"},
                             // In front of the others, alternately at the
                             // back; then out of the middle.
                             Case{"+3 <2 +1 <0 -1 -2 -0 -3"}, Case{"<3 <2 <1 <0 -1 -2 <1 -3 -0 -1"},
                             Case{"+1 +3 <0 <2 ^1 -3 -0 <3 -1 -2"}}) {
        SCOPED_TRACE(std::string(test.steps) + (sublayer ? ", with a sublayer" : ""));
        UsdStageRefPtr stage = UsdStage::CreateInMemory("editing");
        if (sublayer) {
            const UsdStageRefPtr weaker = UsdStage::CreateInMemory("editing-sublayer");
            weaker->OverridePrim(SdfPath("/Holder"))
                .GetReferences()
                .AddReference(identifier(sources.back()), SdfLayerOffset(), UsdListPositionBackOfAppendList);
            stage->GetRootLayer()->InsertSubLayerPath(identifier(weaker), 0);
        }
        // An over: whether it is defined comes from the strongest reference.
        const UsdPrim holder = stage->OverridePrim(SdfPath("/Holder"));
        std::istringstream steps(test.steps);
        for (std::string step; steps >> step;) {
            const auto reference = [&sources, &step](size_t at) {
                return SdfReference(identifier(sources[size_t(step[at] - '0')]));
            };
            if (step[0] == '+')
                holder.GetReferences().AddReference(reference(1), UsdListPositionBackOfAppendList);
            else if (step[0] == '>')
                holder.GetReferences().AddReference(reference(1), UsdListPositionFrontOfAppendList);
            else if (step[0] == '<')
                holder.GetReferences().AddReference(reference(1), UsdListPositionFrontOfPrependList);
            else if (step[0] == '^')
                holder.GetReferences().AddReference(reference(1), UsdListPositionBackOfPrependList);
            else if (step[0] == '-')
                holder.GetReferences().RemoveReference(reference(1));
            else
                holder.GetReferences().SetReferences({reference(1), reference(2)});
            const UsdPrim composed = stage->GetPrimAtPath(SdfPath("/Holder"));
            const UsdStageRefPtr freshStage = UsdStage::Open(stage->GetRootLayer());
            const UsdPrim fresh = freshStage->GetPrimAtPath(SdfPath("/Holder"));
            EXPECT_EQ(composed.GetAllChildrenNames(), fresh.GetAllChildrenNames()) << "after " << step;
            EXPECT_EQ(composed.GetTypeName(), fresh.GetTypeName()) << "after " << step;
            EXPECT_EQ(composed.IsDefined(), fresh.IsDefined()) << "after " << step;
            EXPECT_EQ(composed.GetSpecifier(), fresh.GetSpecifier()) << "after " << step;
            for (const char* child : {"A", "B", "C", "D"}) {
                const SdfPath path(std::string("/Holder/") + child);
                EXPECT_EQ(stage->GetPrimAtPath(path).IsValid(), freshStage->GetPrimAtPath(path).IsValid())
                    << child << " after " << step;
            }
        }
    }
}

} // namespace

/// How the records of /Holder stand around the edited one: the layer
/// edited (the root layer or its sublayer), the arcs the other layer's
/// record authors, and whether the stage loads payloads.
struct ArcRecords
{
    const char* name;
    bool editSublayer = false;
    /// The other record's arcs: none, or one of the kind edited (to the
    /// last source) prepended (<) or appended (+), and with `otherKind` one
    /// of the other kind too.
    char other = 0;
    bool otherKind = false;
    bool loadNone = false;
};

/// The steps of `ReferencesEditedOneByOneComposeAsAFreshStage`, made on the
/// arcs of one kind of the records given; after every step the stage
/// composes as a fresh stage of the same layers.
template <class Edits>
void editOneByOne(const ArcRecords& records, const std::vector<UsdStageRefPtr>& sources, const char* stepsText)
{
    using Arc = typename Edits::Arc;
    using Other = std::conditional_t<std::is_same_v<Arc, SdfReference>, PayloadEdits, ReferenceEdits>;
    const UsdStage::InitialLoadSet load = records.loadNone ? UsdStage::LoadNone : UsdStage::LoadAll;
    const SdfPath path("/Holder");
    UsdStageRefPtr stage = UsdStage::CreateInMemory("records-of-" + std::string(records.name), load);
    const UsdStageRefPtr weaker = UsdStage::CreateInMemory("records-of-" + std::string(records.name) + "-sublayer");
    stage->GetRootLayer()->InsertSubLayerPath(identifier(weaker), 0);
    // Overs: whether the prim is defined comes from the strongest arc.
    weaker->GetRootLayer()->CreatePrimSpec(path, SdfSpecifierOver);
    stage->GetRootLayer()->CreatePrimSpec(path, SdfSpecifierOver);
    const SdfLayerHandle edited = records.editSublayer ? weaker->GetRootLayer() : stage->GetRootLayer();
    const SdfLayerHandle other = records.editSublayer ? stage->GetRootLayer() : weaker->GetRootLayer();
    if (records.other)
        Edits::addIn(*other, path, Arc(identifier(sources.back())),
                     records.other == '<' ? UsdListPositionBackOfPrependList : UsdListPositionBackOfAppendList);
    if (records.otherKind)
        Other::addIn(*other, path, typename Other::Arc(identifier(sources[1])), UsdListPositionBackOfAppendList);
    // Looked up before the edits, so that they bring the prim up to date.
    stage->GetPrimAtPath(path).GetAllChildrenNames();
    std::istringstream steps(stepsText);
    for (std::string step; steps >> step;) {
        const auto arc = [&sources, &step](size_t at) { return Arc(identifier(sources[size_t(step[at] - '0')])); };
        if (step[0] == '+')
            Edits::addIn(*edited, path, arc(1), UsdListPositionBackOfAppendList);
        else if (step[0] == '>')
            Edits::addIn(*edited, path, arc(1), UsdListPositionFrontOfAppendList);
        else if (step[0] == '<')
            Edits::addIn(*edited, path, arc(1), UsdListPositionFrontOfPrependList);
        else if (step[0] == '^')
            Edits::addIn(*edited, path, arc(1), UsdListPositionBackOfPrependList);
        else if (step[0] == '-')
            Edits::removeIn(*edited, path, arc(1));
        else
            Edits::setIn(*edited, path, {arc(1), arc(2)});
        const std::vector<TfToken> names = stage->GetPrimAtPath(path).GetAllChildrenNames();
        const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer(), load);
        EXPECT_EQ(names, fresh->GetPrimAtPath(path).GetAllChildrenNames()) << "after " << step;
        EXPECT_EQ(describe(stage), describe(fresh)) << "after " << step;
        EXPECT_EQ(usedLayers(stage), usedLayers(fresh)) << "after " << step;
    }
}

TEST(UsdArcDependenciesTest, ArcsOfEachKindEditedOneByOneAmongOtherRecordsComposeAsAFreshStage)
{
    // The sources of `ReferencesEditedOneByOneComposeAsAFreshStage`; the
    // steps are made on the references or the payloads of a record of
    // /Holder in the root layer or in its sublayer, the other layer's
    // record authoring an arc to the last source (which some steps name
    // too: the records then share it, also while further steps name other
    // sources), one of the other kind, or nothing.
    const std::vector<std::vector<std::string>> children = {{"A"}, {"B"}, {"A", "C"}, {"C", "D"}};
    std::vector<UsdStageRefPtr> sources;
    for (size_t i = 0; i < children.size(); ++i) {
        UsdStageRefPtr source = UsdStage::CreateInMemory("kinds-edited" + std::to_string(i));
        source->SetDefaultPrim(source->DefinePrim(SdfPath("/Model"), TfToken(i == 0 ? "Mesh" : "")));
        for (const std::string& name : children[i])
            source->DefinePrim(SdfPath("/Model/" + name));
        sources.push_back(std::move(source));
    }
    const ArcRecords setups[] = {
        {"alone"},
        {"above-an-appended-arc", false, '+'},
        {"above-a-prepended-arc", false, '<'},
        {"above-both-kinds", false, '+', true},
        {"below-an-appended-arc", true, '+'},
        {"below-a-prepended-arc", true, '<'},
        {"below-the-other-kind", true, 0, true},
        {"unloaded", false, '+', true, true},
    };
    const char* const cases[] = {"+0 +1 +2 -0",        "+1 +2 +3 -2 -1",  "+1 +2 +0 -0 +3 -1", "+2 +1 =12 =21 +3 -3",
                                 "+1 +3 +2 -3 -2 -1",  "+1 +2 -1 -2",     "<0 <1 ^2 >3 -1 -3", "+1 +2 +3 +0 -2 -3",
                                 "+0 +1 <1 >0 +1 -0",  "^2 <1 +0 -2 ^2 ^1", "=01 <2 +3 -0 >0",  "<2 <1 -2 +2 >0 -1 -0",
                                 "+3 +0 <1 >2 -0 ^0 -2 -3 -1", "+3 <2 +1 <0 -1 -2 -0 -3",
                                 "<3 <2 <1 <0 -1 -2 <1 -3 -0 -1", "+1 +3 <0 <2 ^1 -3 -0 <3 -1 -2"};
    QuietWarnings quiet;
    for (const ArcRecords& records : setups) {
        for (const char* steps : cases) {
            SCOPED_TRACE(std::string(steps) + ", " + records.name);
            {
                SCOPED_TRACE("references");
                editOneByOne<ReferenceEdits>(records, sources, steps);
            }
            {
                SCOPED_TRACE("payloads");
                editOneByOne<PayloadEdits>(records, sources, steps);
            }
        }
    }
}

TEST(UsdArcDependenciesTest, ChildRecordsEditedInEachNodeComposeAsAFreshStage)
{
    // /Holder, an over in the editing stage, references /Model of two
    // sources (the first listing A and B, the second B and C). Each step
    // defines (+) or removes (-) a child in the editing stage's own record
    // (h, the strongest) or in a source's (0, 1): a name may move to a
    // stronger listing, lose its strongest one, come last or come between.
    // The children are looked up before the names are read; both are then
    // those of a fresh stage. With fillers, more sources of one child each
    // follow (a prim of many nodes).
    struct Case
    {
        const char* steps;
    };
    for (const size_t fillers : {size_t(0), size_t(20)})
    for (const Case& test : {Case{"h+C h-C"}, Case{"1+E 0+E 0-E 1-E"}, Case{"0-B 1-B 0+B"}, Case{"0+D 1+D h+D h-D"},
                             Case{"h+E 1+E h-E 0+A 0-A"}, Case{"1-C 1+C h+B 0-B 1-B h-B"}}) {
        SCOPED_TRACE(std::string(test.steps) + ", fillers " + std::to_string(fillers));
        std::vector<UsdStageRefPtr> sources;
        std::vector<std::vector<std::string>> children = {{"A", "B"}, {"B", "C"}};
        for (size_t i = 0; i < fillers; ++i)
            children.push_back({"F" + std::to_string(i)});
        for (size_t i = 0; i < children.size(); ++i) {
            UsdStageRefPtr source = UsdStage::CreateInMemory("records" + std::to_string(i));
            source->SetDefaultPrim(source->DefinePrim(SdfPath("/Model")));
            for (const std::string& name : children[i])
                source->DefinePrim(SdfPath("/Model/" + name));
            sources.push_back(std::move(source));
        }
        UsdStageRefPtr stage = UsdStage::CreateInMemory("records-editing");
        const UsdPrim holder = stage->OverridePrim(SdfPath("/Holder"));
        for (const UsdStageRefPtr& source : sources)
            holder.GetReferences().AddReference(identifier(source), SdfLayerOffset(), UsdListPositionBackOfAppendList);
        const auto lookUp = [](const UsdStageRefPtr& on) {
            std::vector<bool> found;
            for (const char* name : {"A", "B", "C", "D", "E"})
                found.push_back(on->GetPrimAtPath(SdfPath(std::string("/Holder/") + name)).IsValid());
            return found;
        };
        lookUp(stage);
        stage->GetPrimAtPath(SdfPath("/Holder")).GetAllChildrenNames();
        std::istringstream steps(test.steps);
        for (std::string step; steps >> step;) {
            const bool own = step[0] == 'h';
            const UsdStageRefPtr& editing = own ? stage : sources[size_t(step[0] - '0')];
            const SdfPath path((own ? "/Holder/" : "/Model/") + step.substr(2));
            if (step[1] == '+')
                editing->DefinePrim(path);
            else
                editing->RemovePrim(path);
            const std::vector<bool> found = lookUp(stage);
            const std::vector<TfToken> names = stage->GetPrimAtPath(SdfPath("/Holder")).GetAllChildrenNames();
            const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            EXPECT_EQ(found, lookUp(fresh)) << "after " << step;
            EXPECT_EQ(names, fresh->GetPrimAtPath(SdfPath("/Holder")).GetAllChildrenNames()) << "after " << step;
        }
    }
}

namespace {

/// A stage whose /Holder has a record in each layer of a stack of two to
/// four layers, edited at random (seeded): references and payloads added
/// at each position, removed, set explicit, or set with one item both
/// prepended and appended, in any record of the stack, in the sources'
/// records (sources referencing and paying in each other, one paying back
/// into the stage), loads and unloads, and sublayers inserted and removed.
/// A second stage on the same root layer loads nothing; a third has the
/// first sublayer for its root.
class StackedArcEdits
{
public:
    /// With `frontAndMiddle`, arcs are added in front of the prepended
    /// items or at the back of the appended ones, and removed from the
    /// middle of the record's items.
    StackedArcEdits(unsigned seed, size_t layers, size_t items, bool sublayers, bool frontAndMiddle = false)
        : m_random(seed)
        , m_items(items)
        , m_sublayers(sublayers)
        , m_frontAndMiddle(frontAndMiddle)
    {
        const std::string tag = "stacked" + std::to_string(seed) + "-" + std::to_string(layers) + "-"
                                + std::to_string(items) + (sublayers ? "s" : "") + (frontAndMiddle ? "f" : "");
        stage = UsdStage::CreateInMemory(tag);
        for (int i = 0; i < 5; ++i) {
            UsdStageRefPtr source = UsdStage::CreateInMemory(tag + "-source" + std::to_string(i));
            const UsdPrim model = source->DefinePrim(SdfPath("/Model"), TfToken(i == 0 ? "Mesh" : ""));
            source->SetDefaultPrim(model);
            model.CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(float(i));
            source->DefinePrim(SdfPath("/Model/K" + std::to_string(i)));
            source->DefinePrim(SdfPath("/Model/Common"));
            m_sources.push_back(std::move(source));
        }
        const SdfPath model("/Model");
        ReferenceEdits::addIn(*m_sources[1]->GetRootLayer(), model, SdfReference(identifier(m_sources[2])),
                              UsdListPositionBackOfPrependList);
        PayloadEdits::addIn(*m_sources[2]->GetRootLayer(), model, SdfPayload(identifier(m_sources[3])),
                            UsdListPositionBackOfPrependList);
        PayloadEdits::addIn(*m_sources[4]->GetRootLayer(), model, SdfPayload(identifier(stage), holder),
                            UsdListPositionBackOfPrependList);
        m_sourceSublayer = SdfLayer::CreateAnonymous("source-sublayer");
        m_sourceSublayer->CreatePrimSpec(model, SdfSpecifierOver);
        m_sources[1]->GetRootLayer()->InsertSubLayerPath(m_sourceSublayer->GetIdentifier());
        m_stack.push_back(stage->GetRootLayer());
        for (size_t l = 1; l < layers; ++l)
            m_stack.push_back(newSublayer(int(l) - 1));
        stage->GetRootLayer()->CreatePrimSpec(holder, SdfSpecifierOver);
        stage->DefinePrim(SdfPath("/Other/Inner"));
        unloading = UsdStage::Open(stage->GetRootLayer(), UsdStage::LoadNone);
        if (layers > 1)
            sublayerStage = UsdStage::Open(m_stack[1]);
    }

    /// Makes one edit; answers what it did.
    std::string step()
    {
        const size_t choice = pick(20);
        if (choice < 2) {
            const bool load = pick(2);
            const SdfPath at = pick(2) ? holder : SdfPath::AbsoluteRootPath();
            const bool own = pick(2);
            (own ? loads : unloadingLoads).emplace_back(load, at);
            const UsdStageRefPtr& on = own ? stage : unloading;
            if (load)
                on->Load(at);
            else
                on->Unload(at);
            return std::string(load ? "load " : "unload ") + at.GetString() + (own ? "" : " (loading nothing)");
        }
        if (choice < 4) {
            const size_t s = pick(m_sources.size() + 1);
            SdfLayer& layer = s == m_sources.size() ? *m_sourceSublayer : *m_sources[s]->GetRootLayer();
            return "source " + std::to_string(s) + ": " + edit(layer, SdfPath("/Model"));
        }
        if (choice == 4 && m_sublayers) {
            SdfLayer& root = *m_stack.front();
            if (m_stack.size() < 4 && (m_stack.size() == 1 || pick(2))) {
                const size_t at = pick(m_stack.size());
                const SdfLayerRefPtr added = newSublayer(int(at));
                edit(*added, holder);
                m_stack.insert(m_stack.begin() + std::ptrdiff_t(at + 1), added);
                return "insert a sublayer at " + std::to_string(at);
            }
            if (m_stack.size() > 1) {
                const size_t at = pick(m_stack.size() - 1);
                root.RemoveSubLayerPath(int(at));
                m_stack.erase(m_stack.begin() + std::ptrdiff_t(at + 1));
                return "remove the sublayer at " + std::to_string(at);
            }
        }
        const size_t l = pick(m_stack.size());
        return "layer " + std::to_string(l) + ": " + edit(*m_stack[l], holder);
    }

    /// Edits the references or the payloads of a record.
    std::string edit(SdfLayer& layer, const SdfPath& path)
    {
        return pick(2) ? editArcs<PayloadEdits>(layer, path) + " payloads"
                       : editArcs<ReferenceEdits>(layer, path) + " references";
    }

    /// A layer of the stack.
    SdfLayer& layer(size_t index) { return *m_stack[index % m_stack.size()]; }
    size_t pick(size_t count) { return size_t(m_random() % count); }

    const SdfPath holder{"/Holder"};
    UsdStageRefPtr stage;
    UsdStageRefPtr unloading;
    UsdStageRefPtr sublayerStage;
    std::vector<std::pair<bool, SdfPath>> loads;
    std::vector<std::pair<bool, SdfPath>> unloadingLoads;

private:
    SdfLayerRefPtr newSublayer(int at)
    {
        SdfLayerRefPtr added = SdfLayer::CreateAnonymous("stacked-sublayer");
        added->CreatePrimSpec(holder, SdfSpecifierOver);
        stage->GetRootLayer()->InsertSubLayerPath(added->GetIdentifier(), at);
        m_kept.push_back(added);
        return added;
    }

    /// One of the arcs the edits name: to a source's default prim (some
    /// with layer offsets), to a source's child, or internal.
    template <class Arc>
    Arc arc()
    {
        const size_t choice = pick(m_items);
        if (choice >= 7)
            return Arc(identifier(m_sources[choice % 5]), SdfPath(), SdfLayerOffset(double(choice)));
        if (choice < 5)
            return Arc(identifier(m_sources[choice]));
        if (choice == 5)
            return Arc(std::string(), SdfPath("/Other"));
        return Arc(identifier(m_sources[1]), SdfPath("/Model/K1"));
    }

    template <class Edits>
    std::string editArcs(SdfLayer& layer, const SdfPath& path)
    {
        using Arc = typename Edits::Arc;
        const size_t choice = pick(12);
        if (choice < 6) {
            const auto position = m_frontAndMiddle
                ? (pick(2) ? UsdListPositionFrontOfPrependList : UsdListPositionBackOfAppendList)
                : UsdListPosition(pick(4));
            Edits::addIn(layer, path, arc<Arc>(), position);
            return "add at " + std::to_string(int(position)) + " to the";
        }
        if (choice < 9 && m_frontAndMiddle) {
            // The middle one of the record's prepended and appended items.
            std::vector<Arc> listed;
            if (const Ptv::Usd::Detail::PrimSpecData* data = layer.GetPrimData(path)) {
                const SdfListOp<Arc>& listOp = Edits::authored(*data);
                for (const auto* list : {&listOp.GetPrependedItems(), &listOp.GetAppendedItems()})
                    listed.insert(listed.end(), list->begin(), list->end());
            }
            if (!listed.empty()) {
                Edits::removeIn(layer, path, listed[listed.size() / 2]);
                return "remove the middle one of " + std::to_string(listed.size()) + " from the";
            }
        }
        if (choice < 9) {
            Edits::removeIn(layer, path, arc<Arc>());
            return "remove from the";
        }
        SdfListOp<Arc> listOp;
        if (choice == 9) {
            std::vector<Arc> arcs;
            for (size_t n = pick(3); n > 0; --n)
                arcs.push_back(arc<Arc>());
            listOp.SetExplicitItems(arcs);
        } else if (choice == 10) {
            const Arc both = arc<Arc>();
            listOp.SetPrependedItems({both});
            listOp.SetAppendedItems({both, arc<Arc>()});
            if (pick(2))
                listOp.SetDeletedItems({arc<Arc>()});
        }
        Edits::setOpIn(layer, path, listOp);
        return choice == 9 ? "set explicit" : choice == 10 ? "set one item twice in" : "clear the";
    }

    std::mt19937 m_random;
    size_t m_items;
    bool m_sublayers;
    bool m_frontAndMiddle;
    std::vector<UsdStageRefPtr> m_sources;
    SdfLayerRefPtr m_sourceSublayer;
    std::vector<SdfLayerHandle> m_stack;
    std::vector<SdfLayerRefPtr> m_kept;
};

/// Edits the arcs of /Other (or of /Holder again) in a layer of the stack
/// while a change of /Holder is told.
class NestedArcEditor : public TfWeakBase
{
public:
    explicit NestedArcEditor(StackedArcEdits& edits)
        : m_edits(edits)
        , m_key(TfNotice::Register(TfWeakPtr<NestedArcEditor>(this), &NestedArcEditor::onChanged,
                                   UsdStageWeakPtr(edits.stage)))
    {
    }
    ~NestedArcEditor() { TfNotice::Revoke(m_key); }
    NestedArcEditor(const NestedArcEditor&) = delete;
    NestedArcEditor& operator=(const NestedArcEditor&) = delete;

    std::vector<std::string> done;

private:
    void onChanged(const UsdNotice::ObjectsChanged& notice, const UsdStageWeakPtr&)
    {
        if (m_editing)
            return;
        const SdfPathVector& resynced = notice.GetResyncedPaths();
        if (std::none_of(resynced.begin(), resynced.end(), [this](const SdfPath& path) {
                return path == m_edits.holder || path.IsAbsoluteRootPath();
            }))
            return;
        m_editing = true;
        const size_t index = m_edits.pick(4);
        SdfLayer& layer = m_edits.layer(index);
        const SdfPath at = m_edits.pick(3) ? SdfPath("/Other") : m_edits.holder;
        layer.CreatePrimSpec(at, SdfSpecifierOver);
        done.push_back("while told, at " + at.GetString() + ": " + m_edits.edit(layer, at));
        m_editing = false;
    }

    StackedArcEdits& m_edits;
    TfNotice::Key m_key;
    bool m_editing = false;
};

UsdStageRefPtr freshStage(const SdfLayerHandle& root, UsdStage::InitialLoadSet load,
                          const std::vector<std::pair<bool, SdfPath>>& loads)
{
    UsdStageRefPtr stage = UsdStage::Open(root, load);
    for (const auto& [loading, at] : loads) {
        if (loading)
            stage->Load(at);
        else
            stage->Unload(at);
    }
    return stage;
}

/// The layers of the sublayer edits: each defines or overrides prims of the
/// stage, some with sublayers of their own, one with a reference into a
/// stage that has a sublayer, one with a payload.
struct SublayerParts
{
    SublayerParts()
    {
        const auto make = [](const char* name) { return UsdStage::CreateInMemory(name); };
        const auto value = [](const UsdPrim& prim, float v) {
            prim.CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(v);
        };
        // A referenced stage whose prims come partly from its own sublayer.
        asset = make("asset");
        asset->SetDefaultPrim(asset->DefinePrim(SdfPath("/Model")));
        assetPart = make("assetPart");
        assetPart->DefinePrim(SdfPath("/Model/Part"));
        asset->GetRootLayer()->InsertSubLayerPath(identifier(assetPart));

        UsdStageRefPtr defines = make("defines");
        value(defines->DefinePrim(SdfPath("/World/A"), TfToken("Xform")), 1);
        defines->DefinePrim(SdfPath("/Extra/Deep/Deeper"));
        UsdStageRefPtr overrides = make("overrides");
        value(overrides->OverridePrim(SdfPath("/World/A")), 2);
        overrides->OverridePrim(SdfPath("/World/B"));
        overrides->DefinePrim(SdfPath("/Top/Child"), TfToken("Scope"));
        UsdStageRefPtr deactivates = make("deactivates");
        deactivates->OverridePrim(SdfPath("/World/A")).SetActive(false);
        deactivates->CreateClassPrim(SdfPath("/Class"));
        UsdStageRefPtr references = make("references");
        references->DefinePrim(SdfPath("/Holder")).GetReferences().AddReference(identifier(asset));
        value(references->OverridePrim(SdfPath("/World/A")), 4);
        UsdStageRefPtr pays = make("pays");
        pays->DefinePrim(SdfPath("/Paid")).GetPayloads().AddPayload(identifier(asset));
        // A layer with sublayers of its own, one of them with its own too.
        UsdStageRefPtr nested = make("nested");
        nested->DefinePrim(SdfPath("/Nested"));
        UsdStageRefPtr inner = make("inner");
        value(inner->DefinePrim(SdfPath("/World/A")), 5);
        inner->DefinePrim(SdfPath("/Inner"));
        UsdStageRefPtr innermost = make("innermost");
        innermost->DefinePrim(SdfPath("/Nested/Child"));
        innermost->OverridePrim(SdfPath("/Holder/Part/Below"));
        inner->GetRootLayer()->InsertSubLayerPath(identifier(innermost));
        nested->GetRootLayer()->InsertSubLayerPath(identifier(inner));
        UsdStageRefPtr empty = make("empty");
        for (UsdStageRefPtr* stage : {&defines, &overrides, &deactivates, &references, &pays, &nested, &empty})
            layers.push_back(std::move(*stage));
        helpers = {std::move(inner), std::move(innermost)};
    }

    UsdStageRefPtr asset;
    UsdStageRefPtr assetPart;
    std::vector<UsdStageRefPtr> layers;
    std::vector<UsdStageRefPtr> helpers;
};

/// The stage as `describe` tells it, with the child names of each prim in
/// order and the layer stack.
std::vector<std::string> describeWithNames(const UsdStageRefPtr& stage)
{
    std::vector<std::string> lines = describe(stage);
    std::vector<UsdPrim> prims{stage->GetPseudoRoot()};
    for (const UsdPrim& prim : stage->Traverse(UsdTraverseInstanceProxies()))
        prims.push_back(prim);
    for (const UsdPrim& prim : prims) {
        std::string line = prim.GetPath().GetString() + ":";
        for (const TfToken& name : prim.GetAllChildrenNames())
            line += " " + name.GetString();
        lines.push_back(std::move(line));
    }
    std::string stack = "stack:";
    for (const SdfLayerHandle& layer : stage->GetLayerStack())
        stack += " " + layer->GetIdentifier();
    lines.push_back(std::move(stack));
    return lines;
}

/// Expects the stage to compose as a fresh stage of its root layer (prims,
/// child names, layer stack and the layers used) at the point told.
void composesAsAFreshStage(const UsdStageRefPtr& stage, const char* when)
{
    SCOPED_TRACE(when);
    const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
    EXPECT_EQ(describeWithNames(stage), describeWithNames(fresh));
    EXPECT_EQ(usedLayers(stage), usedLayers(fresh));
}

} // namespace

TEST(UsdArcDependenciesTest, ArcsEditedInEveryRecordOfAStackComposeAsAFreshStage)
{
    // Few items (records often share them) or many (long lists); with
    // sublayers inserted and removed; with a listener editing arcs while
    // the edits are told; with arcs added in front and at the back and
    // removed from the middle. After every step each stage composes as a
    // fresh one of the same layers and loads.
    struct Case
    {
        size_t items;
        bool sublayers;
        bool nested;
        bool frontAndMiddle = false;
    };
    QuietWarnings quiet;
    for (const Case& test : {Case{7, false, false}, Case{40, false, false}, Case{7, true, false}, Case{7, false, true},
                             Case{40, true, true}, Case{7, false, false, true}, Case{40, false, false, true},
                             Case{40, true, true, true}}) {
        for (size_t layers = 2; layers <= 4; ++layers) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE("items " + std::to_string(test.items) + (test.sublayers ? ", sublayers" : "")
                             + (test.nested ? ", nested" : "") + (test.frontAndMiddle ? ", front and middle" : "")
                             + ", layers " + std::to_string(layers) + ", seed " + std::to_string(seed));
                StackedArcEdits edits(seed, layers, test.items, test.sublayers, test.frontAndMiddle);
                std::unique_ptr<NestedArcEditor> nested;
                if (test.nested)
                    nested = std::make_unique<NestedArcEditor>(edits);
                std::string steps;
                for (int step = 0; step < 120; ++step) {
                    steps += "\n  " + edits.step();
                    if (nested) {
                        for (const std::string& done : nested->done)
                            steps += "\n  " + done;
                        nested->done.clear();
                    }
                    edits.stage->GetPrimAtPath(edits.holder).GetAllChildrenNames();
                    const UsdStageRefPtr fresh = freshStage(edits.stage->GetRootLayer(), UsdStage::LoadAll, edits.loads);
                    ASSERT_EQ(describe(edits.stage), describe(fresh)) << steps;
                    ASSERT_EQ(usedLayers(edits.stage), usedLayers(fresh)) << steps;
                    const UsdStageRefPtr unloading =
                        freshStage(edits.unloading->GetRootLayer(), UsdStage::LoadNone, edits.unloadingLoads);
                    ASSERT_EQ(describe(edits.unloading), describe(unloading)) << "loading nothing" << steps;
                    ASSERT_EQ(usedLayers(edits.unloading), usedLayers(unloading)) << "loading nothing" << steps;
                    if (edits.sublayerStage) {
                        const UsdStageRefPtr sublayer = UsdStage::Open(edits.sublayerStage->GetRootLayer());
                        ASSERT_EQ(describe(edits.sublayerStage), describe(sublayer)) << "on the sublayer" << steps;
                        ASSERT_EQ(usedLayers(edits.sublayerStage), usedLayers(sublayer)) << "on the sublayer" << steps;
                    }
                }
            }
        }
    }
}

TEST(UsdArcDependenciesTest, SublayersPutInAndTakenOutOneByOneComposeAsAFreshStage)
{
    QuietWarnings cycles;
    SublayerParts parts;
    const auto id = [&parts](size_t i) { return identifier(parts.layers[i]); };
    struct Edit
    {
        const char* name;
        std::function<void(SdfLayer& root)> apply;
    };
    // Each run starts from a stage with prims of its own; the edits put
    // layers in at the end, the front and the middle, take them out from
    // each place, edit a sublayer's own list, and list a layer twice or in
    // a cycle.
    SdfLayer* nestedLayer = parts.layers[5]->GetRootLayer().get();
    SdfLayer* innerLayer = parts.helpers[0]->GetRootLayer().get();
    const std::vector<Edit> edits = {
        {"defines at the end", [&](SdfLayer& root) { root.InsertSubLayerPath(id(0)); }},
        {"overrides at the end", [&](SdfLayer& root) { root.InsertSubLayerPath(id(1)); }},
        {"deactivates at the front", [&](SdfLayer& root) { root.InsertSubLayerPath(id(2), 0); }},
        {"references in the middle", [&](SdfLayer& root) { root.InsertSubLayerPath(id(3), 1); }},
        {"nested in the middle", [&](SdfLayer& root) { root.InsertSubLayerPath(id(5), 2); }},
        {"pays at the front", [&](SdfLayer& root) { root.InsertSubLayerPath(id(4), 0); }},
        {"empty at the end", [&](SdfLayer& root) { root.InsertSubLayerPath(id(6)); }},
        {"a layer gone at the end", [&](SdfLayer& root) { root.InsertSubLayerPath("anon:0:gone"); }},
        {"the asset at the end", [&](SdfLayer& root) { root.InsertSubLayerPath(identifier(parts.asset)); }},
        {"a sublayer of the nested layer at its front",
         [&](SdfLayer&) { nestedLayer->InsertSubLayerPath(id(1), 0); }},
        {"that sublayer taken out again", [&](SdfLayer&) { nestedLayer->RemoveSubLayerPath(0); }},
        {"the inner layer's sublayer taken out", [&](SdfLayer&) { innerLayer->RemoveSubLayerPath(0); }},
        {"and put back", [&](SdfLayer&) { innerLayer->InsertSubLayerPath(identifier(parts.helpers[1])); }},
        {"the asset's sublayer taken out", [&](SdfLayer&) { parts.asset->GetRootLayer()->RemoveSubLayerPath(0); }},
        {"and put back",
         [&](SdfLayer&) { parts.asset->GetRootLayer()->InsertSubLayerPath(identifier(parts.assetPart)); }},
        {"the front taken out", [&](SdfLayer& root) { root.RemoveSubLayerPath(0); }},
        {"the middle taken out", [&](SdfLayer& root) { root.RemoveSubLayerPath(int(root.GetNumSubLayerPaths() / 2)); }},
        {"defines listed twice", [&](SdfLayer& root) { root.InsertSubLayerPath(id(0), 0); }},
        {"its stronger listing taken out", [&](SdfLayer& root) { root.RemoveSubLayerPath(0); }},
        {"the stage's own layer in a cycle", [&](SdfLayer& root) { root.InsertSubLayerPath(root.GetIdentifier(), 1); }},
        {"the cycle taken out", [&](SdfLayer& root) { root.RemoveSubLayerPath(1); }},
        {"the end taken out", [&](SdfLayer& root) { root.RemoveSubLayerPath(int(root.GetNumSubLayerPaths()) - 1); }},
        {"deactivates at the end", [&](SdfLayer& root) { root.InsertSubLayerPath(id(2)); }},
        {"the rest taken out from the front",
         [&](SdfLayer& root) {
             while (root.GetNumSubLayerPaths() > 0)
                 root.RemoveSubLayerPath(0);
         }},
        {"all put in one by one at the end",
         [&](SdfLayer& root) {
             for (size_t i = 0; i < parts.layers.size(); ++i)
                 root.InsertSubLayerPath(id(i));
         }},
        {"taken out from the end one by one",
         [&](SdfLayer& root) {
             while (root.GetNumSubLayerPaths() > 0)
                 root.RemoveSubLayerPath(int(root.GetNumSubLayerPaths()) - 1);
         }},
    };
    // The stage read after every edit (its prims are cached when the next
    // comes), or only the prims the stage had looked up.
    for (const bool readEachTime : {true, false}) {
        SCOPED_TRACE(readEachTime ? "read after each edit" : "read at the end");
        UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
        stage->DefinePrim(SdfPath("/World"));
        stage->DefinePrim(SdfPath("/World/C"));
        stage->DefinePrim(SdfPath("/Top"));
        stage->GetRootLayer()->InsertSubLayerPath(identifier(parts.helpers[0]));
        stage->DefinePrim(SdfPath("/Holder2")).GetReferences().AddReference(identifier(parts.layers[5]), SdfPath("/Nested"));
        ASSERT_FALSE(describeWithNames(stage).empty());
        for (const Edit& edit : edits) {
            edit.apply(*stage->GetRootLayer());
            if (!readEachTime && edit.name != edits.back().name)
                continue;
            UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            ASSERT_EQ(describeWithNames(stage), describeWithNames(fresh)) << "after " << edit.name;
            ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << "after " << edit.name;
        }
    }
}

TEST(UsdArcDependenciesTest, ASublayerPutInOrTakenOutResyncsThePrimsItsRecordsHold)
{
    SublayerParts parts;
    UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
    stage->DefinePrim(SdfPath("/World/C"));
    stage->DefinePrim(SdfPath("/Top"));
    EXPECT_EQ(stage->GetPseudoRoot().GetAllChildrenNames(), (TfTokenVector{TfToken("World"), TfToken("Top")}));
    ResyncLog log(stage);
    const SdfLayerHandle root = stage->GetRootLayer();
    root->InsertSubLayerPath(identifier(parts.layers[0]));
    EXPECT_EQ(log.paths, (std::vector<std::string>{"/Extra", "/World"}));
    EXPECT_EQ(stage->GetPseudoRoot().GetAllChildrenNames(),
              (TfTokenVector{TfToken("World"), TfToken("Top"), TfToken("Extra")}));
    EXPECT_EQ(stage->GetPrimAtPath(SdfPath("/World/A")).GetTypeName(), TfToken("Xform"));
    log.paths.clear();
    root->RemoveSubLayerPath(0);
    EXPECT_EQ(log.paths, (std::vector<std::string>{"/Extra", "/World"}));
    EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/Extra")));
    EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/World/A")));
    EXPECT_EQ(stage->GetPseudoRoot().GetAllChildrenNames(), (TfTokenVector{TfToken("World"), TfToken("Top")}));
}

TEST(UsdArcDependenciesTest, SublayersEditedInRandomOrderAmongRecordEditsComposeAsAFreshStage)
{
    QuietWarnings cycles;
    const TfToken v("v");
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&random](size_t count) { return size_t(random() % count); };
        SublayerParts parts;
        // The pool: the parts, their sublayers and the referenced stages.
        std::vector<UsdStageRefPtr> pool = parts.layers;
        pool.insert(pool.end(), parts.helpers.begin(), parts.helpers.end());
        pool.push_back(parts.asset);
        pool.push_back(parts.assetPart);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
        stage->DefinePrim(SdfPath("/World/C"));
        stage->DefinePrim(SdfPath("/Top"));
        const std::vector<SdfPath> paths = {SdfPath("/World"), SdfPath("/World/A"), SdfPath("/World/D"),
                                            SdfPath("/Top"), SdfPath("/Extra"), SdfPath("/New"),
                                            SdfPath("/Nested/Child")};
        for (int step = 0; step < 150; ++step) {
            // The root layer or a layer of the pool.
            const size_t which = pick(pool.size() + 2);
            SdfLayer& layer = which >= pool.size() ? *stage->GetRootLayer() : *pool[which]->GetRootLayer();
            const SdfPath path = paths[pick(paths.size())];
            std::string action = layer.GetIdentifier() + ": ";
            switch (pick(6)) {
            case 0:
            case 1: {
                const std::string inserted = pool[pick(pool.size())]->GetRootLayer()->GetIdentifier();
                const size_t count = layer.GetNumSubLayerPaths();
                const int index = pick(3) == 0 ? -1 : int(pick(count + 1));
                layer.InsertSubLayerPath(inserted, index);
                action += "insert " + inserted + " at " + std::to_string(index);
                break;
            }
            case 2:
            case 3:
                if (layer.GetNumSubLayerPaths() > 0) {
                    const int index = int(pick(layer.GetNumSubLayerPaths()));
                    layer.RemoveSubLayerPath(index);
                    action += "remove at " + std::to_string(index);
                }
                break;
            case 4:
                if (layer.CreatePrimSpec(path, pick(2) ? SdfSpecifierDef : SdfSpecifierOver)) {
                    layer.CreatePropertySpec(path.AppendProperty(v), false, SdfValueTypeNames->Float, true,
                                             SdfVariabilityVarying);
                    layer.SetPropertyDefault(path.AppendProperty(v), VtValue(float(step)));
                }
                action += "define " + path.GetString();
                break;
            default:
                layer.RemovePrimSpec(path);
                action += "remove " + path.GetString();
                break;
            }
            // Read at most steps, so that the prims are cached when the next
            // edit comes, and now and then not.
            if (pick(4) == 0)
                continue;
            UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            ASSERT_EQ(describeWithNames(stage), describeWithNames(fresh)) << "after step " << step << ", " << action;
            ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << "after step " << step << ", " << action;
        }
    }
}

namespace {

/// The layers of long sublayer lists: each part defines a prim of its own
/// and a child of /Shared and sets the shared prim's "v" to its number (so
/// that the strength order shows); with `nested`, a part has up to two
/// sublayers of its own that do the same.
struct LongSublayerParts
{
    LongSublayerParts(size_t count, bool nested, std::mt19937& random)
    {
        const TfToken v("v");
        const SdfPath shared("/Shared");
        const auto author = [&](const SdfLayerRefPtr& layer, const std::string& name, int number) {
            layer->CreatePrimSpec(SdfPath("/" + name), SdfSpecifierDef);
            layer->CreatePrimSpec(shared.AppendChild(TfToken(name)), SdfSpecifierDef);
            layer->CreatePropertySpec(shared.AppendProperty(v), false, SdfValueTypeNames->Float, true,
                                      SdfVariabilityVarying);
            layer->SetPropertyDefault(shared.AppendProperty(v), VtValue(float(number)));
        };
        int number = 0;
        for (size_t i = 0; i < count; ++i) {
            SdfLayerRefPtr part = SdfLayer::CreateAnonymous("part");
            author(part, "P" + std::to_string(i), number++);
            const size_t own = nested ? random() % 3 : 0;
            for (size_t j = 0; j < own; ++j) {
                SdfLayerRefPtr sub = SdfLayer::CreateAnonymous("inner");
                author(sub, "Q" + std::to_string(i) + "_" + std::to_string(j), number++);
                part->InsertSubLayerPath(sub->GetIdentifier());
                inner.push_back(std::move(sub));
            }
            parts.push_back(std::move(part));
        }
    }

    std::vector<SdfLayerRefPtr> parts;
    std::vector<SdfLayerRefPtr> inner;
};

/// Puts a layer of its own into the stage's root layer, or takes it out,
/// at every few notices while they are told.
class SublayerToggler : public TfWeakBase
{
public:
    SublayerToggler(const UsdStageRefPtr& stage, std::mt19937& random)
        : m_stage(stage)
        , m_random(random)
        , m_layer(SdfLayer::CreateAnonymous("toggled"))
        , m_key(TfNotice::Register(TfWeakPtr<SublayerToggler>(this), &SublayerToggler::onChanged,
                                   UsdStageWeakPtr(stage)))
    {
        m_layer->CreatePrimSpec(SdfPath("/Toggled"), SdfSpecifierDef);
        m_layer->CreatePrimSpec(SdfPath("/Shared/Toggled"), SdfSpecifierDef);
    }
    ~SublayerToggler() { TfNotice::Revoke(m_key); }
    SublayerToggler(const SublayerToggler&) = delete;
    SublayerToggler& operator=(const SublayerToggler&) = delete;

    std::string done;

private:
    void onChanged(const UsdNotice::ObjectsChanged&, const UsdStageWeakPtr&)
    {
        if (m_editing || ++m_told % 7 != 0)
            return;
        m_editing = true;
        SdfLayer& root = *m_stage->GetRootLayer();
        const int listed = root.GetSubLayerPaths().Find(m_layer->GetIdentifier());
        if (listed >= 0) {
            root.RemoveSubLayerPath(listed);
            done = "while told, taken out from " + std::to_string(listed);
        } else {
            const int at = int(m_random() % (root.GetNumSubLayerPaths() + 1));
            root.InsertSubLayerPath(m_layer->GetIdentifier(), at);
            done = "while told, put in at " + std::to_string(at);
        }
        m_editing = false;
    }

    UsdStageRefPtr m_stage;
    std::mt19937& m_random;
    SdfLayerRefPtr m_layer;
    TfNotice::Key m_key;
    size_t m_told = 0;
    bool m_editing = false;
};

} // namespace

TEST(UsdArcDependenciesTest, LongSublayerListsEditedInTheMiddleAndAtRandomComposeAsAFreshStage)
{
    // Lists of hundreds of sublayers, so that the list and the stack span
    // several blocks that split as they grow and empty as they shrink; the
    // sublayers put in one by one and taken out one by one at the middle
    // or at random places, some with sublayers of their own, some while a
    // listener edits the list as it is told. After every step the stage
    // composes as a fresh one of the same layers.
    enum class Place { Middle, Random };
    struct Run
    {
        const char* name;
        Place place;
        bool nested;
        size_t count;
        bool toggling;
    };
    const TfToken v("v");
    const SdfPath shared("/Shared");
    const auto stackOf = [](const UsdStageRefPtr& stage) {
        std::vector<std::string> identifiers;
        for (const SdfLayerHandle& layer : stage->GetLayerStack())
            identifiers.push_back(layer->GetIdentifier());
        return identifiers;
    };
    const auto sharedOf = [&](const UsdStageRefPtr& stage) {
        std::vector<std::string> lines;
        const UsdPrim prim = stage->GetPrimAtPath(shared);
        if (!prim)
            return lines;
        float value = -1;
        prim.GetAttribute(v).Get(&value);
        lines.push_back("v=" + std::to_string(int(value)));
        for (const TfToken& name : prim.GetAllChildrenNames())
            lines.push_back(name.GetString());
        return lines;
    };
    const Run runs[] = {Run{"middle, nested", Place::Middle, true, 600, false},
                        Run{"random, nested, edited while told", Place::Random, true, 600, true},
                        Run{"random", Place::Random, false, 800, false}};
    for (size_t index = 0; index < std::size(runs); ++index) {
        if (!TestSupport::inTestPart(index))
            continue;
        const Run& run = runs[index];
        SCOPED_TRACE(run.name);
        std::mt19937 random(29);
        const LongSublayerParts parts(run.count, run.nested, random);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
        stage->DefinePrim(SdfPath("/Top"));
        stage->DefinePrim(shared.AppendChild(TfToken("Own")));
        std::unique_ptr<SublayerToggler> toggler;
        if (run.toggling)
            toggler = std::make_unique<SublayerToggler>(stage, random);
        SdfLayer& root = *stage->GetRootLayer();
        const auto place = [&](size_t count) {
            return run.place == Place::Middle ? count / 2 : size_t(random() % (count + 1));
        };
        const auto compare = [&](const std::string& step, size_t number) {
            UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            ASSERT_EQ(stackOf(stage), stackOf(fresh)) << step;
            ASSERT_EQ(stage->GetPseudoRoot().GetAllChildrenNames(), fresh->GetPseudoRoot().GetAllChildrenNames())
                << step;
            ASSERT_EQ(sharedOf(stage), sharedOf(fresh)) << step;
            const SdfPath own("/P" + std::to_string(number));
            ASSERT_EQ(bool(stage->GetPrimAtPath(own)), bool(fresh->GetPrimAtPath(own))) << step;
            ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << step;
        };
        for (size_t i = 0; i < parts.parts.size(); ++i) {
            const size_t at = place(root.GetNumSubLayerPaths());
            root.InsertSubLayerPath(parts.parts[i]->GetIdentifier(), int(at));
            compare("put in " + std::to_string(i) + " at " + std::to_string(at)
                        + (toggler ? ", " + toggler->done : std::string()),
                    i);
            if (HasFatalFailure())
                return;
        }
        while (root.GetNumSubLayerPaths() > 0) {
            const size_t count = root.GetNumSubLayerPaths();
            const size_t at = std::min(place(count - 1), count - 1);
            const std::string identifier = root.GetSubLayerPaths()[at];
            size_t number = 0;
            for (; number < parts.parts.size() && parts.parts[number]->GetIdentifier() != identifier; ++number) {
            }
            root.RemoveSubLayerPath(int(at));
            compare("taken out at " + std::to_string(at) + (toggler ? ", " + toggler->done : std::string()), number);
            if (HasFatalFailure())
                return;
        }
        EXPECT_EQ(stackOf(stage).size(), 1u);
    }
}

TEST(UsdArcDependenciesTest, LongSublayerListsOfANestedLayerEditedInTheMiddleAndAtRandomComposeAsAFreshStage)
{
    // The root's second sublayer, between two that have sublayers of their
    // own, is given hundreds of sublayers (some with their own) one by one
    // at the middle or at random places of its list, then loses them one
    // by one, at its front and its back too: its list and the stack span
    // several blocks. At random places a listener puts a layer into the
    // root's list or takes it out as it is told of some of the edits.
    // After every step the stage composes as a fresh one.
    enum class Place { Front, Middle, Back, Random };
    const auto stackOf = [](const UsdStageRefPtr& stage) {
        std::vector<std::string> identifiers;
        for (const SdfLayerHandle& layer : stage->GetLayerStack())
            identifiers.push_back(layer->GetIdentifier());
        return identifiers;
    };
    for (const Place place : {Place::Middle, Place::Random, Place::Front, Place::Back}) {
        SCOPED_TRACE(int(place));
        std::mt19937 random(43);
        const LongSublayerParts parts(place == Place::Random ? 500 : 300, true, random);
        const LongSublayerParts outer(2, false, random);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
        stage->DefinePrim(SdfPath("/Top"));
        SdfLayerRefPtr between = SdfLayer::CreateAnonymous("between");
        const SdfLayerRefPtr aside = SdfLayer::CreateAnonymous("aside");
        outer.parts[0]->InsertSubLayerPath(aside->GetIdentifier());
        SdfLayer& root = *stage->GetRootLayer();
        root.InsertSubLayerPath(outer.parts[0]->GetIdentifier());
        root.InsertSubLayerPath(between->GetIdentifier());
        root.InsertSubLayerPath(outer.parts[1]->GetIdentifier());
        std::unique_ptr<SublayerToggler> toggler;
        if (place == Place::Random)
            toggler = std::make_unique<SublayerToggler>(stage, random);
        const auto at = [&](size_t count) {
            switch (place) {
            case Place::Front:
                return size_t(0);
            case Place::Middle:
                return count / 2;
            case Place::Back:
                return count;
            case Place::Random:
                break;
            }
            return size_t(random() % (count + 1));
        };
        const auto compare = [&](const std::string& step) {
            UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            ASSERT_EQ(stackOf(stage), stackOf(fresh)) << step;
            ASSERT_EQ(stage->GetPseudoRoot().GetAllChildrenNames(), fresh->GetPseudoRoot().GetAllChildrenNames())
                << step;
            ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << step;
        };
        for (size_t i = 0; i < parts.parts.size(); ++i) {
            const size_t where = at(between->GetNumSubLayerPaths());
            between->InsertSubLayerPath(parts.parts[i]->GetIdentifier(), int(where));
            compare("put in " + std::to_string(i) + " at " + std::to_string(where)
                    + (toggler ? ", " + toggler->done : std::string()));
            if (HasFatalFailure())
                return;
        }
        while (between->GetNumSubLayerPaths() > 0) {
            const size_t count = between->GetNumSubLayerPaths();
            const size_t where = std::min(at(count - 1), count - 1);
            between->RemoveSubLayerPath(int(where));
            compare("taken out at " + std::to_string(where) + (toggler ? ", " + toggler->done : std::string()));
            if (HasFatalFailure())
                return;
        }
        EXPECT_EQ(stackOf(stage).size(), toggler ? stackOf(UsdStage::Open(stage->GetRootLayer())).size() : 5u);
    }
}

TEST(UsdArcDependenciesTest, LongSublayerListsNamingIdentifiersThatOpenNoLayerComposeAsAFreshStage)
{
    // Lists of hundreds of sublayers that also name identifiers opening no
    // layer: one at the front, one before every tenth part wherever it
    // goes, one name listed at several places; or that name again, before
    // every tenth part, a layer the stack holds (a part listed already, a
    // layer of the root's list, the stage's own layer or the nested one: a
    // cycle), which a fresh stage meets first where it is listed first; in
    // the root's list or in a nested layer's (the root's second sublayer). The parts go in one by
    // one and come out one by one, the names that open nothing with them,
    // at the middle or at random places, some while a listener edits the
    // root's list as it is told. After every step the stage composes as a
    // fresh one of the same layers.
    enum class Place { Middle, Random };
    enum class Missing { Front, Spread, Repeated, Again };
    struct Run
    {
        const char* name;
        Place place;
        Missing missing;
        bool nestedList;
        bool nestedParts;
        bool toggling;
    };
    const TfToken v("v");
    const SdfPath shared("/Shared");
    const auto stackOf = [](const UsdStageRefPtr& stage) {
        std::vector<std::string> identifiers;
        for (const SdfLayerHandle& layer : stage->GetLayerStack())
            identifiers.push_back(layer->GetIdentifier());
        return identifiers;
    };
    const auto sharedOf = [&](const UsdStageRefPtr& stage) {
        std::vector<std::string> lines;
        const UsdPrim prim = stage->GetPrimAtPath(shared);
        if (!prim)
            return lines;
        float value = -1;
        prim.GetAttribute(v).Get(&value);
        lines.push_back("v=" + std::to_string(int(value)));
        for (const TfToken& name : prim.GetAllChildrenNames())
            lines.push_back(name.GetString());
        return lines;
    };
    const Run runs[] = {Run{"front, middle", Place::Middle, Missing::Front, false, false, false},
                        Run{"spread, middle", Place::Middle, Missing::Spread, false, false, false},
                        Run{"spread, random, edited while told", Place::Random, Missing::Spread, false, true, true},
                        Run{"repeated, random", Place::Random, Missing::Repeated, false, false, false},
                        Run{"nested list, front, random", Place::Random, Missing::Front, true, true, false},
                        Run{"nested list, spread, random, edited while told", Place::Random, Missing::Spread, true,
                            false, true},
                        Run{"again, random, edited while told", Place::Random, Missing::Again, false, true, true},
                        Run{"nested list, again, middle", Place::Middle, Missing::Again, true, false, false}};
    for (size_t index = 0; index < std::size(runs); ++index) {
        if (!TestSupport::inTestPart(index))
            continue;
        const Run& run = runs[index];
        SCOPED_TRACE(run.name);
        std::mt19937 random(31);
        const LongSublayerParts parts(600, run.nestedParts, random);
        const LongSublayerParts outer(2, false, random);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
        stage->DefinePrim(SdfPath("/Top"));
        stage->DefinePrim(shared.AppendChild(TfToken("Own")));
        SdfLayer& root = *stage->GetRootLayer();
        const SdfLayerRefPtr between = SdfLayer::CreateAnonymous("between");
        if (run.nestedList) {
            root.InsertSubLayerPath(outer.parts[0]->GetIdentifier());
            root.InsertSubLayerPath(between->GetIdentifier());
            root.InsertSubLayerPath(outer.parts[1]->GetIdentifier());
        }
        SdfLayer& edited = run.nestedList ? *between : root;
        std::unique_ptr<SublayerToggler> toggler;
        if (run.toggling)
            toggler = std::make_unique<SublayerToggler>(stage, random);
        const auto place = [&](size_t count) {
            return run.place == Place::Middle ? count / 2 : size_t(random() % (count + 1));
        };
        const auto compare = [&](const std::string& step) {
            UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            ASSERT_EQ(stackOf(stage), stackOf(fresh)) << step;
            ASSERT_EQ(stage->GetPseudoRoot().GetAllChildrenNames(), fresh->GetPseudoRoot().GetAllChildrenNames())
                << step;
            ASSERT_EQ(sharedOf(stage), sharedOf(fresh)) << step;
            ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << step;
        };
        const auto told = [&toggler] { return toggler ? ", " + toggler->done : std::string(); };
        // The name at the front stays there while the parts come and go
        // after it.
        const size_t front = run.missing == Missing::Front ? 1 : 0;
        if (front)
            edited.InsertSubLayerPath("missing-front.usda", 0);
        for (size_t i = 0; i < parts.parts.size(); ++i) {
            if (run.missing != Missing::Front && i % 10 == 0) {
                std::string missing =
                    run.missing == Missing::Spread ? "missing-" + std::to_string(i) + ".usda" : "missing.usda";
                if (run.missing == Missing::Again) {
                    const std::vector<std::string> held = {root.GetIdentifier(), between->GetIdentifier(),
                                                           outer.parts[0]->GetIdentifier(),
                                                           outer.parts[1]->GetIdentifier()};
                    const size_t which = random() % (i + held.size());
                    missing = which < i ? parts.parts[which]->GetIdentifier() : held[which - i];
                }
                const size_t at = place(edited.GetNumSubLayerPaths());
                edited.InsertSubLayerPath(missing, int(at));
                compare(missing + " put in at " + std::to_string(at) + told());
                if (HasFatalFailure())
                    return;
            }
            const size_t at = front + place(edited.GetNumSubLayerPaths() - front);
            edited.InsertSubLayerPath(parts.parts[i]->GetIdentifier(), int(at));
            compare("put in " + std::to_string(i) + " at " + std::to_string(at) + told());
            if (HasFatalFailure())
                return;
        }
        while (edited.GetNumSubLayerPaths() > front) {
            const size_t count = edited.GetNumSubLayerPaths() - front;
            const size_t at = front + std::min(place(count - 1), count - 1);
            const std::string removed = edited.GetSubLayerPaths()[at];
            edited.RemoveSubLayerPath(int(at));
            compare("taken out " + removed + " at " + std::to_string(at) + told());
            if (HasFatalFailure())
                return;
        }
        if (front) {
            edited.RemoveSubLayerPath(0);
            compare("the name at the front taken out");
        }
    }
}

TEST(UsdArcDependenciesTest, AnIdentifierOpeningNoLayerInALongListOpensTheLayerMadeUnderItAfterwards)
{
    // A long list names, in its middle, the identifier the next layer made
    // will have; that layer made, the next edit of a sublayer list of the
    // stack (this list, another list of the stack, or the name taken out)
    // composes as a fresh stage, which opens it.
    const auto stackOf = [](const UsdStageRefPtr& stage) {
        std::vector<std::string> identifiers;
        for (const SdfLayerHandle& layer : stage->GetLayerStack())
            identifiers.push_back(layer->GetIdentifier());
        return identifiers;
    };
    // The identifier of the next layer made: its number follows the last.
    const auto nextIdentifier = [](const std::string& tag) {
        const std::string last = SdfLayer::CreateAnonymous("probe")->GetIdentifier();
        const size_t end = last.find(':', 5);
        std::ostringstream next;
        next << "anon:" << std::hex << (std::stoull(last.substr(5, end - 5), nullptr, 16) + 1) << ':' << tag;
        return next.str();
    };
    enum class Then { EditTheList, EditAnotherList, TakeItOut };
    for (const bool nestedList : {false, true}) {
        for (const Then then : {Then::EditTheList, Then::EditAnotherList, Then::TakeItOut}) {
            SCOPED_TRACE(std::string(nestedList ? "nested list, " : "root list, ") + std::to_string(int(then)));
            std::mt19937 random(37);
            const LongSublayerParts parts(600, true, random);
            const LongSublayerParts outer(2, false, random);
            UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
            stage->DefinePrim(SdfPath("/Top"));
            SdfLayer& root = *stage->GetRootLayer();
            const SdfLayerRefPtr between = SdfLayer::CreateAnonymous("between");
            root.InsertSubLayerPath(outer.parts[0]->GetIdentifier());
            root.InsertSubLayerPath(between->GetIdentifier());
            root.InsertSubLayerPath(outer.parts[1]->GetIdentifier());
            SdfLayer& edited = nestedList ? *between : root;
            SdfLayer& other = nestedList ? root : *between;
            const auto compare = [&](const std::string& step) {
                UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
                ASSERT_EQ(stackOf(stage), stackOf(fresh)) << step;
                ASSERT_EQ(stage->GetPseudoRoot().GetAllChildrenNames(), fresh->GetPseudoRoot().GetAllChildrenNames())
                    << step;
                ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << step;
            };
            for (size_t i = 0; i + 1 < parts.parts.size(); ++i)
                edited.InsertSubLayerPath(parts.parts[i]->GetIdentifier(), int(edited.GetNumSubLayerPaths() / 2));
            const std::string later = nextIdentifier("later");
            const int listed = int(edited.GetNumSubLayerPaths() / 2);
            edited.InsertSubLayerPath(later, listed);
            compare("the name put in");
            edited.RemoveSubLayerPath(int(edited.GetNumSubLayerPaths() / 3));
            compare("a part taken out before it is made");
            if (HasFatalFailure())
                return;
            const SdfLayerRefPtr made = SdfLayer::CreateAnonymous("later");
            ASSERT_EQ(made->GetIdentifier(), later);
            made->CreatePrimSpec(SdfPath("/Later"), SdfSpecifierDef);
            switch (then) {
            case Then::EditTheList:
                edited.InsertSubLayerPath(parts.parts.back()->GetIdentifier(), int(edited.GetNumSubLayerPaths() / 2));
                break;
            case Then::EditAnotherList:
                other.InsertSubLayerPath(parts.parts.back()->GetIdentifier(), 0);
                break;
            case Then::TakeItOut:
                ASSERT_EQ(edited.GetSubLayerPaths()[size_t(edited.FindSubLayerPath(later))], later);
                edited.RemoveSubLayerPath(edited.FindSubLayerPath(later));
                break;
            }
            compare("an edit after the layer was made");
            if (HasFatalFailure())
                return;
            EXPECT_EQ(bool(stage->GetPrimAtPath(SdfPath("/Later"))), then != Then::TakeItOut);
            for (size_t taken = 0; edited.GetNumSubLayerPaths() > 0; ++taken) {
                edited.RemoveSubLayerPath(int(edited.GetNumSubLayerPaths() / 2));
                if (taken % 8 == 0 || edited.GetNumSubLayerPaths() == 0)
                    compare("taken out from the middle");
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(UsdArcDependenciesTest, SublayersFoundAndTakenOutByNameAreTheFirstListedAndComposeAsAFreshStage)
{
    // A name is found at its first place in the list and counted as often
    // as the list holds it, across lists of several blocks, names listed
    // twice, names never listed, lists set whole and cleared.
    std::mt19937 random(41);
    {
        SdfLayerRefPtr layer = SdfLayer::CreateAnonymous("names");
        SdfSubLayerProxy list = layer->GetSubLayerPaths();
        std::vector<std::string> model;
        const auto name = [&] { return "name" + std::to_string(random() % 1200); };
        const auto expectFound = [&](const std::string& identifier, int step) {
            const auto first = std::find(model.begin(), model.end(), identifier);
            ASSERT_EQ(list.Find(identifier), first == model.end() ? -1 : int(first - model.begin()))
                << identifier << " at step " << step;
            ASSERT_EQ(list.Count(identifier), size_t(std::count(model.begin(), model.end(), identifier)))
                << identifier << " at step " << step;
        };
        for (int step = 0; step < 20000; ++step) {
            const unsigned kind = random() % 100;
            std::string touched = name();
            if (kind < (step % 6000 < 4000 ? 60u : 30u)) {
                const int at = int(random() % (model.size() + 2)) - 1;
                list.Insert(at, touched);
                model.insert(at < 0 || size_t(at) >= model.size() ? model.end() : model.begin() + at, touched);
            } else if (kind < 85) {
                if (!model.empty() && kind % 2 == 0)
                    touched = model[random() % model.size()];
                list.Remove(touched);
                if (const auto first = std::find(model.begin(), model.end(), touched); first != model.end())
                    model.erase(first);
            } else if (kind < 99) {
                if (!model.empty()) {
                    const size_t at = random() % model.size();
                    touched = model[at];
                    list.Erase(at);
                    model.erase(model.begin() + std::ptrdiff_t(at));
                }
            } else if (random() % 4 == 0) {
                model.resize(model.size() / 2);
                layer->SetSubLayerPaths(model);
            } else if (random() % 8 == 0) {
                list.clear();
                model.clear();
            }
            expectFound(touched, step);
            expectFound(name(), step);
            if (step % 500 == 0) {
                ASSERT_EQ(layer->GetSubLayerPathList(), model) << step;
            }
            if (HasFatalFailure())
                return;
        }
    }
    // On a stage: parts, some with sublayers of their own and some listed
    // twice, taken out by name last first, from the middle and at random,
    // the stage composing as a fresh one after each.
    const auto stackOf = [](const UsdStageRefPtr& stage) {
        std::vector<std::string> identifiers;
        for (const SdfLayerHandle& layer : stage->GetLayerStack())
            identifiers.push_back(layer->GetIdentifier());
        return identifiers;
    };
    enum class Order { LastFirst, Middle, Random };
    for (const Order order : {Order::LastFirst, Order::Middle, Order::Random}) {
        SCOPED_TRACE(int(order));
        const LongSublayerParts parts(order == Order::Random ? 300 : 800, order == Order::Random, random);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
        stage->DefinePrim(SdfPath("/Top"));
        SdfLayer& root = *stage->GetRootLayer();
        std::vector<std::string> names;
        for (const SdfLayerRefPtr& part : parts.parts) {
            root.GetSubLayerPaths().push_back(part->GetIdentifier());
            names.push_back(part->GetIdentifier());
            if (names.size() % 97 == 0) {
                root.GetSubLayerPaths().push_back(names[names.size() / 2]);
                names.push_back(names[names.size() / 2]);
            }
        }
        ASSERT_EQ(root.GetSubLayerPathList(), names);
        for (size_t step = 0; !names.empty(); ++step) {
            const size_t pick = order == Order::LastFirst ? names.size() - 1
                : order == Order::Middle                  ? names.size() / 2
                                                          : random() % names.size();
            const std::string identifier = names[pick];
            const size_t first = size_t(std::find(names.begin(), names.end(), identifier) - names.begin());
            ASSERT_EQ(root.GetSubLayerPaths().Find(identifier), int(first)) << step;
            root.GetSubLayerPaths().Remove(identifier);
            names.erase(names.begin() + std::ptrdiff_t(first));
            ASSERT_EQ(root.GetNumSubLayerPaths(), names.size()) << step;
            if (step % 5 != 0 && names.size() > 3)
                continue;
            ASSERT_EQ(root.GetSubLayerPathList(), names) << step;
            UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            ASSERT_EQ(stackOf(stage), stackOf(fresh)) << step;
            ASSERT_EQ(stage->GetPseudoRoot().GetAllChildrenNames(), fresh->GetPseudoRoot().GetAllChildrenNames())
                << step;
            ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << step;
        }
        EXPECT_EQ(stackOf(stage).size(), 1u);
    }
}

TEST(UsdArcDependenciesTest, AllChildrenAreTheChildrenComposedOneByOneAsSublayersComeAndGo)
{
    // The children every prim passes (answered from the child names) are
    // those found by composing each child: the active ones and the others,
    // instance proxies left out below an instance and taken below a proxy.
    SublayerParts parts;
    UsdStageRefPtr instancing = UsdStage::CreateInMemory("instancing");
    const UsdPrim instance = instancing->DefinePrim(SdfPath("/Instance"));
    instance.GetReferences().AddReference(identifier(parts.asset));
    instance.SetInstanceable(true);
    instancing->OverridePrim(SdfPath("/Model")).SetActive(false);
    instancing->DefinePrim(SdfPath("/Model/Part"));
    UsdStageRefPtr stage = UsdStage::CreateInMemory("root", UsdStage::LoadNone);
    stage->DefinePrim(SdfPath("/World/C"));
    stage->OverridePrim(SdfPath("/Over/Child"));
    const SdfLayerHandle root = stage->GetRootLayer();
    const auto check = [&stage](const std::string& step) {
        std::vector<UsdPrim> prims{stage->GetPseudoRoot()};
        for (const UsdPrim& prim : stage->Traverse(UsdTraverseInstanceProxies(UsdPrimAllPrimsPredicate)))
            prims.push_back(prim);
        for (const UsdPrim& prim : prims) {
            SCOPED_TRACE(step + ", " + prim.GetPath().GetString());
            const bool proxy = prim.IsInstanceProxy();
            std::vector<std::string> composed;
            for (const Usd_PrimFlagsPredicate& predicate :
                 {Usd_PrimFlagsPredicate(UsdPrimIsActive), Usd_PrimFlagsPredicate(!UsdPrimIsActive)}) {
                for (const UsdPrim& child : prim.GetFilteredChildren(proxy ? UsdTraverseInstanceProxies(predicate)
                                                                           : predicate))
                    composed.push_back(child.GetName().GetString());
            }
            std::vector<std::string> all;
            for (const UsdPrim& child : prim.GetAllChildren()) {
                EXPECT_TRUE(child.IsValid()) << child.GetPath().GetString();
                all.push_back(child.GetName().GetString());
            }
            std::sort(composed.begin(), composed.end());
            std::sort(all.begin(), all.end());
            EXPECT_EQ(all, composed);
        }
    };
    check("at first");
    std::vector<std::string> identifiers;
    for (const UsdStageRefPtr& layer : parts.layers)
        identifiers.push_back(identifier(layer));
    identifiers.push_back(identifier(instancing));
    for (size_t i = 0; i < identifiers.size(); ++i) {
        root->InsertSubLayerPath(identifiers[i], int(i % 3 == 0 ? 0 : i % 3 == 1 ? -1 : i / 2));
        check("inserted " + identifiers[i]);
    }
    stage->Load(SdfPath("/Paid"));
    check("loaded");
    while (root->GetNumSubLayerPaths() > 0) {
        root->RemoveSubLayerPath(int(root->GetNumSubLayerPaths() / 2));
        check("removed from the middle");
    }
}

namespace {

/// The records of /Holder in three layers of a stack (the root layer's,
/// strongest, a sublayer's that the edits take mostly, and a weaker
/// sublayer's), set up as a text per record: "<a b" prepends items,
/// ">a b" appends them, "-a" deletes, "=a b" sets an explicit list; an
/// item is a digit (a shared source) or L followed by a number (one of
/// the long lists' sources).
struct SharedRecords
{
    const char* name;
    const char* stronger;
    const char* edited;
    const char* weaker;
    /// Whether the edits name the long lists' sources too.
    bool long_ = false;
};

/// Calls back, not nested, while a change of the stage is told.
class WhileTold : public TfWeakBase
{
public:
    WhileTold(const UsdStageRefPtr& stage, std::function<void()> edit)
        : m_edit(std::move(edit))
        , m_key(TfNotice::Register(TfWeakPtr<WhileTold>(this), &WhileTold::onChanged, UsdStageWeakPtr(stage)))
    {
    }
    ~WhileTold() { TfNotice::Revoke(m_key); }
    WhileTold(const WhileTold&) = delete;
    WhileTold& operator=(const WhileTold&) = delete;

private:
    void onChanged(const UsdNotice::ObjectsChanged&, const UsdStageWeakPtr&)
    {
        if (m_editing)
            return;
        m_editing = true;
        m_edit();
        m_editing = false;
    }

    std::function<void()> m_edit;
    TfNotice::Key m_key;
    bool m_editing = false;
};

/// Edits the records of /Holder at random, step by step, comparing the
/// stage after each edit with a fresh one; with `nested`, a listener
/// makes a further edit now and then while an edit is told.
template <class Edits>
void editSharedRecords(const SharedRecords& records, const std::vector<UsdStageRefPtr>& shared,
                       const std::vector<UsdStageRefPtr>& longSources, unsigned seed, bool nested)
{
    using Arc = typename Edits::Arc;
    const SdfPath holder("/Holder");
    UsdStageRefPtr stage = UsdStage::CreateInMemory(std::string("shared-records-") + records.name);
    const SdfLayerRefPtr edited = SdfLayer::CreateAnonymous("shared-edited");
    const SdfLayerRefPtr weaker = SdfLayer::CreateAnonymous("shared-weaker");
    stage->GetRootLayer()->InsertSubLayerPath(edited->GetIdentifier());
    stage->GetRootLayer()->InsertSubLayerPath(weaker->GetIdentifier());
    stage->GetRootLayer()->CreatePrimSpec(holder, SdfSpecifierOver);
    edited->CreatePrimSpec(holder, SdfSpecifierOver);
    weaker->CreatePrimSpec(holder, SdfSpecifierDef);
    const auto item = [&](const std::string& word) {
        return word[0] == 'L' ? Arc(identifier(longSources[std::stoul(word.substr(1))]))
                              : Arc(identifier(shared[std::stoul(word)]));
    };
    SdfLayer* const layers[] = {stage->GetRootLayer().get(), edited.get(), weaker.get()};
    const char* const texts[] = {records.stronger, records.edited, records.weaker};
    for (size_t l = 0; l < 3; ++l) {
        SdfListOp<Arc> listOp;
        std::istringstream in(texts[l]);
        std::vector<Arc>* list = nullptr;
        std::vector<Arc> prepended, appended, deleted, explicitItems;
        bool isExplicit = false;
        for (std::string word; in >> word;) {
            const char mark = word[0];
            if (mark == '<' || mark == '>' || mark == '-' || mark == '=') {
                list = mark == '<' ? &prepended : mark == '>' ? &appended : mark == '-' ? &deleted : &explicitItems;
                isExplicit = isExplicit || mark == '=';
                word = word.substr(1);
                if (word.empty())
                    continue;
            }
            list->push_back(item(word));
        }
        if (isExplicit) {
            listOp.SetExplicitItems(explicitItems);
        } else {
            listOp.SetPrependedItems(prepended);
            listOp.SetAppendedItems(appended);
            listOp.SetDeletedItems(deleted);
        }
        Edits::setOpIn(*layers[l], holder, listOp);
    }
    std::mt19937 random(seed);
    const auto pick = [&random](size_t count) { return size_t(random() % count); };
    std::string done;
    const auto edit = [&](const char* when) {
        // Mostly the edited record; now and then one of the others.
        const size_t choice = pick(10);
        const size_t l = choice < 7 ? 1 : choice < 9 ? 0 : 2;
        const std::string word = records.long_ && pick(3) == 0 ? "L" + std::to_string(pick(longSources.size()))
                                                               : std::to_string(pick(shared.size()));
        if (pick(5) < 3) {
            const auto position = UsdListPosition(pick(4));
            Edits::addIn(*layers[l], holder, item(word), position);
            done += "\n  " + std::string(when) + "layer " + std::to_string(l) + ": add " + word + " at "
                    + std::to_string(int(position));
        } else {
            Edits::removeIn(*layers[l], holder, item(word));
            done += "\n  " + std::string(when) + "layer " + std::to_string(l) + ": remove " + word;
        }
    };
    std::unique_ptr<WhileTold> listener;
    if (nested) {
        listener = std::make_unique<WhileTold>(stage, [&]() {
            if (pick(3) == 0)
                edit("while told, ");
        });
    }
    for (int step = 0; step < 100; ++step) {
        stage->GetPrimAtPath(holder).GetAllChildrenNames();
        edit("");
        const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
        ASSERT_EQ(describeWithNames(stage), describeWithNames(fresh)) << done;
        ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << done;
    }
}

/// How a long-list run puts its arcs in and takes them out.
struct LongListRun
{
    const char* name;
    /// Each arc between the prepended and the appended ones (else at a
    /// random place).
    bool middle;
    /// Taken out from the middle outwards (else in a random order, with
    /// some put back on the way).
    bool middleOut;
    /// References authored before the arcs edited, so that payloads
    /// follow them in the site's arcs.
    bool referencesFirst;
};

/// Long arc lists (several blocks) of one kind edited in the middle and at
/// random places of /Holder, the prim and the stage compared after every
/// step with a fresh stage of the same layers.
template <class Edits>
void longListsComposeAsAFreshStage(const std::vector<UsdStageRefPtr>& sources, const std::vector<UsdStageRefPtr>& others,
                                   const LongListRun& run)
{
    using Arc = typename Edits::Arc;
    SCOPED_TRACE(run.name);
    std::mt19937 random(5);
    const auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const SdfPath path("/Holder");
    const UsdPrim holder = stage->DefinePrim(path);
    if (run.referencesFirst) {
        for (const UsdStageRefPtr& other : others)
            holder.GetReferences().AddReference(identifier(other));
    }
    holder.GetAllChildrenNames();
    size_t stepNumber = 0;
    const auto check = [&](const std::string& what) {
        ++stepNumber;
        const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
        ASSERT_EQ(holder.GetAllChildrenNames(), fresh->GetPrimAtPath(path).GetAllChildrenNames())
            << "step " << stepNumber << ": " << what;
        ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << "step " << stepNumber << ": " << what;
        if (stepNumber % 101 == 0) {
            ASSERT_EQ(describe(stage), describe(fresh)) << "step " << stepNumber << ": " << what;
        }
    };
    constexpr UsdListPosition places[] = {UsdListPositionFrontOfPrependList, UsdListPositionBackOfPrependList,
                                          UsdListPositionFrontOfAppendList, UsdListPositionBackOfAppendList};
    for (size_t i = 0; i < sources.size(); ++i) {
        const UsdListPosition place = run.middle ? (i % 2 == 0 ? UsdListPositionBackOfPrependList
                                                               : UsdListPositionFrontOfAppendList)
                                                 : places[pick(4)];
        Edits::add(holder, Arc(identifier(sources[i])), place);
        check("added " + std::to_string(i) + " at place " + std::to_string(int(place)));
    }
    std::vector<size_t> order;
    if (run.middleOut) {
        const size_t middle = sources.size() / 2;
        for (size_t k = 0; k < sources.size(); ++k)
            order.push_back(k % 2 == 0 ? middle + k / 2 : middle - 1 - k / 2);
    } else {
        for (size_t i = 0; i < sources.size(); ++i)
            order.push_back(i);
        std::shuffle(order.begin(), order.end(), random);
    }
    for (size_t k = 0; k < order.size(); ++k) {
        Edits::remove(holder, Arc(identifier(sources[order[k]])));
        check("removed " + std::to_string(order[k]));
        // Some put back at once and taken out again at a later step.
        if (!run.middleOut && k % 5 == 0) {
            Edits::add(holder, Arc(identifier(sources[order[k]])), places[pick(4)]);
            check("put back " + std::to_string(order[k]));
            order.push_back(order[k]);
        }
    }
    ASSERT_EQ(describe(stage), describe(UsdStage::Open(stage->GetRootLayer())));
}

} // namespace

TEST(UsdArcDependenciesTest, ArcsEditedInRecordsThatShareItemsComposeAsAFreshStage)
{
    // The edited record shares items with a stronger record, a weaker one
    // or both, in their prepended, appended, deleted or explicit lists;
    // the other records hold more than 64 items; the edits go mostly to
    // one record and now and then to another, also while an edit is told.
    // Each source has a child of its own and a value of its own, so that
    // the order of the arcs shows.
    const auto make = [](const std::string& name, const std::string& child, float value) {
        UsdStageRefPtr source = UsdStage::CreateInMemory(name);
        const UsdPrim model = source->DefinePrim(SdfPath("/Model"));
        source->SetDefaultPrim(model);
        model.CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(value);
        source->DefinePrim(SdfPath("/Model/" + child));
        return source;
    };
    std::vector<UsdStageRefPtr> shared;
    for (int i = 0; i < 6; ++i)
        shared.push_back(make("shared-source" + std::to_string(i), "S" + std::to_string(i), float(i)));
    std::vector<UsdStageRefPtr> longSources;
    for (int i = 0; i < 80; ++i)
        longSources.push_back(make("long-source" + std::to_string(i), "L" + std::to_string(i), float(100 + i)));
    std::string strongerLong = "<";
    for (int i = 0; i < 35; ++i)
        strongerLong += "L" + std::to_string(i) + " ";
    strongerLong += ">";
    for (int i = 35; i < 70; ++i)
        strongerLong += "L" + std::to_string(i) + " ";
    strongerLong += "0 -L75";
    std::string weakerLong = ">";
    for (int i = 20; i < 51; ++i)
        weakerLong += "L" + std::to_string(i) + " ";
    weakerLong += "1 <";
    for (int i = 60; i < 80; ++i)
        weakerLong += "L" + std::to_string(i) + " ";
    const SharedRecords setups[] = {
        {"stronger-shares", "<0 >1 -2", "", ""},
        {"weaker-shares", "", ">0", "<1 3 >2 0 -4"},
        {"both-share", ">3 -1", "<1", "<0 3 >1 2"},
        {"stronger-explicit", "=0 2", ">1", ">1"},
        {"weaker-explicit", "<2", "", "=1 0 3"},
        {"edited-explicit", ">1", "=0 1", "<2"},
        {"an-item-twice", "", "", "<1 >1 2"},
        {"long-stronger", strongerLong.c_str(), ">2", "", true},
        {"long-both", strongerLong.c_str(), "", weakerLong.c_str(), true},
        {"long-weaker", ">3", "<L5", weakerLong.c_str(), true},
    };
    QuietWarnings quiet;
    for (const SharedRecords& records : setups) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            // The last seed with a listener that edits while told.
            const bool nested = seed == 4;
            SCOPED_TRACE(std::string(records.name) + ", seed " + std::to_string(seed) + (nested ? ", nested" : ""));
            {
                SCOPED_TRACE("references");
                editSharedRecords<ReferenceEdits>(records, shared, longSources, seed, nested);
            }
            {
                SCOPED_TRACE("payloads");
                editSharedRecords<PayloadEdits>(records, shared, longSources, seed, nested);
            }
        }
    }
}

TEST(UsdArcDependenciesTest, LongArcListsEditedInTheMiddleComposeAsAFreshStage)
{
    // More arcs than two blocks of a site's arcs hold: block splits and
    // emptied blocks are crossed. Each source's model has a child of its
    // own, so that the children's order tells the arcs' order.
    constexpr size_t count = 540;
    std::vector<UsdStageRefPtr> sources;
    std::vector<UsdStageRefPtr> others;
    for (size_t i = 0; i < count + 3; ++i) {
        UsdStageRefPtr source = UsdStage::CreateInMemory("long-list" + std::to_string(i));
        source->SetDefaultPrim(source->DefinePrim(SdfPath("/Model")));
        source->DefinePrim(SdfPath("/Model/C" + std::to_string(i)));
        (i < count ? sources : others).push_back(std::move(source));
    }
    const LongListRun runs[] = {
        {"in the middle, out from the middle", true, true, false},
        {"at random places, out in a random order", false, false, false},
        {"in the middle after references", true, true, true},
    };
    size_t index = 0;
    for (const LongListRun& run : runs) {
        if (!run.referencesFirst && TestSupport::inTestPart(index++))
            longListsComposeAsAFreshStage<ReferenceEdits>(sources, others, run);
        if (TestSupport::inTestPart(index++))
            longListsComposeAsAFreshStage<PayloadEdits>(sources, others, run);
    }
}

namespace {

/// Edits at random, step by step, the records of /Group/Holder in the four
/// layers of a stack (the root layer's and three sublayers'), each edit
/// going to any of them, among lists set whole (with an item twice, or
/// explicit), records removed and made again, sublayers moved and payloads
/// unloaded and loaded; after each edit the stage and one that references
/// /Group and /Group/Holder compose as fresh ones. With `nested`, a
/// listener adds or removes an arc in a record now and then while an edit
/// is told.
template <class Edits>
void editEveryRecord(const std::vector<UsdStageRefPtr>& sources, unsigned seed, bool nested)
{
    using Arc = typename Edits::Arc;
    const SdfPath group("/Group");
    const SdfPath holder("/Group/Holder");
    UsdStageRefPtr stage = UsdStage::CreateInMemory("every-record-" + std::to_string(seed));
    const SdfLayerHandle root = stage->GetRootLayer();
    std::vector<SdfLayerRefPtr> subs;
    for (int l = 0; l < 3; ++l) {
        subs.push_back(SdfLayer::CreateAnonymous("every-sub" + std::to_string(l)));
        root->InsertSubLayerPath(subs.back()->GetIdentifier());
    }
    root->CreatePrimSpec(group, SdfSpecifierDef);
    root->CreatePrimSpec(holder, SdfSpecifierOver);
    for (const SdfLayerRefPtr& sub : subs)
        sub->CreatePrimSpec(holder, SdfSpecifierDef);
    UsdStageRefPtr outer = UsdStage::CreateInMemory("every-outer-" + std::to_string(seed));
    outer->DefinePrim(SdfPath("/Outer")).GetReferences().AddReference(SdfReference(identifier(stage), group));
    outer->DefinePrim(SdfPath("/Inner")).GetReferences().AddReference(SdfReference(identifier(stage), holder));
    std::mt19937 random(seed);
    const auto pick = [&random](size_t count) { return size_t(random() % count); };
    const auto item = [&](size_t i) { return Arc(identifier(sources[i])); };
    const auto layerAt = [&](size_t l) -> SdfLayer& { return l == 0 ? *root : *subs[l - 1]; };
    std::string done;
    const auto arcEdit = [&](size_t l, bool add, const char* when) {
        const size_t i = pick(sources.size());
        if (add) {
            const auto position = UsdListPosition(pick(4));
            Edits::addIn(layerAt(l), holder, item(i), position);
            done += "\n  " + std::string(when) + "layer " + std::to_string(l) + ": add " + std::to_string(i) + " at "
                    + std::to_string(int(position));
        } else {
            Edits::removeIn(layerAt(l), holder, item(i));
            done += "\n  " + std::string(when) + "layer " + std::to_string(l) + ": remove " + std::to_string(i);
        }
    };
    std::unique_ptr<WhileTold> listener;
    if (nested) {
        listener = std::make_unique<WhileTold>(stage, [&]() {
            if (pick(3) == 0)
                arcEdit(pick(4), pick(2) == 0, "while told, ");
        });
    }
    bool loaded = true;
    for (int step = 0; step < 150; ++step) {
        stage->GetPrimAtPath(holder).GetAllChildrenNames();
        outer->GetPrimAtPath(SdfPath("/Outer/Holder")).GetAllChildrenNames();
        outer->GetPrimAtPath(SdfPath("/Inner")).GetAllChildrenNames();
        const size_t l = pick(4);
        SdfLayer& layer = layerAt(l);
        const size_t what = pick(100);
        if (what < 50) {
            arcEdit(l, true, "");
        } else if (what < 82) {
            arcEdit(l, false, "");
        } else if (what < 88) {
            // A list set whole, now and then with an item twice or explicit.
            SdfListOp<Arc> listOp;
            std::vector<Arc> lists[3];
            std::string text;
            for (std::vector<Arc>& list : lists) {
                for (size_t k = pick(4); k > 0; --k)
                    list.push_back(item(pick(sources.size())));
                text += " " + std::to_string(list.size());
            }
            if (pick(4) == 0) {
                listOp.SetExplicitItems(lists[0]);
                text += " explicit";
            } else {
                listOp.SetPrependedItems(lists[0]);
                listOp.SetAppendedItems(lists[1]);
                listOp.SetDeletedItems(lists[2]);
            }
            Edits::setOpIn(layer, holder, listOp);
            done += "\n  layer " + std::to_string(l) + ": set" + text;
        } else if (what < 91 && l > 0) {
            layer.RemovePrimSpec(holder);
            layer.CreatePrimSpec(holder, SdfSpecifierDef);
            done += "\n  layer " + std::to_string(l) + ": record made again";
        } else if (what < 95 && l > 0) {
            // A sublayer moved to another place of the root layer's list.
            const std::vector<std::string> paths = root->GetSubLayerPaths();
            const auto from = std::find(paths.begin(), paths.end(), layer.GetIdentifier()) - paths.begin();
            const int to = int(pick(3));
            root->RemoveSubLayerPath(int(from));
            root->InsertSubLayerPath(layer.GetIdentifier(), to);
            done += "\n  layer " + std::to_string(l) + ": moved to " + std::to_string(to);
        } else if (what < 98) {
            loaded = !loaded;
            if (loaded)
                stage->Load(group);
            else
                stage->Unload(group);
            done += loaded ? "\n  loaded" : "\n  unloaded";
        } else {
            continue;
        }
        const UsdStageRefPtr fresh = UsdStage::Open(root);
        if (!loaded)
            fresh->Unload(group);
        ASSERT_EQ(describeWithNames(stage), describeWithNames(fresh)) << done;
        ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << done;
        const UsdStageRefPtr freshOuter = UsdStage::Open(outer->GetRootLayer());
        ASSERT_EQ(describeWithNames(outer), describeWithNames(freshOuter)) << done;
    }
}

} // namespace

TEST(UsdArcDependenciesTest, ArcsEditedInAnyRecordOfAStackAmongOtherChangesComposeAsAFreshStage)
{
    std::vector<UsdStageRefPtr> sources;
    for (int i = 0; i < 7; ++i) {
        UsdStageRefPtr source = UsdStage::CreateInMemory("every-source" + std::to_string(i));
        const UsdPrim model = source->DefinePrim(SdfPath("/Model"));
        source->SetDefaultPrim(model);
        model.CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(float(i));
        source->DefinePrim(SdfPath("/Model/E" + std::to_string(i)));
        sources.push_back(std::move(source));
    }
    QuietWarnings quiet;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Every third seed with a listener that edits while told.
        const bool nested = seed % 3 == 0;
        SCOPED_TRACE("seed " + std::to_string(seed) + (nested ? ", nested" : ""));
        {
            SCOPED_TRACE("references");
            editEveryRecord<ReferenceEdits>(sources, seed, nested);
        }
        {
            SCOPED_TRACE("payloads");
            editEveryRecord<PayloadEdits>(sources, seed, nested);
        }
    }
}

namespace {

/// Layers for a stack that arcs reach, each with records below `/Top`: a
/// child of its own (some a class), a value, and now and then a type,
/// `active` = false or `instanceable`; some with sublayers of their own.
struct ReferencedSublayerParts
{
    ReferencedSublayerParts(size_t count, std::mt19937& random)
    {
        const SdfPath top("/Top");
        const auto author = [&](const SdfLayerRefPtr& layer, const std::string& name, int number) {
            layer->CreatePrimSpec(top.AppendChild(TfToken(name)),
                                  number % 11 == 3 ? SdfSpecifierClass : SdfSpecifierDef);
            layer->CreatePropertySpec(top.AppendProperty(TfToken("v")), false, SdfValueTypeNames->Float, true,
                                      SdfVariabilityVarying);
            layer->SetPropertyDefault(top.AppendProperty(TfToken("v")), VtValue(float(number)));
            if (number % 5 == 1)
                layer->SetPrimTypeName(top, TfToken(number % 2 ? "Xform" : "Scope"));
            if (number % 97 == 40)
                layer->SetSpecField(top, SdfFieldKeys->Active, VtValue(false));
            if (number % 89 == 7)
                layer->SetSpecField(top, SdfFieldKeys->Instanceable, VtValue(true));
            if (number % 13 == 5)
                layer->SetPrimSpecifier(top, SdfSpecifierDef);
        };
        int number = 0;
        for (size_t i = 0; i < count; ++i) {
            SdfLayerRefPtr part = SdfLayer::CreateAnonymous("part");
            author(part, "P" + std::to_string(i), number++);
            const size_t own = random() % 3;
            for (size_t j = 0; j < own; ++j) {
                SdfLayerRefPtr sub = SdfLayer::CreateAnonymous("inner");
                author(sub, "Q" + std::to_string(i) + "_" + std::to_string(j), number++);
                part->InsertSubLayerPath(sub->GetIdentifier());
                inner.push_back(std::move(sub));
            }
            parts.push_back(std::move(part));
        }
    }

    std::vector<SdfLayerRefPtr> parts;
    std::vector<SdfLayerRefPtr> inner;
};

/// Puts a layer of its own into the sublayers of a layer that the stage's
/// arcs reach, or takes it out, at every few notices while they are told.
class ReferencedSublayerToggler : public TfWeakBase
{
public:
    ReferencedSublayerToggler(const UsdStageRefPtr& stage, const SdfLayerRefPtr& edited, std::mt19937& random)
        : m_edited(edited)
        , m_random(random)
        , m_layer(SdfLayer::CreateAnonymous("toggled"))
        , m_key(TfNotice::Register(TfWeakPtr<ReferencedSublayerToggler>(this),
                                   &ReferencedSublayerToggler::onChanged, UsdStageWeakPtr(stage)))
    {
        m_layer->CreatePrimSpec(SdfPath("/Top/Toggled"), SdfSpecifierDef);
        m_layer->SetPrimTypeName(SdfPath("/Top"), TfToken("Toggled"));
    }
    ~ReferencedSublayerToggler() { TfNotice::Revoke(m_key); }
    ReferencedSublayerToggler(const ReferencedSublayerToggler&) = delete;
    ReferencedSublayerToggler& operator=(const ReferencedSublayerToggler&) = delete;

    std::string done;

private:
    void onChanged(const UsdNotice::ObjectsChanged&, const UsdStageWeakPtr&)
    {
        if (m_editing || ++m_told % 5 != 0)
            return;
        m_editing = true;
        const int listed = m_edited->GetSubLayerPaths().Find(m_layer->GetIdentifier());
        if (listed >= 0) {
            m_edited->RemoveSubLayerPath(listed);
            done = "while told, taken out from " + std::to_string(listed);
        } else {
            const int at = int(m_random() % (m_edited->GetNumSubLayerPaths() + 1));
            m_edited->InsertSubLayerPath(m_layer->GetIdentifier(), at);
            done = "while told, put in at " + std::to_string(at);
        }
        m_editing = false;
    }

    SdfLayerRefPtr m_edited;
    std::mt19937& m_random;
    SdfLayerRefPtr m_layer;
    TfNotice::Key m_key;
    size_t m_told = 0;
    bool m_editing = false;
};

} // namespace

TEST(UsdArcDependenciesTest, LongSublayerListsOfAReferencedLayerEditedAtRandomComposeAsAFreshStage)
{
    // The sublayers of a layer that one or two prims reference, or that a
    // prim pays in, put in one by one and taken out one by one at random
    // places (some with sublayers of their own, some while a listener edits
    // the list as it is told). After every step the stage composes as a
    // fresh one of the same layers: the prims' values, types, states and
    // children, and the layers used.
    enum class Arcs { Reference, TwoReferences, Payload };
    struct Run
    {
        const char* name;
        Arcs arcs;
        bool toggling;
    };
    const SdfPath top("/Top");
    const std::vector<SdfPath> holders{SdfPath("/R"), SdfPath("/S/R2")};
    const auto primOf = [](const UsdPrim& prim) {
        std::vector<std::string> lines;
        if (!prim)
            return lines;
        float value = -1;
        prim.GetAttribute(TfToken("v")).Get(&value);
        lines.push_back("v=" + std::to_string(int(value)) + " type=" + prim.GetTypeName().GetString()
                        + " active=" + std::to_string(prim.IsActive()) + " instance="
                        + std::to_string(prim.IsInstance()) + " defined=" + std::to_string(prim.IsDefined()));
        for (const UsdPrim& child : prim.GetAllChildren())
            lines.push_back(child.GetName().GetString() + (child.IsAbstract() ? " class" : ""));
        return lines;
    };
    for (const Run& run : {Run{"one reference", Arcs::Reference, false},
                           Run{"two references, edited while told", Arcs::TwoReferences, true},
                           Run{"a payload", Arcs::Payload, false}}) {
        SCOPED_TRACE(run.name);
        std::mt19937 random(31);
        const ReferencedSublayerParts parts(300, random);
        const SdfLayerRefPtr asset = SdfLayer::CreateAnonymous("asset");
        asset->CreatePrimSpec(top.AppendChild(TfToken("Own")), SdfSpecifierDef);
        asset->CreatePrimSpec(SdfPath("/Elsewhere"), SdfSpecifierDef);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
        const UsdPrim holder = stage->DefinePrim(holders[0]);
        if (run.arcs == Arcs::Payload)
            holder.GetPayloads().AddPayload(asset->GetIdentifier(), top);
        else
            holder.GetReferences().AddReference(asset->GetIdentifier(), top);
        if (run.arcs == Arcs::TwoReferences)
            stage->DefinePrim(holders[1]).GetReferences().AddReference(asset->GetIdentifier(), top);
        std::unique_ptr<ReferencedSublayerToggler> toggler;
        if (run.toggling)
            toggler = std::make_unique<ReferencedSublayerToggler>(stage, asset, random);
        bool unloaded = false;
        const auto compare = [&](const std::string& step) {
            UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            if (unloaded)
                fresh->Unload(holders[0]);
            for (const SdfPath& path : holders) {
                ASSERT_EQ(primOf(stage->GetPrimAtPath(path)), primOf(fresh->GetPrimAtPath(path)))
                    << step << ", " << path.GetString();
            }
            ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << step;
        };
        // The holders composed (and their children) before the edits, so
        // that they are brought up to date rather than composed when asked.
        compare("before");
        for (size_t i = 0; i < parts.parts.size(); ++i) {
            const size_t at = size_t(random() % (asset->GetNumSubLayerPaths() + 1));
            asset->InsertSubLayerPath(parts.parts[i]->GetIdentifier(), int(at));
            compare("put in " + std::to_string(i) + " at " + std::to_string(at)
                    + (toggler ? ", " + toggler->done : std::string()));
            if (HasFatalFailure())
                return;
            if (run.arcs == Arcs::Payload && i % 50 == 25) {
                stage->Unload(holders[0]);
                unloaded = true;
                const size_t where = size_t(random() % (asset->GetNumSubLayerPaths() + 1));
                asset->InsertSubLayerPath(parts.inner[i % parts.inner.size()]->GetIdentifier(), int(where));
                compare("unloaded after " + std::to_string(i) + ", an inner layer put in");
                stage->Load(holders[0]);
                unloaded = false;
                compare("loaded after " + std::to_string(i));
                asset->RemoveSubLayerPath(int(where));
                compare("the inner layer taken out");
                if (HasFatalFailure())
                    return;
            }
        }
        // The sublayers of sublayers in the stack taken out and put back.
        for (size_t i = 0; i < parts.parts.size(); i += 7) {
            SdfLayer& part = *parts.parts[i];
            if (part.GetNumSubLayerPaths() == 0)
                continue;
            const size_t at = size_t(random() % part.GetNumSubLayerPaths());
            const std::string inner = part.GetSubLayerPaths()[at];
            part.RemoveSubLayerPath(int(at));
            compare("inner " + std::to_string(at) + " of " + std::to_string(i) + " taken out"
                    + (toggler ? ", " + toggler->done : std::string()));
            part.InsertSubLayerPath(inner, int(at));
            compare("inner " + std::to_string(at) + " of " + std::to_string(i) + " put back"
                    + (toggler ? ", " + toggler->done : std::string()));
            if (HasFatalFailure())
                return;
        }
        while (asset->GetNumSubLayerPaths() > 0) {
            const size_t count = asset->GetNumSubLayerPaths();
            const size_t at = size_t(random() % count);
            asset->RemoveSubLayerPath(int(at));
            compare("taken out at " + std::to_string(at) + (toggler ? ", " + toggler->done : std::string()));
            if (HasFatalFailure())
                return;
        }
        EXPECT_EQ(primOf(stage->GetPrimAtPath(holders[0])).size(), 2u);
    }
}

namespace {

/// Where the arcs of a shared-children run go.
enum class SharedPlace
{
    Middle,
    Front,
    Random
};

/// Arcs put in one by one at one place or at random places of /Holder,
/// then taken out, where every source authors a child of the same name
/// with a type and a value of its own (and every fifth source has an arc
/// of its own to a weaker model of the same shape): the child's type and
/// value tell which node listing it is the strongest, after every step,
/// against a fresh stage.
template <class Edits>
void sharedChildrenComposeAsAFreshStage(const std::vector<UsdStageRefPtr>& sources, SharedPlace where)
{
    using Arc = typename Edits::Arc;
    SCOPED_TRACE(int(where));
    const bool middle = where == SharedPlace::Middle;
    std::mt19937 random(9);
    const auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const SdfPath path("/Holder");
    const UsdPrim holder = stage->DefinePrim(path);
    stage->GetPrimAtPath(path).GetAllChildrenNames();
    size_t stepNumber = 0;
    // The shared child is looked up without listing the children first, so
    // that it is composed from the nodes kept for its name as the edits
    // left them; the whole stage, names included, now and then.
    const auto strongest = [](const UsdStageRefPtr& on) {
        static const TfToken v("v");
        std::string line = on->GetPrimAtPath(SdfPath("/Holder")).GetTypeName().GetString();
        if (const UsdPrim shared = on->GetPrimAtPath(SdfPath("/Holder/Shared"))) {
            float value = 0;
            shared.GetAttribute(v).Get(&value);
            line += " " + shared.GetTypeName().GetString() + " v=" + std::to_string(static_cast<long long>(value));
        }
        return line;
    };
    const auto check = [&](const std::string& what) {
        ++stepNumber;
        const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
        ASSERT_EQ(strongest(stage), strongest(fresh)) << "step " << stepNumber << ": " << what;
        if (stepNumber % 37 == 0) {
            ASSERT_EQ(describeWithNames(stage), describeWithNames(fresh)) << "step " << stepNumber << ": " << what;
        }
    };
    constexpr UsdListPosition places[] = {UsdListPositionFrontOfPrependList, UsdListPositionBackOfPrependList,
                                          UsdListPositionFrontOfAppendList, UsdListPositionBackOfAppendList};
    for (size_t i = 0; i < sources.size(); ++i) {
        const UsdListPosition place = middle ? (i % 2 == 0 ? UsdListPositionBackOfPrependList
                                                           : UsdListPositionFrontOfAppendList)
            : where == SharedPlace::Front ? UsdListPositionFrontOfPrependList
                                          : places[pick(4)];
        Edits::add(holder, Arc(identifier(sources[i])), place);
        check("added " + std::to_string(i) + " at place " + std::to_string(int(place)));
    }
    std::vector<size_t> order(sources.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (size_t k = 0; k < order.size(); ++k) {
        Edits::remove(holder, Arc(identifier(sources[order[k]])));
        check("removed " + std::to_string(order[k]));
        if (k % 4 == 0) {
            const UsdListPosition place = middle ? places[1 + k % 2]
                : where == SharedPlace::Front    ? UsdListPositionFrontOfPrependList
                                                 : places[pick(4)];
            Edits::add(holder, Arc(identifier(sources[order[k]])), place);
            check("put back " + std::to_string(order[k]));
            order.push_back(order[k]);
        }
    }
}

} // namespace

TEST(UsdArcDependenciesTest, ArcsPutInAmongManyOthersKeepTheStrengthOrderOfAFreshStage)
{
    // Hundreds of arcs put in at one place: the nodes' places in the
    // strength order are made again around that place many times over,
    // and the child composed from the nodes listing it must take them in
    // that order.
    constexpr size_t count = 300;
    const auto make = [](const std::string& name, size_t i) {
        UsdStageRefPtr source = UsdStage::CreateInMemory(name);
        const UsdPrim model = source->DefinePrim(SdfPath("/Model"));
        source->SetDefaultPrim(model);
        const UsdPrim shared = source->DefinePrim(SdfPath("/Model/Shared"), TfToken("S" + std::to_string(i)));
        shared.CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(float(i));
        source->DefinePrim(SdfPath("/Model/C" + std::to_string(i)));
        return source;
    };
    std::vector<UsdStageRefPtr> inner;
    std::vector<UsdStageRefPtr> sources;
    for (size_t i = 0; i < count; ++i) {
        sources.push_back(make("shared-child" + std::to_string(i), i));
        if (i % 5 == 0) {
            inner.push_back(make("shared-child-inner" + std::to_string(i), 1000 + i));
            sources.back()->GetPrimAtPath(SdfPath("/Model")).GetReferences().AddReference(identifier(inner.back()));
        }
    }
    size_t index = 0;
    for (const SharedPlace where : {SharedPlace::Middle, SharedPlace::Front, SharedPlace::Random}) {
        if (TestSupport::inTestPart(index++))
            sharedChildrenComposeAsAFreshStage<ReferenceEdits>(sources, where);
        if (TestSupport::inTestPart(index++))
            sharedChildrenComposeAsAFreshStage<PayloadEdits>(sources, where);
    }
}

TEST(UsdArcDependenciesTest, InstancesWhoseArcsComeAndGoInPlaceAreThoseOfAFreshStage)
{
    // A prim is an instance when it is instanceable and has arcs of its
    // own. Its first reference put in and its last taken out, with
    // `instanceable` authored before, after or by the reference's target, in
    // the edited record or in a sublayer's; /Holder/Inner (a child the
    // holder defines) and the children the references bring are read too.
    // Every step is compared with a fresh stage.
    struct Case
    {
        const char* steps;
    };
    // i/I: instanceable true/false in the edited record, s/S in the
    // sublayer's; +n/-n: the reference to source n added/removed (source 1
    // authors instanceable itself); m/M: instanceable true/false on source
    // 0's target; c: the child /Holder/Inner defined.
    for (const Case& test : {Case{"i +0 -0"}, Case{"+0 i -0 I"}, Case{"i +0 +1 -0 -1"}, Case{"s +0 -0"},
                             Case{"+1 -1"}, Case{"i +1 -1 +0 -0"}, Case{"c i +0 -0 +0"}, Case{"+0 -0 i +0"},
                             Case{"i +0 I -0 i"}, Case{"s +0 S -0 s +1 -1"}, Case{"+0 m -0 M"},
                             Case{"+0 -0 +0 m M"}, Case{"m +0 -0 +1 M -1"}}) {
        SCOPED_TRACE(test.steps);
        UsdStageRefPtr plain = UsdStage::CreateInMemory("instances-plain");
        plain->SetDefaultPrim(plain->DefinePrim(SdfPath("/Model")));
        plain->DefinePrim(SdfPath("/Model/Part"));
        UsdStageRefPtr marked = UsdStage::CreateInMemory("instances-marked");
        marked->SetDefaultPrim(marked->DefinePrim(SdfPath("/Model")));
        marked->GetPrimAtPath(SdfPath("/Model")).SetInstanceable(true);
        marked->DefinePrim(SdfPath("/Model/Piece"));
        const std::vector<UsdStageRefPtr> sources{plain, marked};
        UsdStageRefPtr stage = UsdStage::CreateInMemory("instances-editing");
        const UsdStageRefPtr weaker = UsdStage::CreateInMemory("instances-editing-sublayer");
        weaker->OverridePrim(SdfPath("/Holder"));
        stage->GetRootLayer()->InsertSubLayerPath(identifier(weaker), 0);
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        std::istringstream steps(test.steps);
        for (std::string step; steps >> step;) {
            if (step == "i" || step == "I")
                holder.SetInstanceable(step == "i");
            else if (step == "s" || step == "S")
                weaker->GetPrimAtPath(SdfPath("/Holder")).SetInstanceable(step == "s");
            else if (step == "m" || step == "M")
                sources[0]->GetPrimAtPath(SdfPath("/Model")).SetInstanceable(step == "m");
            else if (step == "c")
                stage->DefinePrim(SdfPath("/Holder/Inner"));
            else if (step[0] == '+')
                holder.GetReferences().AddReference(SdfReference(identifier(sources[size_t(step[1] - '0')])),
                                                    UsdListPositionBackOfAppendList);
            else
                holder.GetReferences().RemoveReference(SdfReference(identifier(sources[size_t(step[1] - '0')])));
            const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            for (const char* path : {"/Holder", "/Holder/Inner", "/Holder/Part", "/Holder/Piece"}) {
                const UsdPrim edited = stage->GetPrimAtPath(SdfPath(path));
                const UsdPrim composed = fresh->GetPrimAtPath(SdfPath(path));
                ASSERT_EQ(edited.IsValid(), composed.IsValid()) << path << " after " << step;
                if (!composed)
                    continue;
                EXPECT_EQ(edited.IsInstance(), composed.IsInstance()) << path << " after " << step;
                EXPECT_EQ(edited.IsInstanceProxy(), composed.IsInstanceProxy()) << path << " after " << step;
                EXPECT_EQ(edited.IsInstanceable(), composed.IsInstanceable()) << path << " after " << step;
            }
        }
    }
}

namespace {

/// Random sublayer edits of a stage's root layer, three layers it may list,
/// and a layer a prim references: the identifiers put in name parts (often
/// listed already), the edited layers themselves (so that lists name
/// layers met before and cycles), identifiers that open no layer, that of
/// a layer gone, of a layer made later (the count a few layers ahead), or
/// of one made since, the parts' own sublayers; layers are made and
/// dropped between the edits, two
/// edits are delivered at once now and then, and a listener edits a list
/// as it is told. A second stage lists the root layer and one of the
/// others. With `listedFirst`, that many parts are listed by the root at
/// random places first (so that its list and the stack span several
/// blocks). After each step (and, once layers were made, an edit of every
/// list, at which each stack opens them) both stages compose as fresh ones.
void randomSublayerEditsComposeAsAFreshStage(unsigned seed, size_t partCount, size_t listedFirst, size_t steps)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto stackOf = [](const UsdStageRefPtr& stage) {
        std::vector<std::string> identifiers;
        for (const SdfLayerHandle& layer : stage->GetLayerStack())
            identifiers.push_back(layer->GetIdentifier());
        return identifiers;
    };
    // The count of the next layer made.
    const auto nextCount = [] {
        const std::string last = SdfLayer::CreateAnonymous("count")->GetIdentifier();
        return std::stoull(last.substr(5, last.find(':', 5) - 5), nullptr, 16) + 1;
    };
    std::mt19937 random(seed);
    const LongSublayerParts parts(partCount, true, random);
    UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
    stage->DefinePrim(SdfPath("/Top"));
    const SdfLayerRefPtr root = SdfLayer::FindOrOpen(stage->GetRootLayer()->GetIdentifier());
    std::vector<SdfLayerRefPtr> editable{root};
    for (int i = 0; i < 3; ++i) {
        editable.push_back(SdfLayer::CreateAnonymous("list"));
        editable.back()->CreatePrimSpec(SdfPath("/L" + std::to_string(i)), SdfSpecifierDef);
    }
    const SdfLayerRefPtr referenced = SdfLayer::CreateAnonymous("referenced");
    referenced->CreatePrimSpec(SdfPath("/Top/R"), SdfSpecifierDef);
    editable.push_back(referenced);
    stage->DefinePrim(SdfPath("/Ref")).GetReferences().AddReference(
        SdfReference(referenced->GetIdentifier(), SdfPath("/Top")));
    UsdStageRefPtr other = UsdStage::CreateInMemory("other");
    other->GetRootLayer()->InsertSubLayerPath(editable[1]->GetIdentifier());
    other->GetRootLayer()->InsertSubLayerPath(root->GetIdentifier());
    for (size_t i = 0; i < listedFirst; ++i) {
        root->InsertSubLayerPath(parts.parts[i % parts.parts.size()]->GetIdentifier(),
                                 int(random() % (root->GetNumSubLayerPaths() + 1)));
    }
    std::vector<std::string> gone;
    for (int i = 0; i < 3; ++i)
        gone.push_back(SdfLayer::CreateAnonymous("gone")->GetIdentifier());
    std::vector<SdfLayerRefPtr> made;
    const auto pick = [&]() -> std::string {
        const unsigned kind = random() % 100;
        if (kind < 38)
            return parts.parts[random() % parts.parts.size()]->GetIdentifier();
        if (kind < 45 && !parts.inner.empty())
            return parts.inner[random() % parts.inner.size()]->GetIdentifier();
        if (kind < 60)
            return editable[random() % editable.size()]->GetIdentifier();
        if (kind < 70)
            return "missing-" + std::to_string(random() % 5) + ".usda";
        if (kind < 85) {
            std::ostringstream ahead;
            ahead << "anon:" << std::hex << (nextCount() + random() % 4) << ":later";
            return ahead.str();
        }
        if (kind < 92 && !made.empty())
            return made[random() % made.size()]->GetIdentifier();
        return gone[random() % gone.size()];
    };
    std::string told;
    const auto editOne = [&](const std::string& who) {
        SdfLayer& layer = *editable[random() % editable.size()];
        const size_t count = layer.GetNumSubLayerPaths();
        if (count > 0 && random() % 2) {
            const size_t at = random() % count;
            told += who + "took " + std::string(layer.GetSubLayerPaths()[at]) + " at " + std::to_string(at) + " of "
                    + layer.GetIdentifier();
            layer.RemoveSubLayerPath(int(at));
        } else {
            const std::string identifier = pick();
            const size_t at = random() % (count + 1);
            told += who + "put " + identifier + " at " + std::to_string(at) + " of " + layer.GetIdentifier();
            layer.InsertSubLayerPath(identifier, int(at));
        }
    };
    /// Edits a list now and then as it is told.
    struct Listener : TfWeakBase
    {
        std::function<void()> edit;
        bool editing = false;
        void onChanged(const UsdNotice::ObjectsChanged&, const UsdStageWeakPtr&)
        {
            if (editing)
                return;
            editing = true;
            edit();
            editing = false;
        }
    } listener;
    listener.edit = [&] {
        if (random() % 6 == 0)
            editOne(", while told ");
    };
    TfNotice::Key key =
        TfNotice::Register(TfWeakPtr<Listener>(&listener), &Listener::onChanged, UsdStageWeakPtr(stage));
    QuietWarnings quiet;
    for (size_t step = 0; step < steps && !::testing::Test::HasFatalFailure(); ++step) {
        const unsigned op = random() % 100;
        told.clear();
        bool madeNow = false;
        if (op < 5) {
            for (unsigned k = 1 + random() % 3; k-- > 0;) {
                SdfLayerRefPtr layer = SdfLayer::CreateAnonymous("later");
                layer->CreatePrimSpec(SdfPath("/M" + std::to_string(made.size())), SdfSpecifierDef);
                if (random() % 2)
                    layer->InsertSubLayerPath(parts.parts[random() % parts.parts.size()]->GetIdentifier());
                made.push_back(std::move(layer));
            }
            told = "layers made";
            madeNow = true;
        } else if (op < 8 && !made.empty()) {
            made.erase(made.begin() + long(random() % made.size()));
            told = "a layer dropped";
        } else if (op < 11) {
            SdfChangeBlock block;
            editOne("at once: ");
            editOne(", ");
        } else {
            editOne("");
        }
        if (madeNow) {
            for (const SdfLayerRefPtr& layer : editable) {
                layer->InsertSubLayerPath("touch.usda", 0);
                layer->RemoveSubLayerPath(0);
            }
            other->GetRootLayer()->InsertSubLayerPath("touch.usda", 0);
            other->GetRootLayer()->RemoveSubLayerPath(0);
        }
        for (const UsdStageRefPtr& edited : {stage, other}) {
            const UsdStageRefPtr fresh = UsdStage::Open(edited->GetRootLayer());
            ASSERT_EQ(stackOf(edited), stackOf(fresh)) << "step " << step << ": " << told;
            ASSERT_EQ(describe(edited), describe(fresh)) << "step " << step << ": " << told;
            ASSERT_EQ(usedLayers(edited), usedLayers(fresh)) << "step " << step << ": " << told;
        }
    }
    TfNotice::Revoke(key);
}

} // namespace

TEST(UsdArcDependenciesTest, SublayerListsNamingLayersAgainAndIdentifiersThatOpenLaterComposeAsAFreshStage)
{
    for (unsigned seed = 0; seed < 12 && !HasFatalFailure(); ++seed)
        randomSublayerEditsComposeAsAFreshStage(seed, 60, 0, 300);
    // A list of hundreds, over several blocks, that lists its layers again.
    randomSublayerEditsComposeAsAFreshStage(100, 300, 600, 60);
}

TEST(UsdArcDependenciesTest, ALayerListedAgainNextToItsListingTakesItsPlaceAsInAFreshStage)
{
    // A layer listed in the middle of a long list (of the root or of a
    // nested layer) is listed again just before its listing, or with
    // listings between that take no place (a name opening no layer, a
    // listing of a layer met before, of the layer's own sublayer): the new
    // listing holds it where it was. Then the listing holding it is taken
    // out while the other still lists it. The stage composes as a fresh one
    // after every step.
    const auto stackOf = [](const UsdStageRefPtr& stage) {
        std::vector<std::string> identifiers;
        for (const SdfLayerHandle& layer : stage->GetLayerStack())
            identifiers.push_back(layer->GetIdentifier());
        return identifiers;
    };
    struct Case
    {
        const char* name;
        bool nestedList;
        bool ownSublayer;
        /// Put in before the layer's listing, in order: "m" a name opening
        /// nothing, "f" the list's first layer (met before), "q" the
        /// layer's own sublayer, "l" the layer.
        const char* between;
    };
    for (const Case& test : {Case{"next to it", false, false, "l"}, Case{"next to it, own sublayer", false, true, "l"},
                             Case{"a name between", false, true, "lm"}, Case{"a layer met before between", false, false, "lf"},
                             Case{"its own sublayer between", false, true, "lq"},
                             Case{"nested list, its own sublayer and a name between", true, true, "lmq"},
                             Case{"nested list, several between", true, false, "lmfm"}}) {
        SCOPED_TRACE(test.name);
        std::mt19937 random(41);
        const LongSublayerParts parts(600, false, random);
        const LongSublayerParts outer(2, false, random);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("root");
        stage->DefinePrim(SdfPath("/Top"));
        SdfLayer& root = *stage->GetRootLayer();
        const SdfLayerRefPtr between = SdfLayer::CreateAnonymous("between");
        if (test.nestedList) {
            root.InsertSubLayerPath(outer.parts[0]->GetIdentifier());
            root.InsertSubLayerPath(between->GetIdentifier());
            root.InsertSubLayerPath(outer.parts[1]->GetIdentifier());
        }
        SdfLayer& edited = test.nestedList ? *between : root;
        const SdfLayerRefPtr layer = SdfLayer::CreateAnonymous("twice");
        layer->CreatePrimSpec(SdfPath("/Twice"), SdfSpecifierDef);
        const SdfLayerRefPtr own = SdfLayer::CreateAnonymous("own");
        own->CreatePrimSpec(SdfPath("/Own"), SdfSpecifierDef);
        if (test.ownSublayer)
            layer->InsertSubLayerPath(own->GetIdentifier());
        const SdfLayerRefPtr after = SdfLayer::CreateAnonymous("after");
        after->CreatePrimSpec(SdfPath("/After"), SdfSpecifierDef);
        const auto compareOnce = [&](const std::string& step) {
            const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            ASSERT_EQ(stackOf(stage), stackOf(fresh)) << step;
            ASSERT_EQ(describe(stage), describe(fresh)) << step;
            ASSERT_EQ(usedLayers(stage), usedLayers(fresh)) << step;
        };
        // Each step is followed by a layer put in a little further down the
        // list and taken out again, placed by what the step left.
        const auto compare = [&](const std::string& step) {
            compareOnce(step);
            const int further = std::min(int(edited.GetNumSubLayerPaths()), int(edited.GetNumSubLayerPaths() / 2) + 8);
            edited.InsertSubLayerPath(after->GetIdentifier(), further);
            compareOnce(step + ", then a layer put in further down");
            edited.RemoveSubLayerPath(further);
            compareOnce(step + ", then taken out");
        };
        for (const SdfLayerRefPtr& part : parts.parts)
            edited.InsertSubLayerPath(part->GetIdentifier(), int(edited.GetNumSubLayerPaths() / 2));
        const int middle = int(edited.GetNumSubLayerPaths() / 2);
        edited.InsertSubLayerPath(layer->GetIdentifier(), middle);
        compare("listed");
        // The listings between go in just before the layer's, the layer's
        // own last, each at the place of the one before.
        const std::string order = test.between;
        for (auto kind = order.rbegin(); kind != order.rend() && !HasFatalFailure(); ++kind) {
            const std::string identifier = *kind == 'm' ? std::string("missing.usda")
                                         : *kind == 'f' ? std::string(edited.GetSubLayerPaths()[0])
                                         : *kind == 'q' ? own->GetIdentifier()
                                                        : layer->GetIdentifier();
            edited.InsertSubLayerPath(identifier, middle);
            compare(std::string("put in ") + *kind);
        }
        ASSERT_EQ(std::string(edited.GetSubLayerPaths()[size_t(middle)]), layer->GetIdentifier());
        // The new listing holds it now, and is taken out: the first holds it
        // again. Then the others between go, and the first.
        for (size_t i = 0; i <= order.size() && !HasFatalFailure(); ++i) {
            edited.RemoveSubLayerPath(middle);
            compare("taken out " + std::to_string(i));
        }
    }
}

TEST(UsdArcDependenciesTest, RangesOfOneStackReadItsArcListsOnceWhenItsSublayersChange)
{
    // P prims each reference a library whose stack holds S sublayers and
    // whose default prim references a model: a sublayer put into the
    // library's stack, authoring an arc there too, works the P ranges' arc
    // sites over, which read the
    // stack's lists at the site once between them, so that the edit costs
    // in proportion to S + P, not S x P.
    constexpr size_t prims = 30;
    const auto editCost = [](size_t sublayers) {
        const UsdStageRefPtr model = UsdStage::CreateInMemory("shared-lists-model");
        model->SetDefaultPrim(model->DefinePrim(SdfPath("/M")));
        const UsdStageRefPtr library = UsdStage::CreateInMemory("shared-lists-library");
        library->SetDefaultPrim(library->DefinePrim(SdfPath("/M")));
        library->GetDefaultPrim().GetReferences().AddReference(model->GetRootLayer()->GetIdentifier());
        std::vector<SdfLayerRefPtr> layers;
        for (size_t i = 0; i < sublayers; ++i) {
            layers.push_back(SdfLayer::CreateAnonymous("shared-lists-sublayer"));
            library->GetRootLayer()->GetSubLayerPaths().push_back(layers.back()->GetIdentifier());
        }
        const UsdStageRefPtr stage = UsdStage::CreateInMemory("shared-lists-stage");
        for (size_t i = 0; i < prims; ++i) {
            stage->DefinePrim(SdfPath("/P" + std::to_string(i)))
                .GetReferences()
                .AddReference(library->GetRootLayer()->GetIdentifier());
        }
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P0")));
        // The layer put in authors an arc at the site.
        const UsdStageRefPtr added = UsdStage::CreateInMemory("shared-lists-added");
        added->OverridePrim(SdfPath("/M")).GetReferences().AddReference(model->GetRootLayer()->GetIdentifier(),
                                                                        SdfLayerOffset(1.0));
        const uint64_t before = Detail::compositionWork();
        library->GetRootLayer()->GetSubLayerPaths().push_back(added->GetRootLayer()->GetIdentifier());
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P" + std::to_string(prims - 1))));
        return Detail::compositionWork() - before;
    };
    const uint64_t few = editCost(4);
    const uint64_t many = editCost(64);
    EXPECT_LT(many - std::min(many, few), 8 * 60 + prims * 8) << few << " with 4 sublayers, " << many << " with 64";
}

namespace {

/// A hub stage whose default prim /M has a child /M/Sub referencing the
/// default prims of `leaves` leaf stages (held), each with a child of its
/// own.
UsdStageRefPtr hubOfLeaves(const std::string& name, size_t leaves, std::vector<UsdStageRefPtr>& held)
{
    const UsdStageRefPtr hub = UsdStage::CreateInMemory(name + "-hub");
    hub->SetDefaultPrim(hub->DefinePrim(SdfPath("/M")));
    const UsdPrim sub = hub->DefinePrim(SdfPath("/M/Sub"));
    for (size_t i = 0; i < leaves; ++i) {
        const UsdStageRefPtr leaf = UsdStage::CreateInMemory(name + "-leaf");
        leaf->SetDefaultPrim(leaf->DefinePrim(SdfPath("/M")));
        leaf->DefinePrim(SdfPath("/M/Leaf" + std::to_string(i)));
        sub.GetReferences().AddReference(identifier(leaf));
        held.push_back(leaf);
    }
    return hub;
}

} // namespace

TEST(UsdArcDependenciesTest, ARangeWhoseStackChangesKeepsTheRangesItsArcsReach)
{
    // A prim references a library whose default prim references a hub,
    // whose child references F leaves: a sublayer put into the library's
    // stack (authoring an arc, so that the stack is built again) takes the
    // library's range onto the new stack, and the hub's and the leaves'
    // ranges stay, so that the edit costs the same for 4 leaves as for 64.
    QuietWarnings quiet;
    const auto editCost = [](size_t leaves) {
        std::vector<UsdStageRefPtr> held;
        const UsdStageRefPtr hub = hubOfLeaves("restack", leaves, held);
        const UsdStageRefPtr library = UsdStage::CreateInMemory("restack-library");
        library->SetDefaultPrim(library->DefinePrim(SdfPath("/M")));
        library->GetDefaultPrim().GetReferences().AddReference(identifier(hub));
        const UsdStageRefPtr stage = UsdStage::CreateInMemory("restack-stage");
        stage->DefinePrim(SdfPath("/P")).GetReferences().AddReference(identifier(library));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P")));
        // The layer put in authors an arc at the library's default prim and
        // a child of it.
        const UsdStageRefPtr added = UsdStage::CreateInMemory("restack-added");
        added->OverridePrim(SdfPath("/M")).GetReferences().AddReference(identifier(hub), SdfLayerOffset(1.0));
        added->DefinePrim(SdfPath("/M/Extra"));
        const uint64_t before = Detail::compositionWork();
        library->GetRootLayer()->GetSubLayerPaths().push_back(identifier(added));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/Extra")));
        const uint64_t cost = Detail::compositionWork() - before;

        EXPECT_EQ(describeWithNames(stage), describeWithNames(UsdStage::Open(stage->GetRootLayer())));
        // Taken out again.
        library->GetRootLayer()->GetSubLayerPaths().clear();
        EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/P/Extra")));
        EXPECT_EQ(describeWithNames(stage), describeWithNames(UsdStage::Open(stage->GetRootLayer())));
        return cost;
    };
    const uint64_t few = editCost(4);
    const uint64_t many = editCost(64);
    EXPECT_LT(many - std::min(many, few), 60u) << few << " with 4 leaves, " << many << " with 64";
}

namespace {

/// A ladder of stages that reach each other along chains of every length
/// from 1 to `rungs`: /P references every rung's /M, each rung's /M the
/// next rung's and a hub's, whose child references `leaves` leaves. Each
/// rung and the hub are reached at several arc depths.
struct Ladder
{
    Ladder(size_t rungs, size_t leaves)
    {
        hub = hubOfLeaves("ladder", leaves, held);
        for (size_t i = 0; i < rungs; ++i) {
            const UsdStageRefPtr rung = UsdStage::CreateInMemory("ladder-rung");
            rung->SetDefaultPrim(rung->DefinePrim(SdfPath("/M")));
            rung->DefinePrim(SdfPath("/M/Rung" + std::to_string(i)));
            this->rungs.push_back(rung);
        }
        for (size_t i = 0; i < rungs; ++i) {
            const UsdReferences references = this->rungs[i]->GetDefaultPrim().GetReferences();
            if (i + 1 < rungs)
                references.AddReference(identifier(this->rungs[i + 1]));
            references.AddReference(identifier(hub));
        }
        stage = UsdStage::CreateInMemory("ladder-stage");
        const UsdPrim p = stage->DefinePrim(SdfPath("/P"));
        for (const UsdStageRefPtr& rung : this->rungs)
            p.GetReferences().AddReference(identifier(rung));
    }

    UsdStageRefPtr hub;
    std::vector<UsdStageRefPtr> rungs;
    std::vector<UsdStageRefPtr> held;
    UsdStageRefPtr stage;
};

} // namespace

TEST(UsdArcDependenciesTest, PlacesReachedAlongChainsOfManyLengthsKeepOneRangeThatFollowsArcs)
{
    // Composition expands the first node that reaches a place, whatever
    // the length of its chain: what a fresh stage costs grows with the
    // places and arcs, not with a copy of all below a place for each
    // length of chain that reaches it.
    QuietWarnings quiet;
    const auto openCost = [](size_t rungs) {
        const Ladder ladder(rungs, 16);
        const uint64_t before = Detail::compositionWork();
        const UsdStageRefPtr fresh = UsdStage::Open(ladder.stage->GetRootLayer());
        const std::vector<std::string> lines = describeWithNames(fresh);
        const uint64_t cost = Detail::compositionWork() - before;
        EXPECT_TRUE(fresh->GetPrimAtPath(SdfPath("/P/Sub/Leaf15")));
        EXPECT_TRUE(fresh->GetPrimAtPath(SdfPath("/P/Rung" + std::to_string(rungs - 1))));
        return cost;
    };
    const uint64_t few = openCost(4);
    const uint64_t many = openCost(16);
    // Four times the rungs: four times the arcs, and twelve more rungs'
    // prims read.
    EXPECT_LT(many, 5 * few) << few << " with 4 rungs, " << many << " with 16";
}

TEST(UsdArcDependenciesTest, ACycleThroughALongerChainInAPrimAboveIsLeftOutWhicheverChainReachesThePlaceFirst)
{
    // /S references A:/Y, which references L:/X, and, weaker, L:/X itself:
    // the place of L:/X is reached first one arc down, while the node
    // holding it was made two arcs down, through A:/Y. L:/X/c references
    // A:/Y: at /S/c that composes A:/Y into its own namespace through the
    // chain of /S's nodes, and is left out as a cycle (no children of A:/Y
    // under /S/c), whether the weaker arc is there when the stage opens or
    // comes and goes by edits.
    const UsdStageRefPtr a = UsdStage::CreateInMemory("cycle-above-a");
    const UsdStageRefPtr l = UsdStage::CreateInMemory("cycle-above-l");
    a->DefinePrim(SdfPath("/Y/c"));
    a->DefinePrim(SdfPath("/Y/FromA"));
    l->DefinePrim(SdfPath("/X/c"));
    l->DefinePrim(SdfPath("/X/FromL"));
    a->GetPrimAtPath(SdfPath("/Y")).GetReferences().AddReference(SdfReference(identifier(l), SdfPath("/X")));
    l->GetPrimAtPath(SdfPath("/X/c")).GetReferences().AddReference(SdfReference(identifier(a), SdfPath("/Y")));
    const SdfReference direct(identifier(l), SdfPath("/X"));
    std::vector<std::string> warnings;
    const TfWarningHandler previous =
        TfSetWarningHandler([&warnings](const std::string& warning) { warnings.push_back(warning); });
    const std::string leftOut = "Composition cycle at </S/c>: the reference of @" + identifier(l) + "@</X/c> to @"
        + identifier(a) + "@</Y>";
    const UsdStageRefPtr stage = UsdStage::CreateInMemory("cycle-above-stage");
    const UsdPrim s = stage->DefinePrim(SdfPath("/S"));
    s.GetReferences().AddReference(SdfReference(identifier(a), SdfPath("/Y")));
    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    const std::vector<Case> cases{
        {"the chain through A:/Y alone", [] {}},
        {"the weaker arc to L:/X added", [&] { s.GetReferences().AddReference(direct); }},
        {"and removed", [&] { s.GetReferences().RemoveReference(direct); }},
        {"and added again", [&] { s.GetReferences().AddReference(direct); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        for (const UsdStageRefPtr& composed : {stage, UsdStage::Open(stage->GetRootLayer())}) {
            warnings.clear();
            const std::vector<std::string> lines = describeWithNames(composed);
            const UsdPrim child = composed->GetPrimAtPath(SdfPath("/S/c"));
            ASSERT_TRUE(child);
            EXPECT_FALSE(composed->GetPrimAtPath(SdfPath("/S/c/FromA")));
            EXPECT_TRUE(composed->GetPrimAtPath(SdfPath("/S/FromL")));
            EXPECT_EQ(lines, describeWithNames(UsdStage::Open(stage->GetRootLayer())));
        }
    }
    // The cycle is told when /S/c is composed.
    warnings.clear();
    UsdStage::Open(stage->GetRootLayer())->GetPrimAtPath(SdfPath("/S/c"));
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [&leftOut](const std::string& w) { return w.rfind(leftOut, 0) == 0; }))
        << (warnings.empty() ? std::string("no warning") : warnings.front());
    TfSetWarningHandler(previous);
}

TEST(UsdArcDependenciesTest, AnEditThatChangesWhichNodeReachesAPlaceFirstComposesAsAFreshStage)
{
    // The hub is reached first at depth 2 (through the first rung); an arc
    // to it put in front of /P's arcs, moved to the back, taken out, a
    // rung's arc to it taken out and back, the first rung's arcs cleared
    // and set again, and a sublayer that references the hub put into the
    // first rung's stack and taken out: after each, the stage composes as
    // a fresh one.
    QuietWarnings quiet;
    Ladder ladder(4, 3);
    const UsdPrim p = ladder.stage->GetPrimAtPath(SdfPath("/P"));
    const UsdPrim first = ladder.rungs[0]->GetDefaultPrim();
    const UsdPrim second = ladder.rungs[1]->GetDefaultPrim();
    const UsdStageRefPtr sublayer = UsdStage::CreateInMemory("ladder-sublayer");
    sublayer->OverridePrim(SdfPath("/M")).GetReferences().AddReference(identifier(ladder.hub));
    const SdfReference toHub(identifier(ladder.hub));
    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    const std::vector<Case> cases{
        {"an arc to the hub in front", [&] { p.GetReferences().AddReference(toHub, UsdListPositionFrontOfPrependList); }},
        {"moved to the back", [&] {
             p.GetReferences().RemoveReference(toHub);
             p.GetReferences().AddReference(toHub, UsdListPositionBackOfPrependList);
         }},
        {"taken out", [&] { p.GetReferences().RemoveReference(toHub); }},
        {"a rung's arc to the hub taken out", [&] { first.GetReferences().RemoveReference(toHub); }},
        {"and back", [&] { first.GetReferences().AddReference(toHub); }},
        {"the first rung's arcs cleared", [&] { first.GetReferences().ClearReferences(); }},
        {"and set again", [&] {
             first.GetReferences().SetReferences({SdfReference(identifier(ladder.rungs[1])), toHub});
         }},
        {"the second rung's arc to the third in front", [&] {
             second.GetReferences().RemoveReference(SdfReference(identifier(ladder.rungs[2])));
             second.GetReferences().AddReference(identifier(ladder.rungs[2]));
         }},
        {"a sublayer referencing the hub", [&] {
             ladder.rungs[0]->GetRootLayer()->InsertSubLayerPath(identifier(sublayer));
         }},
        {"the sublayer taken out", [&] { ladder.rungs[0]->GetRootLayer()->GetSubLayerPaths().clear(); }},
        {"/P's arcs cleared", [&] { p.GetReferences().ClearReferences(); }},
        {"and one to the last rung", [&] { p.GetReferences().AddReference(identifier(ladder.rungs[3])); }},
    };
    for (const Case& c : cases) {
        c.edit();
        const UsdStageRefPtr fresh = UsdStage::Open(ladder.stage->GetRootLayer());
        EXPECT_EQ(describeWithNames(ladder.stage), describeWithNames(fresh)) << c.name;
        EXPECT_EQ(usedLayers(ladder.stage), usedLayers(fresh)) << c.name;
    }
}

TEST(UsdArcDependenciesTest, ALinkOfADeepChainCostsTheSameAtEveryDepth)
{
    // A prim comes to reference the first of a chain of libraries, each of
    // whose default prims references the next: each range made shares the
    // sites its chain went through with the range it was reached from
    // rather than copying them, so that the edit costs as much more for
    // each library of a longer chain as for each of a shorter one.
    QuietWarnings quiet;
    const auto editCost = [](size_t libraries) {
        std::vector<UsdStageRefPtr> chain;
        for (size_t i = 0; i < libraries; ++i) {
            const UsdStageRefPtr library = UsdStage::CreateInMemory("chain-library");
            library->SetDefaultPrim(library->DefinePrim(SdfPath("/M")));
            library->DefinePrim(SdfPath("/M/Part" + std::to_string(i)));
            if (!chain.empty())
                chain.back()->GetDefaultPrim().GetReferences().AddReference(identifier(library));
            chain.push_back(library);
        }
        const UsdStageRefPtr stage = UsdStage::CreateInMemory("chain-stage");
        const UsdPrim prim = stage->DefinePrim(SdfPath("/P"));
        EXPECT_TRUE(prim);
        const uint64_t before = Detail::compositionWork();
        prim.GetReferences().AddReference(identifier(chain.front()));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/Part" + std::to_string(libraries - 1))));
        const uint64_t cost = Detail::compositionWork() - before;
        EXPECT_EQ(describeWithNames(stage), describeWithNames(UsdStage::Open(stage->GetRootLayer())));
        return cost;
    };
    const uint64_t short1 = editCost(8);
    const uint64_t short2 = editCost(16);
    const uint64_t long1 = editCost(40);
    const uint64_t long2 = editCost(48);
    // The cost of 8 more libraries at 40 is no more than twice that at 8.
    EXPECT_LE(long2 - std::min(long2, long1), 2 * (short2 - std::min(short2, short1)) + 16)
        << short1 << ", " << short2 << ", " << long1 << ", " << long2 << " units for 8, 16, 40, 48 libraries";
}

TEST(UsdArcDependenciesTest, ALayerMadeUnderAnIdentifierAStackListsIsTakenInWithoutComposingTheStageAgain)
{
    // A sublayer list of a stack names the identifier the next layer made
    // will have, where the stage's prims are composed: the layer made holds
    // nothing yet, so the stacks listing it take it in place, and the edit
    // (with a look at every prim after it) costs as much for many prims as
    // for a few, or no more than a unit or two for each range holding the
    // stack. Each stage composes as a fresh stage once the layer is made,
    // once it holds a prim, and once it is no longer listed.
    QuietWarnings quiet;
    enum class Lister
    {
        RootBetweenOthers,
        RootsSublayerAfterItsLast,
        ReferencedLayer,
        RootsSublayerAlsoReferenced,
        RootSharedByAnInternalReference
    };
    const struct
    {
        const char* name;
        Lister lister;
        /// The units allowed for each prim more.
        uint64_t perPrim;
    } cases[] = {{"the root layer, between two sublayers", Lister::RootBetweenOthers, 0},
                 {"the root's sublayer, after its last", Lister::RootsSublayerAfterItsLast, 0},
                 {"a layer each prim references", Lister::ReferencedLayer, 2},
                 {"the root's sublayer, which a prim references too", Lister::RootsSublayerAlsoReferenced, 0},
                 {"the root layer, whose stack an internal reference reaches", Lister::RootSharedByAnInternalReference,
                  0}};
    const auto nextIdentifier = [](const std::string& tag) {
        std::ostringstream next;
        next << "anon:" << std::hex << SdfLayer::LayersMade() + 1 << ':' << tag;
        return next.str();
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto editCost = [&](size_t prims) -> uint64_t {
            const UsdStageRefPtr stage = UsdStage::CreateInMemory("made-root");
            SdfLayer& root = *stage->GetRootLayer();
            std::vector<SdfLayerRefPtr> parts;
            for (const char* name : {"First", "Second", "Third"}) {
                parts.push_back(SdfLayer::CreateAnonymous("made-part"));
                parts.back()->CreatePrimSpec(SdfPath("/M/" + std::string(name)), SdfSpecifierDef);
                parts.back()->SetDefaultPrim(TfToken("M"));
            }
            const SdfLayerRefPtr& between = parts[1];
            const std::string later = nextIdentifier("later");
            switch (test.lister) {
            case Lister::RootBetweenOthers:
            case Lister::RootSharedByAnInternalReference:
                root.InsertSubLayerPath(parts[0]->GetIdentifier());
                root.InsertSubLayerPath(later, 1);
                root.InsertSubLayerPath(parts[2]->GetIdentifier());
                break;
            case Lister::RootsSublayerAfterItsLast:
            case Lister::RootsSublayerAlsoReferenced:
                root.InsertSubLayerPath(between->GetIdentifier());
                root.InsertSubLayerPath(parts[2]->GetIdentifier(), 1);
                between->InsertSubLayerPath(parts[0]->GetIdentifier());
                between->InsertSubLayerPath(later, 1);
                break;
            case Lister::ReferencedLayer:
                between->InsertSubLayerPath(parts[0]->GetIdentifier());
                between->InsertSubLayerPath(later, 0);
                break;
            }
            for (size_t i = 0; i < prims; ++i) {
                const UsdPrim prim = stage->DefinePrim(SdfPath("/P" + std::to_string(i)));
                stage->DefinePrim(prim.GetPath().AppendChild(TfToken("Child")));
                if (test.lister == Lister::ReferencedLayer)
                    prim.GetReferences().AddReference(between->GetIdentifier());
            }
            if (test.lister == Lister::RootsSublayerAlsoReferenced)
                stage->DefinePrim(SdfPath("/R")).GetReferences().AddReference(between->GetIdentifier());
            if (test.lister == Lister::RootSharedByAnInternalReference)
                stage->DefinePrim(SdfPath("/R")).GetReferences().AddInternalReference(SdfPath("/M"));
            composesAsAFreshStage(stage, "named");
            const uint64_t before = Detail::compositionWork();
            SdfLayerRefPtr made = SdfLayer::CreateAnonymous("later");
            const size_t seen = describe(stage).size();
            const uint64_t cost = Detail::compositionWork() - before;
            EXPECT_EQ(made->GetIdentifier(), later);
            EXPECT_GE(seen, 2 * prims);
            composesAsAFreshStage(stage, "made");
            made->CreatePrimSpec(SdfPath("/M/Made"), SdfSpecifierDef);
            made->SetDefaultPrim(TfToken("M"));
            composesAsAFreshStage(stage, "given a prim");
            const SdfPath madePrim(test.lister == Lister::ReferencedLayer ? "/P0/Made" : "/M/Made");
            EXPECT_TRUE(stage->GetPrimAtPath(madePrim));
            if (test.lister == Lister::ReferencedLayer || test.lister == Lister::RootsSublayerAlsoReferenced) {
                EXPECT_TRUE(stage->GetPrimAtPath(SdfPath(
                    test.lister == Lister::ReferencedLayer ? "/P" + std::to_string(prims - 1) + "/Made" : "/R/Made")));
            }
            SdfLayer& lister = test.lister == Lister::RootBetweenOthers
                                       || test.lister == Lister::RootSharedByAnInternalReference
                                   ? root
                                   : *between;
            lister.RemoveSubLayerPath(lister.FindSubLayerPath(later));
            composesAsAFreshStage(stage, "no longer listed");
            EXPECT_FALSE(stage->GetPrimAtPath(madePrim));
            return cost;
        };
        const uint64_t few = editCost(8);
        const uint64_t many = editCost(128);
        EXPECT_LE(many - std::min(many, few), 8 + 120 * test.perPrim)
            << few << " units with 8 prims, " << many << " with 128";
    }
}

TEST(UsdArcDependenciesTest, AnArcNamingALayerNotYetMadeResolvesInPlaceWhenTheLayerIsMade)
{
    // A prim with many children holds, among other arcs, an arc naming the
    // identifier the next layer made will have (a reference or payload to
    // a prim of it or to its default prim, on the stage's own record or on
    // a referenced layer's): the layer made holds nothing yet, so the arc
    // resolves where it is and the prim is as it was, not composed again
    // with its children; once the layer holds the arc's target and a
    // default prim, the prim composes it. Each step composes as a fresh
    // stage.
    QuietWarnings quiet;
    enum class Arc
    {
        ReferenceToAPrim,
        ReferenceToTheDefaultPrim,
        PayloadToAPrim,
        AReferencedLayersReference
    };
    const struct
    {
        const char* name;
        Arc arc;
    } cases[] = {{"a reference to a prim", Arc::ReferenceToAPrim},
                 {"a reference to the default prim", Arc::ReferenceToTheDefaultPrim},
                 {"a payload to a prim", Arc::PayloadToAPrim},
                 {"a reference of a referenced layer", Arc::AReferencedLayersReference}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto editCost = [&](size_t children) -> uint64_t {
            const UsdStageRefPtr stage = UsdStage::CreateInMemory("awaited-root");
            const UsdStageRefPtr library = UsdStage::CreateInMemory("awaited-library");
            library->SetDefaultPrim(library->DefinePrim(SdfPath("/M")));
            library->DefinePrim(SdfPath("/M/FromLibrary"));
            std::ostringstream next;
            next << "anon:" << std::hex << SdfLayer::LayersMade() + 1 << ":later";
            const std::string later = next.str();
            const UsdPrim prim = stage->DefinePrim(SdfPath("/P"));
            for (size_t i = 0; i < children; ++i)
                stage->DefinePrim(SdfPath("/P/C" + std::to_string(i)));
            const UsdPrim holder = test.arc == Arc::AReferencedLayersReference ? library->GetDefaultPrim() : prim;
            holder.GetReferences().AddReference(identifier(library), SdfPath("/M"));
            switch (test.arc) {
            case Arc::ReferenceToAPrim:
            case Arc::AReferencedLayersReference:
                holder.GetReferences().AddReference(later, SdfPath("/M"));
                break;
            case Arc::ReferenceToTheDefaultPrim:
                holder.GetReferences().AddReference(later);
                break;
            case Arc::PayloadToAPrim:
                holder.GetPayloads().AddPayload(later, SdfPath("/M"));
                break;
            }
            if (test.arc == Arc::AReferencedLayersReference) {
                // The library references itself only through the stage.
                holder.GetReferences().RemoveReference(SdfReference(identifier(library), SdfPath("/M")));
                prim.GetReferences().AddReference(identifier(library));
            }
            composesAsAFreshStage(stage, "named");
            EXPECT_GE(describe(stage).size(), children + 2);
            const uint64_t before = Detail::compositionWork();
            SdfLayerRefPtr made = SdfLayer::CreateAnonymous("later");
            const size_t seen = describe(stage).size();
            const uint64_t cost = Detail::compositionWork() - before;
            EXPECT_EQ(made->GetIdentifier(), later);
            EXPECT_GE(seen, children + 2);
            composesAsAFreshStage(stage, "made");
            made->CreatePrimSpec(SdfPath("/M/Made"), SdfSpecifierDef);
            composesAsAFreshStage(stage, "given the arc's target");
            made->SetDefaultPrim(TfToken("M"));
            composesAsAFreshStage(stage, "given a default prim");
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/Made")));
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/FromLibrary")));
            return cost;
        };
        const uint64_t few = editCost(8);
        const uint64_t many = editCost(128);
        EXPECT_LE(many - std::min(many, few), 8u) << few << " units with 8 children, " << many << " with 128";
    }
}

TEST(UsdArcDependenciesTest, ADefaultPrimChangedResolvesTheArcsNamingItWhereTheyAre)
{
    // A prim holds an arc to a library prim whose many children each
    // reference a leaf, and an arc to the default prim of another layer
    // (on its own record or on a referenced layer's). When that default
    // prim is set to another prim, cleared, or set where none was, only
    // the arcs naming it resolve again: the library arc keeps the ranges
    // it reaches, so the edit costs the same whatever the library holds.
    // The stage composes as a fresh stage after the edit and after the
    // default prim is set back.
    QuietWarnings quiet;
    enum class Edit
    {
        SetToAnother,
        Cleared,
        SetWhereNoneWas
    };
    const struct
    {
        const char* name;
        Edit edit;
        bool payload;
        // On the library's record, the arc's site is the library range's
        // own, whose sites (one per child) the cycle test walks again when
        // an arc there comes or goes, as for any arc edit there: the edit
        // is compared with a fresh stage, its cost not bounded.
        bool referencedLayer;
    } cases[] = {{"a reference's default prim set to another", Edit::SetToAnother, false, false},
                 {"a payload's default prim set to another", Edit::SetToAnother, true, false},
                 {"a referenced layer's arc's default prim set to another", Edit::SetToAnother, false, true},
                 {"a reference's default prim cleared", Edit::Cleared, false, false},
                 {"a reference's default prim set where none was", Edit::SetWhereNoneWas, false, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto editCost = [&](size_t children) -> uint64_t {
            const UsdStageRefPtr stage = UsdStage::CreateInMemory("default-root");
            const UsdStageRefPtr library = UsdStage::CreateInMemory("default-library");
            const UsdStageRefPtr leaf = UsdStage::CreateInMemory("default-leaf");
            const UsdStageRefPtr named = UsdStage::CreateInMemory("default-named");
            leaf->DefinePrim(SdfPath("/T/X"));
            library->DefinePrim(SdfPath("/Hub"));
            for (size_t i = 0; i < children; ++i) {
                library->DefinePrim(SdfPath("/Hub/C" + std::to_string(i)))
                    .GetReferences()
                    .AddReference(identifier(leaf), SdfPath("/T"));
            }
            named->DefinePrim(SdfPath("/A/FromA"));
            named->DefinePrim(SdfPath("/B/FromB"));
            if (test.edit != Edit::SetWhereNoneWas)
                named->SetDefaultPrim(named->GetPrimAtPath(SdfPath("/A")));
            const UsdPrim prim = stage->DefinePrim(SdfPath("/P"));
            prim.GetReferences().AddReference(identifier(library), SdfPath("/Hub"));
            const UsdPrim holder = test.referencedLayer ? library->GetPrimAtPath(SdfPath("/Hub")) : prim;
            if (test.payload)
                holder.GetPayloads().AddPayload(identifier(named));
            else
                holder.GetReferences().AddReference(identifier(named));
            // The stage composes /P alone (what lies below it is composed
            // when read, after the edit); a fresh stage shows the shape.
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P")));
            EXPECT_EQ(UsdStage::Open(stage->GetRootLayer())->GetPrimAtPath(SdfPath("/P")).GetAllChildrenNames().size(),
                      children + (test.edit == Edit::SetWhereNoneWas ? 0 : 1));
            const uint64_t before = Detail::compositionWork();
            switch (test.edit) {
            case Edit::SetToAnother:
            case Edit::SetWhereNoneWas:
                named->SetDefaultPrim(named->GetPrimAtPath(SdfPath("/B")));
                break;
            case Edit::Cleared:
                named->ClearDefaultPrim();
                break;
            }
            const bool held = bool(stage->GetPrimAtPath(SdfPath("/P")));
            const uint64_t cost = Detail::compositionWork() - before;
            EXPECT_TRUE(held);
            composesAsAFreshStage(stage, "after");
            EXPECT_EQ(bool(stage->GetPrimAtPath(SdfPath("/P/FromB"))), test.edit != Edit::Cleared);
            EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/P/FromA")));
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/C0/X")));
            named->SetDefaultPrim(named->GetPrimAtPath(SdfPath("/A")));
            composesAsAFreshStage(stage, "set back");
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/FromA")));
            return cost;
        };
        const uint64_t few = editCost(8);
        const uint64_t many = editCost(80);
        if (!test.referencedLayer) {
            EXPECT_LE(many - std::min(many, few), 8u) << few << " units with 8 children, " << many << " with 80";
        }
    }
}

namespace {

/// An arc of one kind put into or taken out of a list.
struct ArcEditCase
{
    const char* name;
    bool payloads;
    bool remove;
};
const ArcEditCase arcEditCases[] = {{"reference put in", false, false},
                                    {"reference taken out", false, true},
                                    {"payload put in", true, false},
                                    {"payload taken out", true, true}};

} // namespace

TEST(UsdArcDependenciesTest, AnArcEditedInALayerReachedAtManyPlacesReadsItsRecordsListsOnce)
{
    // P prims each reference a library whose default prim holds A arcs of
    // one kind to leaves: an arc put in or taken out of the library's list
    // steps the P ranges' sites, which read the stack's lists at the site
    // once between them, so that the edit costs in proportion to A + P, not
    // A x P. Each edit is compared with a fresh stage.
    constexpr size_t prims = 30;
    for (const ArcEditCase& c : arcEditCases) {
        SCOPED_TRACE(c.name);
        const auto editCost = [&c](size_t arcs) {
            std::vector<UsdStageRefPtr> leaves;
            for (size_t i = 0; i <= arcs; ++i) {
                leaves.push_back(UsdStage::CreateInMemory("many-places-leaf"));
                leaves.back()->SetDefaultPrim(leaves.back()->DefinePrim(SdfPath("/M")));
                leaves.back()->DefinePrim(SdfPath("/M/Leaf" + std::to_string(i)));
            }
            const UsdStageRefPtr library = UsdStage::CreateInMemory("many-places-library");
            const UsdPrim model = library->DefinePrim(SdfPath("/M"));
            library->SetDefaultPrim(model);
            for (size_t i = 0; i < arcs; ++i) {
                if (c.payloads)
                    model.GetPayloads().AddPayload(identifier(leaves[i]));
                else
                    model.GetReferences().AddReference(identifier(leaves[i]));
            }
            const UsdStageRefPtr stage = UsdStage::CreateInMemory("many-places-stage");
            for (size_t i = 0; i < prims; ++i) {
                stage->DefinePrim(SdfPath("/P" + std::to_string(i)))
                    .GetReferences()
                    .AddReference(identifier(library));
            }
            for (size_t i = 0; i < prims; ++i)
                EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P" + std::to_string(i)))) << i;
            const std::string edited = identifier(c.remove ? leaves[arcs / 2] : leaves[arcs]);
            const uint64_t before = Detail::compositionWork();
            if (c.payloads && c.remove)
                model.GetPayloads().RemovePayload(SdfPayload(edited));
            else if (c.payloads)
                model.GetPayloads().AddPayload(edited);
            else if (c.remove)
                model.GetReferences().RemoveReference(SdfReference(edited));
            else
                model.GetReferences().AddReference(edited);
            for (size_t i = 0; i < prims; ++i)
                EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P" + std::to_string(i)))) << i;
            const uint64_t cost = Detail::compositionWork() - before;
            composesAsAFreshStage(stage, "after the edit");
            return cost;
        };
        const uint64_t few = editCost(8);
        const uint64_t many = editCost(80);
        EXPECT_LT(many - std::min(many, few), 8 * (80 - 8) + 4 * prims)
            << few << " units with 8 arcs, " << many << " with 80";
    }
}

TEST(UsdArcDependenciesTest, ASublayerEditOfALayerHeldOverSeveralStacksTakesEachStackInPlace)
{
    // A shared layer is a sublayer of the root layer and of a library: P
    // prims reference the library and P prims reach the root stack through
    // internal references, so that the shared layer is held by 2P + 1
    // ranges over two stacks. A sublayer put into the shared layer (or
    // taken out) edits both stacks where they are: the ranges hold the
    // layers that came or went, the arc sites those author are worked
    // over, and only the prims their records land on compose again. A
    // layer holding records at a root prim of its own costs as much for
    // many prims as for a few; one holding records (or arcs) where every
    // range lands composes as a fresh stage.
    QuietWarnings quiet;
    enum class Added
    {
        RootPrimOfItsOwn,
        RootPrimOfItsOwnTakenOut,
        ChildOfEveryRangesRoot,
        ArcBelowEveryRangesRoot
    };
    const struct
    {
        const char* name;
        Added added;
        bool bounded;
    } cases[] = {{"a root prim of its own, put in", Added::RootPrimOfItsOwn, true},
                 {"a root prim of its own, taken out", Added::RootPrimOfItsOwnTakenOut, true},
                 {"a child where every range lands", Added::ChildOfEveryRangesRoot, false},
                 {"a reference below where every range lands", Added::ArcBelowEveryRangesRoot, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto editCost = [&](size_t prims) -> uint64_t {
            const SdfLayerRefPtr shared = SdfLayer::CreateAnonymous("held-shared");
            shared->CreatePrimSpec(SdfPath("/M/Kid"), SdfSpecifierDef);
            shared->SetDefaultPrim(TfToken("M"));
            const SdfLayerRefPtr library = SdfLayer::CreateAnonymous("held-library");
            library->CreatePrimSpec(SdfPath("/M"), SdfSpecifierDef);
            library->SetDefaultPrim(TfToken("M"));
            library->InsertSubLayerPath(shared->GetIdentifier());
            const SdfLayerRefPtr leaf = SdfLayer::CreateAnonymous("held-leaf");
            leaf->CreatePrimSpec(SdfPath("/L/Leaf"), SdfSpecifierDef);
            leaf->SetDefaultPrim(TfToken("L"));
            const SdfLayerRefPtr added = SdfLayer::CreateAnonymous("held-added");
            switch (test.added) {
            case Added::RootPrimOfItsOwn:
            case Added::RootPrimOfItsOwnTakenOut:
                added->CreatePrimSpec(SdfPath("/Other/Inside"), SdfSpecifierDef);
                break;
            case Added::ChildOfEveryRangesRoot:
                added->CreatePrimSpec(SdfPath("/M/Extra"), SdfSpecifierDef);
                break;
            case Added::ArcBelowEveryRangesRoot:
                added->CreatePrimSpec(SdfPath("/M/Kid"), SdfSpecifierOver);
                break;
            }
            const UsdStageRefPtr stage = UsdStage::CreateInMemory("held-root");
            stage->GetRootLayer()->InsertSubLayerPath(shared->GetIdentifier());
            for (size_t i = 0; i < prims; ++i) {
                stage->DefinePrim(SdfPath("/P" + std::to_string(i))).GetReferences().AddReference(library->GetIdentifier());
                stage->DefinePrim(SdfPath("/Q" + std::to_string(i))).GetReferences().AddInternalReference(SdfPath("/M"));
            }
            if (test.added == Added::ArcBelowEveryRangesRoot) {
                const UsdStageRefPtr authoring = UsdStage::Open(added);
                authoring->GetPrimAtPath(SdfPath("/M/Kid")).GetReferences().AddReference(leaf->GetIdentifier());
            }
            if (test.added == Added::RootPrimOfItsOwnTakenOut)
                shared->InsertSubLayerPath(added->GetIdentifier());
            composesAsAFreshStage(stage, "before the edit");
            const uint64_t before = Detail::compositionWork();
            if (test.added == Added::RootPrimOfItsOwnTakenOut)
                shared->RemoveSubLayerPath(0);
            else
                shared->InsertSubLayerPath(added->GetIdentifier());
            EXPECT_EQ(bool(stage->GetPrimAtPath(SdfPath("/Other/Inside"))), test.added == Added::RootPrimOfItsOwn);
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P0/Kid")));
            const uint64_t cost = Detail::compositionWork() - before;
            composesAsAFreshStage(stage, "after the edit");
            // And back.
            if (test.added == Added::RootPrimOfItsOwnTakenOut)
                shared->InsertSubLayerPath(added->GetIdentifier());
            else
                shared->RemoveSubLayerPath(0);
            composesAsAFreshStage(stage, "after the edit taken back");
            return cost;
        };
        const uint64_t few = editCost(8);
        const uint64_t many = editCost(80);
        if (test.bounded)
            EXPECT_LT(many - std::min(many, few), 8u) << few << " with 8 prims, " << many << " with 80";
    }
}

TEST(UsdArcDependenciesTest, ASublayerListedAgainWhereTheStackMeetsItFirstMovesThereInPlace)
{
    // A layer the stack holds further down is listed again where the stack
    // meets it first: it moves there with its own sublayer, the layers
    // between change strength and none comes or goes, and the listing that
    // held it is left out. The root stack is held by P ranges of internal
    // references and a library's stack by P references, so that building
    // the stack again costs in P. A moved layer holding records at root
    // prims of its own costs as much for many prims as for a few; one whose
    // opinion of the type where every range lands passes the other layer's
    // composes as a fresh stage. Every step is compared with a fresh stage,
    // and so is the listing taken out again (the left-out one takes the
    // layer back).
    QuietWarnings quiet;
    enum class Lister
    {
        AnotherSublayer,
        TheSameList,
        ALibrarySublayer
    };
    const struct
    {
        const char* name;
        Lister lister;
        bool whereRangesLand;
    } cases[] = {{"listed by a stronger sublayer of the root", Lister::AnotherSublayer, false},
                 {"listed again at the front of the same list", Lister::TheSameList, false},
                 {"listed by a stronger sublayer of a library", Lister::ALibrarySublayer, false},
                 {"a type where every range lands, root", Lister::AnotherSublayer, true},
                 {"a type where every range lands, same list", Lister::TheSameList, true},
                 {"a type where every range lands, library", Lister::ALibrarySublayer, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const TfToken middleType(test.whereRangesLand ? "Middle" : "");
        const TfToken movedType(test.whereRangesLand ? "Moved" : "");
        const SdfPath top(test.whereRangesLand ? "/M" : "/Moved");
        const auto editCost = [&](size_t prims) -> uint64_t {
            const SdfLayerRefPtr first = SdfLayer::CreateAnonymous("move-first");
            first->CreatePrimSpec(SdfPath("/First"), SdfSpecifierDef);
            const SdfLayerRefPtr middle = SdfLayer::CreateAnonymous("move-middle");
            middle->CreatePrimSpec(SdfPath("/M"), SdfSpecifierDef, middleType);
            middle->CreatePrimSpec(SdfPath("/Moved"), SdfSpecifierDef, TfToken("Middle"));
            const SdfLayerRefPtr moved = SdfLayer::CreateAnonymous("move-moved");
            moved->CreatePrimSpec(top, SdfSpecifierOver, TfToken("Moved"));
            moved->CreatePrimSpec(top.AppendChild(TfToken("FromMoved")), SdfSpecifierDef);
            const SdfLayerRefPtr below = SdfLayer::CreateAnonymous("move-below");
            below->CreatePrimSpec(top.AppendChild(TfToken("FromBelow")), SdfSpecifierDef);
            moved->InsertSubLayerPath(below->GetIdentifier());
            const SdfLayerRefPtr library = SdfLayer::CreateAnonymous("move-library");
            library->CreatePrimSpec(SdfPath("/M"), SdfSpecifierDef);
            library->SetDefaultPrim(TfToken("M"));
            const UsdStageRefPtr stage = UsdStage::CreateInMemory("move-root");
            const SdfLayerHandle root = stage->GetRootLayer();
            const SdfLayerHandle holder = test.lister == Lister::ALibrarySublayer ? library : root;
            holder->InsertSubLayerPath(middle->GetIdentifier(), -1);
            holder->InsertSubLayerPath(moved->GetIdentifier(), -1);
            if (test.lister != Lister::TheSameList)
                holder->InsertSubLayerPath(first->GetIdentifier(), 0);
            for (size_t i = 0; i < prims; ++i) {
                stage->DefinePrim(SdfPath("/P" + std::to_string(i))).GetReferences().AddReference(library->GetIdentifier());
                stage->DefinePrim(SdfPath("/Q" + std::to_string(i))).GetReferences().AddInternalReference(SdfPath("/M"));
            }
            // Where the records land: the prim itself in the root stack, a
            // referencing prim's in the library's.
            const SdfPath landed =
                test.lister == Lister::ALibrarySublayer && test.whereRangesLand ? SdfPath("/P0") : top;
            const TfToken passed = test.whereRangesLand ? middleType : TfToken("Middle");
            if (test.lister != Lister::ALibrarySublayer || test.whereRangesLand) {
                EXPECT_EQ(stage->GetPrimAtPath(landed).GetTypeName(), passed);
            }
            composesAsAFreshStage(stage, "before the move");
            const SdfLayerHandle lister = test.lister == Lister::TheSameList ? holder : first;
            const uint64_t before = Detail::compositionWork();
            lister->InsertSubLayerPath(moved->GetIdentifier(), 0);
            if (test.lister != Lister::ALibrarySublayer || test.whereRangesLand) {
                EXPECT_EQ(stage->GetPrimAtPath(landed).GetTypeName(), TfToken("Moved"));
                EXPECT_TRUE(stage->GetPrimAtPath(landed.AppendChild(TfToken("FromBelow"))));
            }
            const uint64_t cost = Detail::compositionWork() - before;
            composesAsAFreshStage(stage, "after the move");
            lister->RemoveSubLayerPath(0);
            composesAsAFreshStage(stage, "after the listing is taken out again");
            return cost;
        };
        const uint64_t few = editCost(8);
        const uint64_t many = editCost(80);
        if (!test.whereRangesLand) {
            EXPECT_LT(many - std::min(many, few), 8u) << few << " with 8 prims, " << many << " with 80";
        }
    }
}

TEST(UsdArcDependenciesTest, AnArcEditThatComposesNothingAtManyPlacesLooksAtTheListsOnce)
{
    // P prims each reference a library whose default prim's record sets
    // its arcs whole over a sublayer's record of it: an arc put into or
    // taken out of the sublayer's list composes nothing, and the P ranges
    // of the library's stack, having the stack's lists worked out once
    // between them, take nothing, so that the edit costs the same at 20
    // and at 200 prims. Each edit is compared with a fresh stage.
    for (const ArcEditCase& c : arcEditCases) {
        SCOPED_TRACE(c.name);
        const auto editCost = [&c](size_t prims) {
            const auto leaf = [](const std::string& name) {
                const UsdStageRefPtr made = UsdStage::CreateInMemory("composes-nothing-" + name);
                made->SetDefaultPrim(made->DefinePrim(SdfPath("/M")));
                made->DefinePrim(SdfPath("/M/" + name));
                return made;
            };
            const UsdStageRefPtr kept = leaf("Kept");
            const UsdStageRefPtr hidden = leaf("Hidden");
            const UsdStageRefPtr weaker = UsdStage::CreateInMemory("composes-nothing-sublayer");
            const UsdPrim listing = weaker->OverridePrim(SdfPath("/M"));
            const UsdStageRefPtr library = UsdStage::CreateInMemory("composes-nothing-library");
            library->GetRootLayer()->GetSubLayerPaths().push_back(identifier(weaker));
            const UsdPrim model = library->DefinePrim(SdfPath("/M"));
            library->SetDefaultPrim(model);
            const auto edit = [&](bool remove) {
                if (c.payloads && remove)
                    listing.GetPayloads().RemovePayload(SdfPayload(identifier(hidden)));
                else if (c.payloads)
                    listing.GetPayloads().AddPayload(identifier(hidden));
                else if (remove)
                    listing.GetReferences().RemoveReference(SdfReference(identifier(hidden)));
                else
                    listing.GetReferences().AddReference(identifier(hidden));
            };
            if (c.payloads)
                model.GetPayloads().SetPayloads({SdfPayload(identifier(kept))});
            else
                model.GetReferences().SetReferences({SdfReference(identifier(kept))});
            const UsdStageRefPtr stage = UsdStage::CreateInMemory("composes-nothing-stage");
            for (size_t i = 0; i < prims; ++i) {
                stage->DefinePrim(SdfPath("/P" + std::to_string(i)))
                    .GetReferences()
                    .AddReference(identifier(library));
            }
            if (c.remove)
                edit(false);
            for (size_t i = 0; i < prims; ++i)
                EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P" + std::to_string(i) + "/Kept"))) << i;
            const uint64_t before = Detail::compositionWork();
            edit(c.remove);
            for (size_t i = 0; i < prims; ++i)
                EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P" + std::to_string(i) + "/Kept"))) << i;
            const uint64_t cost = Detail::compositionWork() - before;
            for (size_t i = 0; i < prims; ++i)
                EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/P" + std::to_string(i) + "/Hidden"))) << i;
            composesAsAFreshStage(stage, "after the edit");
            // A place reached since, the sublayer's list edited back, and
            // the library's own list edited: what composes is what a fresh
            // stage composes, whichever range takes the lists first.
            const UsdStageRefPtr added = leaf("Added");
            stage->DefinePrim(SdfPath("/Q")).GetReferences().AddReference(identifier(library));
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Q/Kept")));
            edit(!c.remove);
            composesAsAFreshStage(stage, "after the edit back");
            if (c.payloads)
                model.GetPayloads().AddPayload(identifier(added));
            else
                model.GetReferences().AddReference(identifier(added));
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P0/Added")));
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Q/Added")));
            composesAsAFreshStage(stage, "after the library's list was edited");
            return cost;
        };
        const uint64_t few = editCost(20);
        const uint64_t many = editCost(200);
        EXPECT_LE(many, few + 16) << few << " units with 20 prims, " << many << " with 200";
    }
}

TEST(UsdArcDependenciesTest, ASecondChainIntoARangeOfManyArcsCostsAsTheDepthOfTheChainsGrows)
{
    // A prim reaches a model through a chain of D libraries; the model's
    // default prim references one library and comes to reference a second,
    // both of which reference a kit of parts, each part referencing a leaf.
    // The second chain brings one site into the kit's range; the ranges its
    // parts reach, each reached by one chain, share the kit's sites again
    // rather than copying the D sites above them each, so that the edit
    // costs as the depth grows, not as its square.
    // Each stage is compared with a fresh one after the edit and after the
    // arc is taken out again.
    QuietWarnings quiet;
    const auto editCost = [](size_t libraries, size_t parts) {
        const auto library = [](const std::string& name) {
            const UsdStageRefPtr made = UsdStage::CreateInMemory("second-chain-" + name);
            made->SetDefaultPrim(made->DefinePrim(SdfPath("/M")));
            return made;
        };
        const UsdStageRefPtr leaf = library("leaf");
        leaf->DefinePrim(SdfPath("/M/Shape"));
        const UsdStageRefPtr kit = library("kit");
        for (size_t i = 0; i < parts; ++i)
            kit->DefinePrim(SdfPath("/M/Part" + std::to_string(i))).GetReferences().AddReference(identifier(leaf));
        const UsdStageRefPtr first = library("first");
        first->GetDefaultPrim().GetReferences().AddReference(identifier(kit));
        const UsdStageRefPtr second = library("second");
        second->GetDefaultPrim().GetReferences().AddReference(identifier(kit));
        const UsdStageRefPtr model = library("model");
        model->GetDefaultPrim().GetReferences().AddReference(identifier(first));
        std::vector<UsdStageRefPtr> chain;
        for (size_t i = 0; i < libraries; ++i) {
            chain.push_back(library("chain" + std::to_string(i)));
            if (i > 0)
                chain[i - 1]->GetDefaultPrim().GetReferences().AddReference(identifier(chain[i]));
        }
        chain.back()->GetDefaultPrim().GetReferences().AddReference(identifier(model));
        const UsdStageRefPtr stage = UsdStage::CreateInMemory("second-chain-stage");
        stage->DefinePrim(SdfPath("/P")).GetReferences().AddReference(identifier(chain.front()));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/Part0/Shape")));
        const uint64_t before = Detail::compositionWork();
        model->GetDefaultPrim().GetReferences().AddReference(identifier(second));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/Part" + std::to_string(parts - 1) + "/Shape")));
        const uint64_t cost = Detail::compositionWork() - before;
        composesAsAFreshStage(stage, "after the second chain came");
        // A part's leaf edited, and the second chain taken out again.
        leaf->DefinePrim(SdfPath("/M/Detail"));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/Part3/Detail")));
        composesAsAFreshStage(stage, "after the leaf was edited");
        model->GetDefaultPrim().GetReferences().RemoveReference(SdfReference(identifier(second)));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/Part0/Shape")));
        composesAsAFreshStage(stage, "after the second chain went");
        return cost;
    };
    // Ten times the depth costs at most twelve times as much (a copy per
    // range below costs the depth at each of them: 21 times as much).
    const uint64_t shallow = editCost(4, 20);
    const uint64_t deep = editCost(40, 20);
    EXPECT_LE(deep, 12 * shallow) << shallow << " units below 4 libraries, " << deep << " below 40";
}
