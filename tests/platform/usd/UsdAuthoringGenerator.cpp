/*
 * Drives a small world of in-memory USD stages through random authoring calls and checks, after
 * each call, that the stages it may have reached still compose as fresh stages opened from the
 * same root layers do. A weighted table of operations draws its arguments from the seeded world
 * and notes in a step what was edited and which class of cost it claims. The run loop takes
 * snapshots, runs the call, reads the live stages, and only then opens fresh stages to compare
 * descriptions and used layers. From the difference between the fresh descriptions before and
 * after the step it derives how much composition work was allowed and which prims could be
 * composed whole. The fresh results are kept by root layer identifier and become the "before" side
 * of the next step, so they must be replaced only once a stage has passed its checks.
 */
#include "tests/platform/usd/UsdAuthoringGenerator.h"

#include "platform/usd/GfCamera.h"
#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfPrimSpec.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/SdfSubLayerProxy.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfDiagnostic.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdCompositionWork.h"
#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomPrimvar.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomScope.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxLightFilter.h"
#include "platform/usd/UsdLuxSphereLight.h"
#include "platform/usd/UsdPrimArcSteps.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdPrimCache.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdRelationship.h"
#include "platform/usd/UsdRenderSettings.h"
#include "platform/usd/UsdShadeConnectableAPI.h"
#include "platform/usd/UsdShadeInput.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdShadeNodeGraph.h"
#include "platform/usd/UsdShadeOutput.h"
#include "platform/usd/UsdShadeShader.h"
#include "platform/usd/UsdShadeTokens.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/UsdVariantSets.h"
#include "platform/usd/VtArray.h"
#include "tests/platform/usd/UsdStageDescription.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <type_traits>
#include <unordered_map>
#include <utility>

using namespace Ptv::Usd;

namespace UsdTest {

namespace {

/// What a step may cost: what it changed, read as the fresh stages tell it.
enum class Cost
{
    /// Values, metadata that composition does not read: nothing composes.
    Values,
    /// An arc list edited step by step: the prims holding the record take
    /// the arcs in place (what their nodes gained and lost), the others
    /// what changed in them.
    Arcs,
    /// An arc list set or cleared whole: as `Arcs`, and the lists' length.
    ArcLists,
    /// Records, states and prim metadata that composition reads: the
    /// prims that changed, with what lies below them.
    Prims,
    /// Sublayer lists, layer metadata that composition reads: a whole
    /// build of the stages that use the layer (where no stepped road takes
    /// the edit, one is what a fresh stage costs).
    Stacks,
};

/// One step: what it did, what it may cost, and what it edited.
struct Step
{
    // Starts out empty and stays so in the shown operations: the text used in failure messages is
    // a string of the same name that the run loop builds from the seed, the step number and the
    // operation.
    std::string what;
    Cost cost = Cost::Values;
    /// The layer edited and, for arcs, the record whose lists changed.
    const SdfLayer* layer = nullptr;
    // An operation may leave this empty. The run loop then takes the last prim path the world
    // drew, so an operation that draws several paths, or uses a fixed one such as /Hub, sets it
    // itself when the edited path matters to the bound.
    SdfPath path;
    /// The length of the lists set whole, before and after.
    uint64_t listSize = 0;
    /// A layer or stage was made or let go: every stage is compared.
    bool everyStage = false;
};

// The constructor defines only /M, /M/A, /M/B, /M/A/C and /N on every stage, so a draw can also
// name a place that holds no prim yet. The draws take a remainder by this list's length, so adding
// or removing an entry changes what every existing seed does.
const std::vector<std::string> primPaths{"/M", "/M/A", "/M/B", "/M/A/C", "/N", "/N/D", "/Hub", "/Hub/H", "/Lib"};
const std::vector<std::string> propertyNames{"v", "w", "rel", "inputs:in", "outputs:out"};

/// The stages, the layers besides their root layers, and the draws.
class World
{
public:
    // Both engines start from the same seed but advance separately, so a draw taken from
    // `laterDraws` does not shift the sequence that `random` gives to the rest of the run.
    explicit World(unsigned seed)
        : random(seed)
        , laterDraws(seed)
    {
        // The number of stages here and of layers below is repeated as plain numbers in `asset`
        // and `layer`, which map a drawn number to an index; the counts must be changed together.
        // The attribute `v` holds the stage's own index, so stage 3 authors 3.0 and a composed
        // value tells which stage it came from.
        for (int s = 0; s < 5; ++s) {
            UsdStageRefPtr made = UsdStage::CreateInMemory("authoring" + std::to_string(s));
            for (const char* path : {"/M", "/M/A", "/M/B", "/M/A/C", "/N"})
                made->DefinePrim(SdfPath(path)).CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(float(s));
            // A default prim is what an arc without a prim path resolves to. `target` draws such
            // arcs on purpose, and without a default they would lead nowhere in any stage until an
            // operation set one.
            made->SetDefaultPrim(made->GetPrimAtPath(SdfPath("/M")));
            stages.push_back(std::move(made));
        }
        // One list per stage, matched by index. `load` appends to the list at `edited`, so this
        // must have its full size before the first step.
        loads.resize(stages.size());
        // A library every stage may reach, and layers to list and reach.
        stages[4]->DefinePrim(SdfPath("/Lib/Shared"));
        for (int l = 0; l < 3; ++l) {
            // Each layer gets a child of its own, /M/L0 to /M/L2, beside a shared /M. A stage that
            // lists or references one of them therefore shows a prim that the others do not bring.
            SdfLayerRefPtr made = SdfLayer::CreateAnonymous("authoring-layer" + std::to_string(l));
            made->CreatePrimSpec(SdfPath("/M"), SdfSpecifierDef);
            made->CreatePrimSpec(SdfPath("/M/L" + std::to_string(l)), SdfSpecifierDef, TfToken("Xform"));
            made->SetDefaultPrim(TfToken("M"));
            layers.push_back(std::move(made));
        }
    }

    // Takes one number from the engine and reduces it by remainder, so the result runs from 0 to
    // count - 1. The count must not be zero, which is why callers test for an empty list first or
    // pass the size plus one. Since every call advances the engine, adding or dropping a draw
    // anywhere changes all later choices of a seed.
    size_t pick(size_t count) { return size_t(random() % count); }
    // For 30 the remainders 0 to 29 count as true. A number is drawn even when the percentage
    // settles the answer.
    bool chance(int percent) { return int(random() % 100) < percent; }

    // Refers to the stage the run loop chose before the step; the choice does not change while an
    // operation runs, so repeated calls in one operation reach the same stage.
    UsdStageRefPtr& stage() { return stages[edited]; }
    // Each draw overwrites `lastPath`, which the run loop uses as the edited path when the
    // operation names none. After two draws only the second is remembered, and a child appended to
    // the result is not: the remembered path is then the parent.
    SdfPath path()
    {
        lastPath = SdfPath(primPaths[pick(primPaths.size())]);
        return lastPath;
    }
    // The path may hold no prim on the edited stage, so the result can be invalid. Callers test it
    // and then simply do nothing, which makes the step a harmless empty one that is still checked
    // like the others.
    UsdPrim prim() { return stage()->GetPrimAtPath(path()); }
    /// A prim of the stage, defined when the path holds none.
    UsdPrim definedPrim(const TfToken& type = TfToken())
    {
        const SdfPath at = path();
        if (UsdPrim found = stage()->GetPrimAtPath(at))
            return found;
        // Set only when a prim is really defined here. The run loop raises the step's cost to
        // `Prims` on seeing it, so operations that otherwise claim the cheap `Values` cost can
        // call this method without setting a cost themselves.
        defined = true;
        return stage()->DefinePrim(at, type);
    }
    /// The prim at the path, with over records authored for it when the
    /// root layer has none.
    UsdPrim overriddenPrim(const SdfPath& at) { return stage()->OverridePrim(at); }
    /// The identifier of a stage's root layer, a layer, one of a layer made
    /// by an operation, of no layer or of the layer made next but one (told
    /// apart by draws of their own, so that the other draws of a seed stay
    /// as they were); empty for this layer stack.
    std::string asset()
    {
        // Numbers 0 to 4 pick a stage's root layer, 5 to 7 one of the three layers, 8 a layer made
        // by an operation, and 9 an identifier that opens nothing now. 10 and 11 fall through to
        // the empty identifier, as does 8 while no layer has been made, so internal arcs are
        // somewhat more frequent early in a run.
        const size_t choice = pick(12);
        if (choice < 5)
            return stages[choice]->GetRootLayer()->GetIdentifier();
        if (choice < 8)
            return layers[choice - 5]->GetIdentifier();
        if (choice == 8 && !made.empty())
            return made[pick(made.size())]->GetIdentifier();
        if (choice == 9)
            return laterDraws() % 2 ? madeLater() : "anon:0:missing";
        return std::string();
    }
    /// A prim an arc aims at: a pool path, one that no stage defines, or
    /// none (the default prim).
    SdfPath target(bool internal)
    {
        // With nine pool paths the draw runs from 0 to 10: 0 to 8 are pool paths, 9 asks for the
        // default prim and 10 for a missing one. An internal arc gets /M/B in place of the default
        // prim, so it always names its target.
        const size_t choice = pick(primPaths.size() + 2);
        if (choice == primPaths.size())
            return internal ? SdfPath("/M/B") : SdfPath();
        if (choice == primPaths.size() + 1)
            return SdfPath("/M/Missing");
        return SdfPath(primPaths[choice]);
    }
    SdfLayerOffset offset()
    {
        // Zero is listed twice, so two draws in five give no shift. With a scale of 1 in 80
        // percent of cases, about 32 percent of the offsets (0.4 times 0.8) change nothing at all.
        static const double offsets[] = {0.0, 0.0, 1.0, -2.5, 10.0};
        return SdfLayerOffset(offsets[pick(5)], chance(20) ? 2.0 : 1.0);
    }
    VtDictionary customData()
    {
        // The dictionary is empty in 85 percent of draws. When it is filled, the tag takes one of
        // three values, so two references that are equal in all else can still differ by their
        // custom data.
        VtDictionary data;
        if (chance(15))
            data["tag"] = VtValue(int(pick(3)));
        return data;
    }
    UsdListPosition position() { return UsdListPosition(pick(4)); }
    SdfReference reference()
    {
        // The asset is drawn in a statement of its own because the target depends on it: an empty
        // asset means an internal arc. Drawing both inside one argument list would leave their
        // order to the compiler.
        const std::string at = asset();
        return SdfReference(at, target(at.empty()), offset(), customData());
    }
    SdfPayload payload()
    {
        const std::string at = asset();
        return SdfPayload(at, target(at.empty()), offset());
    }
    /// The arcs of a kind the edited stage's root layer authors at a path.
    template <class Arc>
    std::vector<Arc> authored(const SdfPath& at)
    {
        // Reads the records of the edited stage's root layer only, not what the stage composes. A
        // result therefore names arcs that a call on this stage can find and remove in that layer;
        // a missing record gives an empty list.
        const Detail::PrimSpecData* data = stage()->GetRootLayer()->GetPrimData(at);
        if (!data)
            return {};
        // The choice is made when the template is compiled, and any type other than `SdfPayload`
        // is read from the references. A third kind of arc would need a branch of its own.
        if constexpr (std::is_same_v<Arc, SdfPayload>)
            return data->payloads.GetAppliedItems();
        else
            return data->references.GetAppliedItems();
    }
    /// A layer to edit at the record level: a stage's root layer, or one of
    /// the others.
    SdfLayer& layer()
    {
        // Numbers 0 to 4 pick a root layer, 5 to 7 one of the three layers, and 8 a layer made by
        // an operation, or the first of the three while there is none.
        const size_t choice = pick(9);
        if (choice < 5)
            lastLayer = stages[choice]->GetRootLayer().get();
        else if (choice < 8)
            lastLayer = layers[choice - 5].get();
        else
            lastLayer = made.empty() ? layers[0].get() : made[pick(made.size())].get();
        // The drawn layer stays in `lastLayer`. The run loop puts it in the step when the
        // operation left the edited stage's root layer there, so most record-level operations need
        // not name their layer. If two layers are drawn, the last one counts.
        return *lastLayer;
    }
    /// An identifier to list as a sublayer: a layer of the world, one that
    /// opens no layer, or that of the layer made next but one.
    std::string sublayer()
    {
        // Numbers 0 to 3 list a stage's root layer, 4 to 6 one of the three layers, 7 and 8 an
        // identifier with no layer behind it now, and 9 the newest made layer. Nothing keeps the
        // result from being the very layer whose list is edited, so the code that walks sublayers
        // must cope with cycles.
        const size_t choice = pick(10);
        if (choice < 4)
            return stages[pick(stages.size())]->GetRootLayer()->GetIdentifier();
        if (choice < 7)
            return layers[pick(layers.size())]->GetIdentifier();
        if (choice == 7)
            return "anon:0:missing";
        if (choice == 8)
            return madeLater();
        return made.empty() ? layers[0]->GetIdentifier() : made.back()->GetIdentifier();
    }
    /// The identifier the layer made next but one takes when an operation
    /// makes it (the count in hexadecimal digits, as layers are named).
    static std::string madeLater()
    {
        // With 30 layers made so far this writes the number 32 in hexadecimal, giving
        // "anon:20:authoring-made". The tag at the end must match the one `makeLayer` passes, or
        // the name would never come to life. It lets an arc or sublayer be authored before its
        // layer exists and so tests that stages take the layer in once it appears.
        std::ostringstream identifier;
        identifier << "anon:" << std::hex << SdfLayer::LayersMade() + 2 << ":authoring-made";
        return identifier.str();
    }
    TfToken property() { return TfToken(propertyNames[pick(propertyNames.size())]); }
    // Gives an invalid attribute when the prim is missing, and can do so when the prim lacks the
    // drawn name. Both cases are left to the caller's test, which skips the edit.
    UsdAttribute attribute()
    {
        const UsdPrim at = prim();
        return at ? at.GetAttribute(TfToken(pick(2) ? "v" : "w")) : UsdAttribute();
    }
    // Half the draws are the default time and the rest 0, 1 or 2. So few times make it likely that
    // a later write hits a sample that is already there.
    UsdTimeCode time() { return chance(50) ? UsdTimeCode::Default() : UsdTimeCode(double(pick(3))); }
    VtValue value() { return VtValue(float(pick(7))); }
    SdfPath propertyPath() { return path().AppendProperty(property()); }
    TfToken typeName()
    {
        static const char* const types[] = {"", "Xform", "Scope", "Mesh", "Material", "Shader"};
        return TfToken(types[pick(6)]);
    }
    UsdShadeMaterial material()
    {
        // The prim is wrapped whatever its type is, and may be missing. A binding can thus aim at
        // a place that is no material.
        return UsdShadeMaterial(stage()->GetPrimAtPath(SdfPath(pick(2) ? "/N" : "/M/B")));
    }

    // The first five indices of `heldStages` in the run loop are these stages in this order, and
    // the list does not grow after construction. A stage's number in messages and in `loads` is
    // its index here.
    std::vector<UsdStageRefPtr> stages;
    /// The loads (true) and unloads of each stage, in order.
    std::vector<std::vector<std::pair<bool, SdfPath>>> loads;
    // Filled once by the constructor and never let go, unlike `made`. `layer` and `sublayer` fall
    // back on the first one when no made layer exists.
    std::vector<SdfLayerRefPtr> layers;
    /// Layers and stages operations made (the oldest let go of as more
    /// come).
    std::vector<SdfLayerRefPtr> made;
    /// The stages operations made, with the loads they were made with.
    std::vector<std::pair<UsdStageRefPtr, UsdStage::InitialLoadSet>> madeStages;
    std::mt19937 random;
    std::mt19937 laterDraws;
    // Index of the stage that calls on a stage edit. The run loop draws it anew before each step,
    // always among `stages`, so stages made by operations are compared but are not edited through
    // their own calls.
    size_t edited = 0;
    /// The last prim path drawn, and the last layer drawn to edit.
    SdfPath lastPath;
    // Null unless the current step drew a layer, because the run loop clears it before each call.
    // A value left over from an earlier step would charge the edit to the wrong layer.
    SdfLayer* lastLayer = nullptr;
    /// Whether the step defined a prim where the stage had none (which
    /// authors a specifier and a type on records that may be there).
    bool defined = false;
};

using Run = void (*)(World&, Step&);

// The function is a plain pointer, so the lambdas in the table can capture nothing. All state has
// to pass through the world and the step.
struct Operation
{
    const char* name;
    // A share, not a percentage: the run loop adds up all weights and draws below the sum. An
    // entry of weight 12 comes up twelve times as often as one of weight 1, and adding an entry
    // shifts what later draws select.
    int weight;
    Run run;
};

// Loads or unloads at a path and describes the step as the stage's own: no layer is named, so only
// the edited stage is charged and the bound later knows the edit for a load.
void load(World& w, Step& step, bool loading, const SdfPath& at)
{
    // The call is logged whether or not a prim exists at the path. A fresh stage starts from its
    // default load state, so the run loop replays this log on it in the same order; a load
    // followed by an unload of one path ends differently from the reverse.
    w.loads[w.edited].emplace_back(loading, at);
    step.cost = Cost::Prims;
    // The load state is the stage's alone.
    step.layer = nullptr;
    // Set here rather than left to `lastPath`, because a load of the whole stage passes the
    // absolute root path, which is never drawn from the pool.
    step.path = at;
    if (loading)
        w.stage()->Load(at);
    else
        w.stage()->Unload(at);
}

/// An arc added to a prim of the edited stage (the hub, often), at a
/// position, removed, set or cleared, as the arc list calls of `Arcs`
/// (`UsdReferences` or `UsdPayloads`) do.
template <class Arc>
void arcStep(World& w, Step& step, const SdfPath& at, Cost cost)
{
    // Only fills in the step; the edit itself is the caller's. The path must be set here since a
    // step on /Hub draws no path and leaves `lastPath` empty.
    step.cost = cost;
    step.layer = w.stage()->GetRootLayer().get();
    step.path = at;
    // The length read here is the one before the edit, so this has to run before the list is
    // changed. The calls that set a whole list add the new length afterwards; a cleared list has
    // none to add.
    if (cost == Cost::ArcLists)
        step.listSize = w.authored<Arc>(at).size();
}

template <class Arc>
SdfPath arcPath(World& w)
{
    // Counting the pool's own /Hub entry, about 56 percent of the arc steps land there (half, plus
    // one in nine of the other half). This piles arcs on one prim, so that lists grow long enough
    // for their order, duplicates and removals to matter.
    return w.chance(50) ? SdfPath("/Hub") : w.path();
}

// Any stage may already name the new layer, through an identifier from `madeLater`, so every stage
// is compared and none is limited in what it composes whole. The world keeps the newest three: a
// fourth layer drops the oldest reference, which may close that layer while arcs still name it.
void makeLayer(World& w, Step& step)
{
    step.everyStage = true;
    w.made.push_back(SdfLayer::CreateAnonymous("authoring-made"));
    w.made.back()->CreatePrimSpec(SdfPath("/M/Made"), SdfSpecifierDef);
    w.made.back()->SetDefaultPrim(TfToken("M"));
    if (w.made.size() > 3)
        w.made.erase(w.made.begin());
}

/// The schema calls of a prim of a schema's type, defined when the path
/// holds no prim.
template <class Schema>
Schema schemaAt(World& w)
{
    // A prim that is found is wrapped as it stands, whatever its type, so the schema calls also
    // run on prims of another type. Only an empty place gets a prim of the schema's own type.
    const SdfPath at = w.path();
    const UsdPrim found = w.stage()->GetPrimAtPath(at);
    if (found)
        return Schema(found);
    // Defining a prim authors records, which composition reads. The flag makes the run loop raise
    // the cost that the calling operation left at `Values`.
    w.defined = true;
    return Schema::Define(w.stage(), at);
}

template <class Schema>
void define(World& w, Step& step)
{
    // Set even if the path already holds a prim, since defining it again can change the specifier
    // and type that its record holds.
    step.cost = Cost::Prims;
    Schema::Define(w.stage(), w.path());
}

// Built on the first call and then shared. An entry that sets no cost keeps the step's `Values`,
// which claims that composition has nothing to do; if the call adds a record or changes a record's
// specifier or type, the run loop finds that out by itself. An entry whose edit removes records or
// changes state must say so.
const std::vector<Operation>& operations()
{
    static const std::vector<Operation> table{
        // Stages and layers.
        {"UsdStage::CreateInMemory", 1,
         [](World& w, Step& step) {
             step.everyStage = true;
             // The load set is kept beside the stage because the fresh stage used for comparison
             // has to be opened with the same one; otherwise payloads would differ for a reason
             // that has nothing to do with an edit.
             const UsdStage::InitialLoadSet loads = w.chance(50) ? UsdStage::LoadAll : UsdStage::LoadNone;
             UsdStageRefPtr made = UsdStage::CreateInMemory(loads);
             made->SetDefaultPrim(made->DefinePrim(SdfPath("/M")));
             // Puts the new stage's root layer among the made layers, so later steps can edit it,
             // reference it or list it as a sublayer. This is the only way a made stage gets
             // edited after its creation.
             w.made.push_back(SdfLayer::FindOrOpen(made->GetRootLayer()->GetIdentifier()));
             w.madeStages.emplace_back(std::move(made), loads);
             // At most two made stages and three made layers are kept. Dropping the oldest
             // exercises the end of their lives, and it also limits the work, since every held
             // stage is described after each step.
             if (w.madeStages.size() > 2)
                 w.madeStages.erase(w.madeStages.begin());
             if (w.made.size() > 3)
                 w.made.erase(w.made.begin());
         }},
        {"SdfLayer::CreateAnonymous", 1, [](World& w, Step& step) { makeLayer(w, step); }},
        {"UsdStage::DefinePrim", 4,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             // In 30 percent of the draws the prim is a child X0, X1 or X2 of the drawn path. The
             // step then remembers the parent as edited; the child's record is found by comparing
             // the layers' records before and after.
             const SdfPath at = w.chance(70) ? w.path() : w.path().AppendChild(TfToken("X" + std::to_string(w.pick(3))));
             w.stage()->DefinePrim(at, w.typeName());
         }},
        {"UsdStage::OverridePrim", 2,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             w.stage()->OverridePrim(w.path().AppendChild(TfToken("O" + std::to_string(w.pick(2)))));
         }},
        {"UsdStage::CreateClassPrim", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             // With the fixed path no pool path is drawn and the step's path stays empty. The new
             // record is still charged, because `recordsChanged` reports it together with its
             // layer.
             w.stage()->CreateClassPrim(w.chance(50) ? w.path() : SdfPath("/Class"));
         }},
        {"UsdStage::RemovePrim", 3,
         [](World& w, Step& step) {
             // This cost cannot be left to the record comparison, which reports records that came
             // or changed but not those that went.
             step.cost = Cost::Prims;
             w.stage()->RemovePrim(w.path());
         }},
        {"UsdStage::SetDefaultPrim", 1,
         [](World& w, Step& step) {
             // The default prim is layer metadata that arcs without a prim path depend on.
             // Changing it can move the target of such arcs in any stage that uses this layer,
             // hence the cost of a whole stack rather than of one prim.
             step.cost = Cost::Stacks;
             const UsdPrim at = w.stage()->GetPrimAtPath(SdfPath(w.pick(2) ? "/M" : "/N"));
             if (at)
                 w.stage()->SetDefaultPrim(at);
         }},
        {"UsdStage::ClearDefaultPrim", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Stacks;
             w.stage()->ClearDefaultPrim();
         }},
        {"UsdStage::Load", 2, [](World& w, Step& step) { load(w, step, true, w.chance(30) ? SdfPath::AbsoluteRootPath() : w.path()); }},
        {"UsdStage::Unload", 2, [](World& w, Step& step) { load(w, step, false, w.path()); }},
        {"UsdPrim::Load", 1, [](World& w, Step& step) { load(w, step, true, w.path()); }},
        {"UsdPrim::Unload", 1, [](World& w, Step& step) { load(w, step, false, w.path()); }},
        {"UsdStage::SetMetadata", 1,
         [](World& w, Step&) {
             w.stage()->SetMetadata(TfToken(w.pick(2) ? "metersPerUnit" : "renderSettingsPrimPath"),
                                    w.pick(2) ? VtValue(1.0) : VtValue(std::string("/Render")));
         }},
        {"UsdStage::ClearMetadata", 1,
         [](World& w, Step&) { w.stage()->ClearMetadata(TfToken("metersPerUnit")); }},
        {"UsdStage::SetStartTimeCode", 1, [](World& w, Step&) { w.stage()->SetStartTimeCode(double(w.pick(5))); }},
        {"UsdStage::SetEndTimeCode", 1, [](World& w, Step&) { w.stage()->SetEndTimeCode(double(10 + w.pick(5))); }},
        {"UsdStage::SetTimeCodesPerSecond", 1, [](World& w, Step&) { w.stage()->SetTimeCodesPerSecond(30.0); }},
        {"UsdStage::SetFramesPerSecond", 1, [](World& w, Step&) { w.stage()->SetFramesPerSecond(25.0); }},
        {"UsdGeomSetStageUpAxis", 1,
         [](World& w, Step&) { UsdGeomSetStageUpAxis(w.stage(), w.pick(2) ? UsdGeomTokens->y : UsdGeomTokens->z); }},
        {"UsdGeomSetStageMetersPerUnit", 1, [](World& w, Step&) { UsdGeomSetStageMetersPerUnit(w.stage(), 0.01); }},

        // Prim states and metadata composition reads.
        {"UsdPrim::SetActive", 3,
         [](World& w, Step& step) {
             // The cost is set before the prim is tested, so a step that finds none still claims
             // it. That is harmless, as the cost is an upper bound: it only allows more work than
             // an empty step takes.
             step.cost = Cost::Prims;
             if (const UsdPrim at = w.prim())
                 at.SetActive(w.chance(60) ? false : true);
         }},
        {"UsdPrim::SetInstanceable", 2,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             if (const UsdPrim at = w.prim())
                 at.SetInstanceable(w.chance(60));
         }},
        {"UsdPrim::SetSpecifier", 2,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             if (const UsdPrim at = w.prim())
                 at.SetSpecifier(SdfSpecifier(w.pick(3)));
         }},
        {"UsdPrim::SetTypeName", 2,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             if (const UsdPrim at = w.prim())
                 at.SetTypeName(w.typeName());
         }},
        {"UsdPrim::ClearTypeName", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             if (const UsdPrim at = w.prim())
                 at.ClearTypeName();
         }},
        {"UsdPrim::applyAPI", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             if (const UsdPrim at = w.prim())
                 at.applyAPI(TfToken("MaterialBindingAPI"));
         }},
        {"UsdObject::SetMetadata", 2,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             if (const UsdPrim at = w.prim()) {
                 // Four keys share one cost. Activation and instancing change what is composed, so
                 // the entry claims `Prims` for all of them, though the documentation string alone
                 // would not need it.
                 const size_t key = w.pick(4);
                 if (key == 0)
                     at.SetMetadata(SdfFieldKeys->Active, VtValue(w.chance(50)));
                 else if (key == 1)
                     at.SetMetadata(SdfFieldKeys->Instanceable, VtValue(w.chance(50)));
                 else if (key == 2)
                     at.SetMetadata(SdfFieldKeys->Kind, VtValue(TfToken("component")));
                 else
                     at.SetMetadata(SdfFieldKeys->Documentation, VtValue(std::string("doc")));
             }
         }},
        {"UsdObject::ClearMetadata", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             if (const UsdPrim at = w.prim())
                 at.ClearMetadata(w.pick(2) ? SdfFieldKeys->Active : SdfFieldKeys->Kind);
         }},
        {"UsdObject::SetCustomData", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.SetCustomData(w.customData());
         }},
        {"UsdObject::SetCustomDataByKey", 2,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.SetCustomDataByKey(TfToken(w.pick(2) ? "a:b" : "c"), w.value());
         }},
        {"UsdObject::ClearCustomData", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.ClearCustomData();
         }},
        {"UsdObject::ClearCustomDataByKey", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.ClearCustomDataByKey(TfToken(w.pick(3) == 0 ? "" : "a:b"));
         }},
        {"UsdObject::SetDisplayName", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.SetDisplayName("shown" + std::to_string(w.pick(3)));
         }},
        {"UsdObject::ClearDisplayName", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.ClearDisplayName();
         }},

        // Variants (recorded, not composed).
        {"UsdVariantSets::AddVariantSet", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.GetVariantSets().AddVariantSet(w.pick(2) ? "look" : "size");
         }},
        {"UsdVariantSets::SetSelection", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.GetVariantSets().SetSelection("look", w.pick(2) ? "red" : "blue");
         }},
        {"UsdVariantSet::AddVariant", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.GetVariantSet("look").AddVariant(w.pick(2) ? "red" : "blue");
         }},
        {"UsdVariantSet::SetVariantSelection", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.GetVariantSet(w.pick(2) ? "look" : "size").SetVariantSelection("red");
         }},
        {"UsdVariantSet::ClearVariantSelection", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.GetVariantSet("look").ClearVariantSelection();
         }},

        // References and payloads, step by step and whole.
        {"UsdReferences::AddReference", 12,
         [](World& w, Step& step) {
             // The order matters here: the path is chosen, the step is filled in, and only then is
             // the holder touched. Creating the holder may author an over in the root layer, which
             // the run loop sees as a record that came and which raises the cost from `Arcs` to
             // `Prims`.
             const SdfPath at = arcPath<SdfReference>(w);
             arcStep<SdfReference>(w, step, at, Cost::Arcs);
             const UsdReferences arcs = w.overriddenPrim(at).GetReferences();
             const SdfReference reference = w.reference();
             // The three forms go through the different overloads of the call. The second leaves
             // out the drawn custom data, and the third also drops the prim path, so it aims at
             // the default prim whatever `target` returned.
             const size_t form = w.pick(3);
             if (form == 0)
                 arcs.AddReference(reference, w.position());
             else if (form == 1)
                 arcs.AddReference(reference.GetAssetPath(), reference.GetPrimPath(), reference.GetLayerOffset(),
                                   w.position());
             else
                 arcs.AddReference(reference.GetAssetPath(), reference.GetLayerOffset(), w.position());
         }},
        {"UsdReferences::AddInternalReference", 3,
         [](World& w, Step& step) {
             const SdfPath at = arcPath<SdfReference>(w);
             arcStep<SdfReference>(w, step, at, Cost::Arcs);
             w.overriddenPrim(at).GetReferences().AddInternalReference(w.target(true), w.offset(),
                                                                            w.position());
         }},
        {"UsdReferences::RemoveReference", 8,
         [](World& w, Step& step) {
             const SdfPath at = arcPath<SdfReference>(w);
             arcStep<SdfReference>(w, step, at, Cost::Arcs);
             // Removal draws from the arcs the layer holds, as a random reference would rarely
             // match one. Only when there are none does it try a drawn one, to cover the removal
             // of something that is not listed.
             const std::vector<SdfReference> arcs = w.authored<SdfReference>(at);
             // Looked up, not overridden: a removal should not author an over just to have a prim
             // to call on. If the stage has no prim at the path the step does nothing.
             const UsdPrim holder = w.stage()->GetPrimAtPath(at);
             if (holder && !arcs.empty())
                 holder.GetReferences().RemoveReference(arcs[w.pick(arcs.size())]);
             else if (holder)
                 holder.GetReferences().RemoveReference(w.reference());
         }},
        {"UsdReferences::SetReferences", 2,
         [](World& w, Step& step) {
             const SdfPath at = arcPath<SdfReference>(w);
             arcStep<SdfReference>(w, step, at, Cost::ArcLists);
             // Starts from the present list and changes one entry, replacing it or inserting
             // another at any place including the end. The new list thus shares most entries with
             // the old one, which is the case where setting a list whole should still not cost a
             // full composition.
             std::vector<SdfReference> arcs = w.authored<SdfReference>(at);
             if (!arcs.empty() && w.chance(50))
                 arcs[w.pick(arcs.size())] = w.reference();
             else
                 arcs.insert(arcs.begin() + std::ptrdiff_t(w.pick(arcs.size() + 1)), w.reference());
             // Adds the new length to the one `arcStep` read. Growing a list from 3 to 4 arcs
             // gives 7, which the run loop counts as 28 changes, or 112 units of work, in each
             // stage it checks.
             step.listSize += arcs.size();
             w.overriddenPrim(at).GetReferences().SetReferences(arcs);
         }},
        {"UsdReferences::ClearReferences", 1,
         [](World& w, Step& step) {
             const SdfPath at = arcPath<SdfReference>(w);
             arcStep<SdfReference>(w, step, at, Cost::ArcLists);
             if (const UsdPrim holder = w.stage()->GetPrimAtPath(at))
                 holder.GetReferences().ClearReferences();
         }},
        {"UsdPayloads::AddPayload", 6,
         [](World& w, Step& step) {
             const SdfPath at = arcPath<SdfPayload>(w);
             arcStep<SdfPayload>(w, step, at, Cost::Arcs);
             const UsdPayloads arcs = w.overriddenPrim(at).GetPayloads();
             const SdfPayload payload = w.payload();
             const size_t form = w.pick(3);
             if (form == 0)
                 arcs.AddPayload(payload, w.position());
             else if (form == 1)
                 arcs.AddPayload(payload.GetAssetPath(), payload.GetPrimPath(), payload.GetLayerOffset(), w.position());
             else
                 arcs.AddPayload(payload.GetAssetPath(), payload.GetLayerOffset(), w.position());
         }},
        {"UsdPayloads::AddInternalPayload", 2,
         [](World& w, Step& step) {
             const SdfPath at = arcPath<SdfPayload>(w);
             arcStep<SdfPayload>(w, step, at, Cost::Arcs);
             w.overriddenPrim(at).GetPayloads().AddInternalPayload(w.target(true), w.offset(), w.position());
         }},
        {"UsdPayloads::RemovePayload", 4,
         [](World& w, Step& step) {
             const SdfPath at = arcPath<SdfPayload>(w);
             arcStep<SdfPayload>(w, step, at, Cost::Arcs);
             const std::vector<SdfPayload> arcs = w.authored<SdfPayload>(at);
             const UsdPrim holder = w.stage()->GetPrimAtPath(at);
             if (holder && !arcs.empty())
                 holder.GetPayloads().RemovePayload(arcs[w.pick(arcs.size())]);
         }},
        {"UsdPayloads::SetPayloads", 1,
         [](World& w, Step& step) {
             const SdfPath at = arcPath<SdfPayload>(w);
             arcStep<SdfPayload>(w, step, at, Cost::ArcLists);
             std::vector<SdfPayload> arcs = w.authored<SdfPayload>(at);
             // Unlike the reference version this always inserts, so the payload list only grows
             // through this entry. The size plus one lets the new payload land behind the last.
             arcs.insert(arcs.begin() + std::ptrdiff_t(w.pick(arcs.size() + 1)), w.payload());
             step.listSize += arcs.size();
             w.overriddenPrim(at).GetPayloads().SetPayloads(arcs);
         }},
        {"UsdPayloads::ClearPayloads", 1,
         [](World& w, Step& step) {
             const SdfPath at = arcPath<SdfPayload>(w);
             arcStep<SdfPayload>(w, step, at, Cost::ArcLists);
             if (const UsdPrim holder = w.stage()->GetPrimAtPath(at))
                 holder.GetPayloads().ClearPayloads();
         }},

        // Record-level edits of any layer.
        {"SdfLayer::CreatePrimSpec", 2,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             w.layer().CreatePrimSpec(w.path(), SdfSpecifier(w.pick(3)), w.typeName());
         }},
        {"SdfLayer::RemovePrimSpec", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             w.layer().RemovePrimSpec(w.path());
         }},
        {"SdfLayer::CopyPrimSpec", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             // The copy edits the records at and below the destination (the
             // source is only read), drawn before the source.
             SdfLayer& from = w.layer();
             // The destination layer is drawn second so that it is also the world's last drawn
             // layer. The run loop replaces the step's layer by that one whenever the step names
             // the edited stage's root layer, and here the replacement then changes nothing. The
             // path has to be set by hand, because the last path drawn is the source.
             SdfLayer& to = w.layer();
             const SdfPath destination = w.path().AppendChild(TfToken("Copy"));
             const SdfPath source = w.path();
             step.layer = &to;
             step.path = destination;
             to.CopyPrimSpec(from, source, destination);
         }},
        {"SdfLayer::SetPrimSpecifier", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             w.layer().SetPrimSpecifier(w.path(), SdfSpecifier(w.pick(3)));
         }},
        {"SdfLayer::SetPrimTypeName", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             w.layer().SetPrimTypeName(w.path(), w.typeName());
         }},
        {"SdfLayer::SetSpecField", 2,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             // One draw selects both the field and the kind of value, so the two choices below
             // must stay in step: 0 and 1 are flags and take a bool or, one time in five, an empty
             // value; 2 is the custom data and takes a dictionary.
             const size_t key = w.pick(3);
             w.layer().SetSpecField(w.path(),
                                    key == 0   ? SdfFieldKeys->Active
                                    : key == 1 ? SdfFieldKeys->Instanceable
                                               : SdfFieldKeys->CustomData,
                                    key < 2 ? (w.chance(20) ? VtValue() : VtValue(w.chance(50)))
                                            : VtValue(w.customData()));
         }},
        {"SdfLayer::SetReferenceListOp", 2,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             const SdfPath at = w.path();
             step.cost = Cost::ArcLists;
             step.layer = &edited;
             step.path = at;
             SdfListOp<SdfReference> listOp;
             // The new list op replaces whatever the record held and does not build on it. One or
             // two references are used, and the two may be equal, which covers duplicates within a
             // list.
             std::vector<SdfReference> items{w.reference()};
             if (w.chance(50))
                 items.push_back(w.reference());
             // The present list is not read, so the size is the number of new items plus a fixed
             // 8. Two items give 10, which the run loop turns into 40 changes per checked stage.
             step.listSize = items.size() + 8;
             if (w.chance(50))
                 listOp.SetExplicitItems(items);
             else
                 listOp.SetPrependedItems(items);
             edited.SetReferenceListOp(at, listOp);
         }},
        {"SdfLayer::SetPayloadListOp", 1,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             const SdfPath at = w.path();
             step.cost = Cost::ArcLists;
             step.layer = &edited;
             step.path = at;
             SdfListOp<SdfPayload> listOp;
             listOp.SetAppendedItems({w.payload()});
             // The same sum as for the references: one item plus 8.
             step.listSize = 9;
             edited.SetPayloadListOp(at, listOp);
         }},
        {"SdfLayer::EditReferenceListOp", 3,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             const SdfPath at = w.chance(50) ? SdfPath("/Hub") : w.path();
             step.cost = Cost::Arcs;
             step.layer = &edited;
             step.path = at;
             const SdfReference reference = w.reference();
             const UsdListPosition position = w.position();
             const bool removal = w.chance(30);
             // A record made first is a record that came: prims compose
             // again.
             if (!edited.GetPrimData(at)) {
                 step.cost = Cost::Prims;
                 edited.CreatePrimSpec(at, SdfSpecifierOver);
             }
             // The applied items are copied before the edit, and so is the one chosen for removal.
             // The callback below changes the very list they came from, so it must not hold a
             // reference into it.
             std::vector<SdfReference> held;
             if (const Detail::PrimSpecData* data = edited.GetPrimData(at))
                 held = data->references.GetAppliedItems();
             const SdfReference removed = held.empty() ? reference : held[w.pick(held.size())];
             // The callback hands the `steps` pointer it receives on to `Add` or `Remove`. The
             // step claims the cost of an arc list edited step by step, and this is the call by
             // which the single changes are made known; leaving the pointer out would no longer
             // match that claim.
             edited.EditReferenceListOp(at, [&](SdfListOp<SdfReference>& listOp, SdfListOp<SdfReference>::Steps* steps) {
                 if (removal)
                     listOp.Remove(removed, steps);
                 else
                     listOp.Add(reference, position, steps);
             });
         }},
        {"SdfLayer::EditPayloadListOp", 2,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             const SdfPath at = w.chance(50) ? SdfPath("/Hub") : w.path();
             step.cost = Cost::Arcs;
             step.layer = &edited;
             step.path = at;
             const SdfPayload payload = w.payload();
             const UsdListPosition position = w.position();
             // With no record at the path an over is created first, and the cost rises because
             // prims have to take in a new record. This is decided here, before the edit, as the
             // record exists in either case afterwards.
             if (!edited.GetPrimData(at)) {
                 step.cost = Cost::Prims;
                 edited.CreatePrimSpec(at, SdfSpecifierOver);
             }
             edited.EditPayloadListOp(at, [&](SdfListOp<SdfPayload>& listOp, SdfListOp<SdfPayload>::Steps* steps) {
                 listOp.Add(payload, position, steps);
             });
         }},
        {"SdfLayer::CreatePropertySpec", 1,
         [](World& w, Step&) {
             // Property specs are values to this test: no cost is claimed. Should the call need a
             // prim record that the layer does not have, the comparison of records raises the
             // cost.
             w.layer().CreatePropertySpec(w.propertyPath(), w.chance(30), SdfValueTypeNames->Float, true,
                                          SdfVariabilityVarying);
         }},
        {"SdfLayer::RemovePropertySpec", 1, [](World& w, Step&) { w.layer().RemovePropertySpec(w.propertyPath()); }},
        {"SdfLayer::SetPropertyDefault", 1,
         [](World& w, Step&) { w.layer().SetPropertyDefault(w.path().AppendProperty(TfToken("v")), w.value()); }},
        {"SdfLayer::SetPropertyTimeSample", 1,
         [](World& w, Step&) {
             w.layer().SetPropertyTimeSample(w.path().AppendProperty(TfToken("v")), double(w.pick(3)), w.value());
         }},
        {"SdfLayer::ClearPropertyTimeSamples", 1,
         [](World& w, Step&) { w.layer().ClearPropertyTimeSamples(w.path().AppendProperty(TfToken("v"))); }},
        {"SdfLayer::SetPropertyPaths", 1,
         [](World& w, Step&) {
             w.layer().SetPropertyPaths(w.path().AppendProperty(TfToken("rel")), {w.path()}, w.chance(80));
         }},
        {"SdfLayer::SetPropertyCustom", 1,
         [](World& w, Step&) { w.layer().SetPropertyCustom(w.path().AppendProperty(TfToken("v")), w.chance(50)); }},

        // Layer metadata and sublayers.
        {"SdfLayer::SetDefaultPrim", 2,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             // The nested draws give each name the same share: N with one in three, and M and Lib
             // each with half of the remaining two thirds. N and Lib need not exist in the layer,
             // so the default prim can name nothing.
             edited.SetDefaultPrim(TfToken(w.pick(3) == 0 ? "N" : w.pick(2) ? "M" : "Lib"));
         }},
        {"SdfLayer::ClearDefaultPrim", 1,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             edited.ClearDefaultPrim();
         }},
        {"SdfLayer::SetStartTimeCode", 1, [](World& w, Step&) { w.layer().SetStartTimeCode(1.0); }},
        {"SdfLayer::ClearStartTimeCode", 1, [](World& w, Step&) { w.layer().ClearStartTimeCode(); }},
        {"SdfLayer::SetEndTimeCode", 1, [](World& w, Step&) { w.layer().SetEndTimeCode(20.0); }},
        {"SdfLayer::ClearEndTimeCode", 1, [](World& w, Step&) { w.layer().ClearEndTimeCode(); }},
        {"SdfLayer::SetFramesPerSecond", 1, [](World& w, Step&) { w.layer().SetFramesPerSecond(12.0); }},
        {"SdfLayer::ClearFramesPerSecond", 1, [](World& w, Step&) { w.layer().ClearFramesPerSecond(); }},
        {"SdfLayer::SetTimeCodesPerSecond", 1, [](World& w, Step&) { w.layer().SetTimeCodesPerSecond(48.0); }},
        {"SdfLayer::ClearTimeCodesPerSecond", 1, [](World& w, Step&) { w.layer().ClearTimeCodesPerSecond(); }},
        {"SdfLayer::SetLayerField", 1,
         [](World& w, Step&) { w.layer().SetLayerField(TfToken("upAxis"), VtValue(TfToken(w.pick(2) ? "Y" : "Z"))); }},
        {"SdfLayer::EraseLayerField", 1, [](World& w, Step&) { w.layer().EraseLayerField(TfToken("upAxis")); }},
        {"SdfLayer::InsertSubLayerPath", 3,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             // The count is taken first because it sets the range of the index. With two sublayers
             // the drawn index is 0, 1 or 2, where 2 stands behind the last entry; in 30 percent
             // of the cases -1 is passed instead, which in USD also means the end.
             const int size = int(edited.GetNumSubLayerPaths());
             edited.InsertSubLayerPath(w.sublayer(), w.chance(30) ? -1 : int(w.pick(size_t(size) + 1)));
         }},
        {"SdfLayer::RemoveSubLayerPath", 2,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             // Without the test an empty list would make `pick` divide by zero. The step then
             // changes nothing but keeps its claimed cost.
             if (edited.GetNumSubLayerPaths() > 0)
                 edited.RemoveSubLayerPath(int(w.pick(edited.GetNumSubLayerPaths())));
         }},
        {"SdfLayer::SetSubLayerPaths", 1,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             // Builds none, one or two entries, which may be equal or name layers that do not
             // exist. None empties the list, as `clear` does through the proxy.
             std::vector<std::string> paths;
             for (size_t i = w.pick(3); i > 0; --i)
                 paths.push_back(w.sublayer());
             edited.SetSubLayerPaths(paths);
         }},
        {"SdfSubLayerProxy::push_back", 2,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             edited.GetSubLayerPaths().push_back(w.sublayer());
         }},
        {"SdfSubLayerProxy::Insert", 1,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             edited.GetSubLayerPaths().Insert(int(w.pick(edited.GetNumSubLayerPaths() + 1)), w.sublayer());
         }},
        {"SdfSubLayerProxy::Remove", 1,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             edited.GetSubLayerPaths().Remove(w.sublayer());
         }},
        {"SdfSubLayerProxy::Erase", 1,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             // The proxy's `Erase` takes an index, whereas `Remove` above takes an identifier that
             // need not be in the list at all.
             if (edited.GetNumSubLayerPaths() > 0)
                 edited.GetSubLayerPaths().Erase(w.pick(edited.GetNumSubLayerPaths()));
         }},
        {"SdfSubLayerProxy::clear", 1,
         [](World& w, Step& step) {
             SdfLayer& edited = w.layer();
             step.cost = Cost::Stacks;
             step.layer = &edited;
             edited.GetSubLayerPaths().clear();
         }},

        // Properties.
        {"UsdPrim::CreateAttribute", 2,
         [](World& w, Step&) {
             // The entries in this group leave the cost at `Values`, because attributes and
             // relationships do not change which nodes a prim has. The exception is a prim that
             // comes through an arc and has no record in the root layer yet.
             if (const UsdPrim at = w.prim())
                 at.CreateAttribute(TfToken(w.pick(2) ? "v" : "w"), SdfValueTypeNames->Float, w.chance(80));
         }},
        {"UsdPrim::CreateRelationship", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.CreateRelationship(TfToken("rel"));
         }},
        {"UsdPrim::RemoveProperty", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.RemoveProperty(w.property());
         }},
        {"UsdProperty::SetCustom", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.SetCustom(w.chance(50));
         }},
        {"UsdAttribute::Set", 3,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.Set(w.value(), w.time());
         }},
        {"UsdAttribute::Clear", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.Clear();
         }},
        {"UsdAttribute::ClearDefault", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.ClearDefault();
         }},
        {"UsdAttribute::ClearAtTime", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.ClearAtTime(UsdTimeCode(double(w.pick(3))));
         }},
        {"UsdAttribute::SetColorSpace", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.SetColorSpace(TfToken("sRGB"));
         }},
        {"UsdAttribute::ClearColorSpace", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.ClearColorSpace();
         }},
        {"UsdAttribute::SetConnections", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.SetConnections({w.propertyPath()});
         }},
        {"UsdAttribute::AddConnection", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.AddConnection(w.propertyPath(), w.position());
         }},
        {"UsdAttribute::RemoveConnection", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.RemoveConnection(w.propertyPath());
         }},
        {"UsdAttribute::ClearConnections", 1,
         [](World& w, Step&) {
             if (const UsdAttribute at = w.attribute())
                 at.ClearConnections();
         }},
        {"UsdRelationship::SetTargets", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.CreateRelationship(TfToken("rel")).SetTargets({w.path()});
         }},
        {"UsdRelationship::AddTarget", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 at.CreateRelationship(TfToken("rel")).AddTarget(w.path(), w.position());
         }},
        {"UsdRelationship::RemoveTarget", 1,
         [](World& w, Step&) {
             if (const UsdRelationship at = w.prim().GetRelationship(TfToken("rel")))
                 at.RemoveTarget(w.path());
         }},
        {"UsdRelationship::ClearTargets", 1,
         [](World& w, Step&) {
             if (const UsdRelationship at = w.prim().GetRelationship(TfToken("rel")))
                 at.ClearTargets(w.chance(50));
         }},

        // Geometry schemas.
        {"UsdGeomXform::Define", 1, [](World& w, Step& step) { define<UsdGeomXform>(w, step); }},
        {"UsdGeomScope::Define", 1, [](World& w, Step& step) { define<UsdGeomScope>(w, step); }},
        {"UsdGeomMesh::Define", 1, [](World& w, Step& step) { define<UsdGeomMesh>(w, step); }},
        {"UsdGeomCamera::Define", 1, [](World& w, Step& step) { define<UsdGeomCamera>(w, step); }},
        {"UsdGeomSubset::Define", 1, [](World& w, Step& step) { define<UsdGeomSubset>(w, step); }},
        {"UsdGeomXformable::AddXformOp", 1,
         [](World& w, Step&) {
             schemaAt<UsdGeomXform>(w).AddXformOp(UsdGeomXformOp::TypeTranslate, UsdGeomXformOp::PrecisionDouble,
                                                        TfToken(w.pick(2) ? "" : "pivot"), w.chance(30));
         }},
        {"UsdGeomXformable::AddTranslateOp", 1,
         [](World& w, Step&) { schemaAt<UsdGeomXform>(w).AddTranslateOp().Set(GfVec3d(double(w.pick(5)), 0, 0)); }},
        {"UsdGeomXformable::AddScaleOp", 1, [](World& w, Step&) { schemaAt<UsdGeomXform>(w).AddScaleOp(); }},
        {"UsdGeomXformable::AddRotateXOp", 1, [](World& w, Step&) { schemaAt<UsdGeomXform>(w).AddRotateXOp(); }},
        {"UsdGeomXformable::AddRotateYOp", 1, [](World& w, Step&) { schemaAt<UsdGeomXform>(w).AddRotateYOp(); }},
        {"UsdGeomXformable::AddRotateZOp", 1, [](World& w, Step&) { schemaAt<UsdGeomXform>(w).AddRotateZOp(); }},
        {"UsdGeomXformable::AddRotateXYZOp", 1,
         [](World& w, Step&) { schemaAt<UsdGeomXform>(w).AddRotateXYZOp(); }},
        {"UsdGeomXformable::AddOrientOp", 1, [](World& w, Step&) { schemaAt<UsdGeomXform>(w).AddOrientOp(); }},
        {"UsdGeomXformable::AddTransformOp", 1,
         [](World& w, Step&) { schemaAt<UsdGeomXform>(w).AddTransformOp(); }},
        {"UsdGeomXformable::MakeMatrixXform", 1,
         [](World& w, Step&) { schemaAt<UsdGeomXform>(w).MakeMatrixXform(); }},
        {"UsdGeomXformable::SetXformOpOrder", 1,
         [](World& w, Step&) {
             // Reads the operations the prim has and writes them back reversed. The new order
             // therefore names only operations that exist; with none or one it stays as it was,
             // and only the reset flag can change.
             const UsdGeomXform xformable = schemaAt<UsdGeomXform>(w);
             std::vector<UsdGeomXformOp> ops = xformable.GetOrderedXformOps();
             std::reverse(ops.begin(), ops.end());
             xformable.SetXformOpOrder(ops, w.chance(30));
         }},
        {"UsdGeomXformable::ClearXformOpOrder", 1,
         [](World& w, Step&) { schemaAt<UsdGeomXform>(w).ClearXformOpOrder(); }},
        {"UsdGeomXformable::SetResetXformStack", 1,
         [](World& w, Step&) { schemaAt<UsdGeomXform>(w).SetResetXformStack(w.chance(50)); }},
        {"UsdGeomXformable::CreateXformOpOrderAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomXform>(w).CreateXformOpOrderAttr(); }},
        {"UsdGeomXformOp::Set", 1,
         [](World& w, Step&) {
             const std::vector<UsdGeomXformOp> ops = schemaAt<UsdGeomXform>(w).GetOrderedXformOps();
             // The vector written here suits a translation; the first operation may as well be a
             // rotation or a matrix, which holds another type of value. The test also keeps
             // `front` from being called on an empty list.
             if (!ops.empty() && ops.front().GetOpType() == UsdGeomXformOp::TypeTranslate)
                 ops.front().Set(GfVec3d(1, 2, 3), w.time());
         }},
        {"UsdGeomImageable::CreateVisibilityAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomXform>(w).CreateVisibilityAttr(VtValue(UsdGeomTokens->inherited)); }},
        {"UsdGeomImageable::CreatePurposeAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomXform>(w).CreatePurposeAttr(VtValue(UsdGeomTokens->render)); }},
        {"UsdGeomImageable::MakeInvisible", 1, [](World& w, Step&) { schemaAt<UsdGeomXform>(w).MakeInvisible(); }},
        {"UsdGeomImageable::MakeVisible", 1, [](World& w, Step&) { schemaAt<UsdGeomXform>(w).MakeVisible(); }},
        {"UsdGeomBoundable::CreateExtentAttr", 1, [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateExtentAttr(); }},
        {"UsdGeomGprim::CreateDisplayColorAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateDisplayColorAttr(); }},
        {"UsdGeomGprim::CreateDisplayOpacityAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateDisplayOpacityAttr(); }},
        {"UsdGeomPointBased::CreatePointsAttr", 1,
         [](World& w, Step&) {
             schemaAt<UsdGeomMesh>(w).CreatePointsAttr(VtValue(VtArray<GfVec3f>{GfVec3f(0, 0, 0), GfVec3f(1, 0, 0)}));
         }},
        {"UsdGeomPointBased::CreateNormalsAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateNormalsAttr(); }},
        {"UsdGeomPointBased::SetNormalsInterpolation", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).SetNormalsInterpolation(UsdGeomTokens->faceVarying); }},
        {"UsdGeomMesh::CreateFaceVertexIndicesAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateFaceVertexIndicesAttr(VtValue(VtArray<int>{0, 1, 2})); }},
        {"UsdGeomMesh::CreateFaceVertexCountsAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateFaceVertexCountsAttr(VtValue(VtArray<int>{3})); }},
        {"UsdGeomMesh::CreateSubdivisionSchemeAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateSubdivisionSchemeAttr(); }},
        {"UsdGeomMesh::CreateInterpolateBoundaryAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateInterpolateBoundaryAttr(); }},
        {"UsdGeomMesh::CreateFaceVaryingLinearInterpolationAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateFaceVaryingLinearInterpolationAttr(); }},
        {"UsdGeomMesh::CreateTriangleSubdivisionRuleAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomMesh>(w).CreateTriangleSubdivisionRuleAttr(); }},
        {"UsdGeomPrimvarsAPI::CreatePrimvar", 1,
         [](World& w, Step&) {
             UsdGeomPrimvarsAPI(w.definedPrim()).CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray,
                                                              UsdGeomTokens->faceVarying);
         }},
        {"UsdGeomPrimvarsAPI::RemovePrimvar", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdGeomPrimvarsAPI(at).RemovePrimvar(TfToken("st"));
         }},
        {"UsdGeomPrimvar::Set", 1,
         [](World& w, Step&) {
             // The primvar is created on every call, so the value always has an attribute to go
             // to, whatever earlier steps removed. The neighbouring entries do the same for
             // interpolation, element size and indices.
             const UsdGeomPrimvar primvar = UsdGeomPrimvarsAPI(w.definedPrim())
                                                .CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray);
             primvar.Set(VtArray<GfVec2f>{GfVec2f(0, 0)}, w.time());
         }},
        {"UsdGeomPrimvar::SetInterpolation", 1,
         [](World& w, Step&) {
             UsdGeomPrimvarsAPI(w.definedPrim())
                 .CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray)
                 .SetInterpolation(UsdGeomTokens->vertex);
         }},
        {"UsdGeomPrimvar::SetElementSize", 1,
         [](World& w, Step&) {
             UsdGeomPrimvarsAPI(w.definedPrim())
                 .CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray)
                 .SetElementSize(int(1 + w.pick(2)));
         }},
        {"UsdGeomPrimvar::SetIndices", 1,
         [](World& w, Step&) {
             UsdGeomPrimvarsAPI(w.definedPrim())
                 .CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray)
                 .SetIndices(VtArray<int>{0, 0, 0});
         }},
        {"UsdGeomPrimvar::CreateIndicesAttr", 1,
         [](World& w, Step&) {
             UsdGeomPrimvarsAPI(w.definedPrim())
                 .CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray)
                 .CreateIndicesAttr();
         }},
        {"UsdGeomSubset::CreateGeomSubset", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             // The subset is a child prim of the drawn one, which is why this entry claims the
             // cost of records. The step's path is the parent, and the bound takes in everything
             // below it.
             UsdGeomSubset::CreateGeomSubset(UsdGeomImageable(w.definedPrim()), TfToken("part"), UsdGeomTokens->face,
                                             VtArray<int>{0}, TfToken("materialBind"));
         }},
        {"UsdGeomSubset::CreateUniqueGeomSubset", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             UsdGeomSubset::CreateUniqueGeomSubset(UsdGeomImageable(w.definedPrim()), TfToken("part"),
                                                   UsdGeomTokens->face, VtArray<int>{1});
         }},
        {"UsdGeomSubset::SetFamilyType", 1,
         [](World& w, Step&) {
             UsdGeomSubset::SetFamilyType(UsdGeomImageable(w.definedPrim()), TfToken("materialBind"),
                                          UsdGeomTokens->partition);
         }},
        {"UsdGeomSubset::CreateElementTypeAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomSubset>(w).CreateElementTypeAttr(); }},
        {"UsdGeomSubset::CreateIndicesAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomSubset>(w).CreateIndicesAttr(VtValue(VtArray<int>{0})); }},
        {"UsdGeomSubset::CreateFamilyNameAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomSubset>(w).CreateFamilyNameAttr(); }},
        {"UsdGeomCamera::CreateProjectionAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateProjectionAttr(); }},
        {"UsdGeomCamera::CreateHorizontalApertureAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateHorizontalApertureAttr(); }},
        {"UsdGeomCamera::CreateVerticalApertureAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateVerticalApertureAttr(); }},
        {"UsdGeomCamera::CreateHorizontalApertureOffsetAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateHorizontalApertureOffsetAttr(); }},
        {"UsdGeomCamera::CreateVerticalApertureOffsetAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateVerticalApertureOffsetAttr(); }},
        {"UsdGeomCamera::CreateFocalLengthAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateFocalLengthAttr(VtValue(35.0f)); }},
        {"UsdGeomCamera::CreateClippingRangeAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateClippingRangeAttr(); }},
        {"UsdGeomCamera::CreateClippingPlanesAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateClippingPlanesAttr(); }},
        {"UsdGeomCamera::CreateFStopAttr", 1, [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateFStopAttr(); }},
        {"UsdGeomCamera::CreateFocusDistanceAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateFocusDistanceAttr(); }},
        {"UsdGeomCamera::CreateExposureAttr", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).CreateExposureAttr(); }},
        {"UsdGeomCamera::SetFromCamera", 1,
         [](World& w, Step&) { schemaAt<UsdGeomCamera>(w).SetFromCamera(GfCamera(), w.time()); }},

        // Lights and render settings.
        {"UsdLuxDomeLight::Define", 1, [](World& w, Step& step) { define<UsdLuxDomeLight>(w, step); }},
        {"UsdLuxSphereLight::Define", 1, [](World& w, Step& step) { define<UsdLuxSphereLight>(w, step); }},
        {"UsdLuxLightFilter::Define", 1, [](World& w, Step& step) { define<UsdLuxLightFilter>(w, step); }},
        {"UsdLuxDomeLight::CreateTextureFileAttr", 1,
         [](World& w, Step&) { schemaAt<UsdLuxDomeLight>(w).CreateTextureFileAttr(); }},
        {"UsdLuxDomeLight::CreateTextureFormatAttr", 1,
         [](World& w, Step&) { schemaAt<UsdLuxDomeLight>(w).CreateTextureFormatAttr(); }},
        {"UsdLuxSphereLight::CreateRadiusAttr", 1,
         [](World& w, Step&) { schemaAt<UsdLuxSphereLight>(w).CreateRadiusAttr(); }},
        {"UsdLuxLightInputs::CreateIntensityAttr", 1,
         [](World& w, Step&) { schemaAt<UsdLuxSphereLight>(w).CreateIntensityAttr(VtValue(2.0f)); }},
        {"UsdLuxLightInputs::CreateExposureAttr", 1,
         [](World& w, Step&) { schemaAt<UsdLuxDomeLight>(w).CreateExposureAttr(); }},
        {"UsdLuxLightInputs::CreateColorAttr", 1,
         [](World& w, Step&) { schemaAt<UsdLuxSphereLight>(w).CreateColorAttr(); }},
        {"UsdRenderSettings::Define", 1, [](World& w, Step& step) { define<UsdRenderSettings>(w, step); }},
        {"UsdRenderSettings::CreateResolutionAttr", 1,
         [](World& w, Step&) { schemaAt<UsdRenderSettings>(w).CreateResolutionAttr(); }},
        {"UsdRenderSettings::CreateCameraRel", 1,
         [](World& w, Step&) { schemaAt<UsdRenderSettings>(w).CreateCameraRel().SetTargets({w.path()}); }},

        // Shading.
        {"UsdShadeMaterial::Define", 1, [](World& w, Step& step) { define<UsdShadeMaterial>(w, step); }},
        {"UsdShadeNodeGraph::Define", 1, [](World& w, Step& step) { define<UsdShadeNodeGraph>(w, step); }},
        {"UsdShadeShader::Define", 1, [](World& w, Step& step) { define<UsdShadeShader>(w, step); }},
        {"UsdShadeMaterial::CreateSurfaceOutput", 1,
         [](World& w, Step&) { schemaAt<UsdShadeMaterial>(w).CreateSurfaceOutput(); }},
        {"UsdShadeMaterial::CreateDisplacementOutput", 1,
         [](World& w, Step&) { schemaAt<UsdShadeMaterial>(w).CreateDisplacementOutput(); }},
        {"UsdShadeMaterial::CreateVolumeOutput", 1,
         [](World& w, Step&) { schemaAt<UsdShadeMaterial>(w).CreateVolumeOutput(); }},
        {"UsdShadeNodeGraph::CreateInput", 1,
         [](World& w, Step&) { schemaAt<UsdShadeNodeGraph>(w).CreateInput(TfToken("in"), SdfValueTypeNames->Float); }},
        {"UsdShadeNodeGraph::CreateOutput", 1,
         [](World& w, Step&) {
             schemaAt<UsdShadeNodeGraph>(w).CreateOutput(TfToken("out"), SdfValueTypeNames->Float);
         }},
        {"UsdShadeShader::CreateInput", 1,
         [](World& w, Step&) { schemaAt<UsdShadeShader>(w).CreateInput(TfToken("in"), SdfValueTypeNames->Float); }},
        {"UsdShadeShader::CreateOutput", 1,
         [](World& w, Step&) { schemaAt<UsdShadeShader>(w).CreateOutput(TfToken("out"), SdfValueTypeNames->Float); }},
        {"UsdShadeShader::CreateIdAttr", 1, [](World& w, Step&) { schemaAt<UsdShadeShader>(w).CreateIdAttr(); }},
        {"UsdShadeShader::CreateImplementationSourceAttr", 1,
         [](World& w, Step&) { schemaAt<UsdShadeShader>(w).CreateImplementationSourceAttr(); }},
        {"UsdShadeShader::SetShaderId", 1,
         [](World& w, Step&) { schemaAt<UsdShadeShader>(w).SetShaderId(TfToken("UsdPreviewSurface")); }},
        {"UsdShadeShader::SetSdrMetadataByKey", 1,
         [](World& w, Step&) { schemaAt<UsdShadeShader>(w).SetSdrMetadataByKey(TfToken("role"), "color"); }},
        {"UsdShadeShader::ClearSdrMetadataByKey", 1,
         [](World& w, Step&) { schemaAt<UsdShadeShader>(w).ClearSdrMetadataByKey(TfToken("role")); }},
        {"UsdShadeConnectableAPI::CreateInput", 1,
         [](World& w, Step&) {
             UsdShadeConnectableAPI(w.definedPrim()).CreateInput(TfToken("in"), SdfValueTypeNames->Float);
         }},
        {"UsdShadeConnectableAPI::CreateOutput", 1,
         [](World& w, Step&) {
             UsdShadeConnectableAPI(w.definedPrim()).CreateOutput(TfToken("out"), SdfValueTypeNames->Float);
         }},
        {"UsdShadeConnectableAPI::ConnectToSource", 1,
         [](World& w, Step&) {
             const UsdShadeInput input =
                 UsdShadeConnectableAPI(w.definedPrim()).CreateInput(TfToken("in"), SdfValueTypeNames->Float);
             // The source is only a path: no check is made that the prim or its output exists.
             // Drawing it also moves `lastPath` away from the prim that receives the input, which
             // does not matter while the cost is `Values`, since no prim is then charged for the
             // path.
             UsdShadeConnectableAPI::ConnectToSource(input.GetAttr(), w.path().AppendProperty(TfToken("outputs:out")));
         }},
        {"UsdShadeConnectableAPI::DisconnectSource", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdShadeConnectableAPI::DisconnectSource(at.GetAttribute(TfToken("inputs:in")));
         }},
        {"UsdShadeConnectableAPI::ClearSources", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdShadeConnectableAPI::ClearSources(at.GetAttribute(TfToken("inputs:in")));
         }},
        {"UsdShadeAttributeBase::Set", 1,
         [](World& w, Step&) {
             UsdShadeConnectableAPI(w.definedPrim()).CreateInput(TfToken("in"), SdfValueTypeNames->Float).Set(1.5f, w.time());
         }},
        {"UsdShadeAttributeBase::ConnectToSource", 1,
         [](World& w, Step&) {
             const UsdShadeInput input =
                 UsdShadeConnectableAPI(w.definedPrim()).CreateInput(TfToken("in"), SdfValueTypeNames->Float);
             const UsdShadeOutput output =
                 UsdShadeConnectableAPI(w.definedPrim()).CreateOutput(TfToken("out"), SdfValueTypeNames->Float);
             // The two prims are drawn separately and coincide about once in nine draws, as the
             // pool has nine paths. In that case the input and output would belong to one prim,
             // and the connection is skipped.
             if (input.GetPrim() != output.GetPrim())
                 input.ConnectToSource(output);
         }},
        {"UsdShadeAttributeBase::DisconnectSource", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdShadeInput(at.GetAttribute(TfToken("inputs:in"))).DisconnectSource();
         }},
        {"UsdShadeAttributeBase::ClearSources", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdShadeInput(at.GetAttribute(TfToken("inputs:in"))).ClearSources();
         }},
        {"UsdShadeAttributeBase::ClearSource", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdShadeInput(at.GetAttribute(TfToken("inputs:in"))).ClearSource();
         }},
        {"UsdShadeMaterialBindingAPI::Apply", 1,
         [](World& w, Step& step) {
             // Applying a schema writes prim metadata that composition reads, so this costs as
             // much as other prim metadata, while binding a material below only touches
             // relationships and attributes.
             step.cost = Cost::Prims;
             if (const UsdPrim at = w.prim())
                 UsdShadeMaterialBindingAPI::Apply(at);
         }},
        {"UsdShadeMaterialBindingAPI::Bind", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdShadeMaterialBindingAPI(at).Bind(w.material(), w.pick(2) ? UsdShadeTokens->fallbackStrength
                                                                              : UsdShadeTokens->strongerThanDescendants);
         }},
        {"UsdShadeMaterialBindingAPI::UnbindDirectBinding", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdShadeMaterialBindingAPI(at).UnbindDirectBinding();
         }},
        {"UsdShadeMaterialBindingAPI::UnbindAllBindings", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdShadeMaterialBindingAPI(at).UnbindAllBindings();
         }},
        {"UsdShadeMaterialBindingAPI::SetMaterialBindingStrength", 1,
         [](World& w, Step&) {
             if (const UsdPrim at = w.prim())
                 UsdShadeMaterialBindingAPI::SetMaterialBindingStrength(
                     at.GetRelationship(TfToken("material:binding")), UsdShadeTokens->strongerThanDescendants);
         }},
        {"UsdShadeMaterialBindingAPI::CreateMaterialBindSubset", 1,
         [](World& w, Step& step) {
             step.cost = Cost::Prims;
             UsdShadeMaterialBindingAPI(w.definedPrim()).CreateMaterialBindSubset(TfToken("bound"), VtArray<int>{0});
         }},
        {"UsdShadeMaterialBindingAPI::SetMaterialBindSubsetsFamilyType", 1,
         [](World& w, Step&) {
             UsdShadeMaterialBindingAPI(w.definedPrim()).SetMaterialBindSubsetsFamilyType(UsdGeomTokens->partition);
         }},
    };
    return table;
}

/// A prim as a fresh stage describes it.
struct PrimState
{
    // The text before the bracketed flags: path, type and specifier. A difference here lets the
    // prim and everything below it be composed again.
    std::string head;
    // The bracketed flags and the words that name no node. A difference in this part alone is
    // charged as a single change.
    std::string rest;
    // The words starting with "@", in the order of the description. The order is part of the
    // comparison, so the same nodes in another order count as a change.
    std::vector<std::string> nodes;
};

/// The prims of a description, by path, in its order.
std::vector<std::pair<std::string, PrimState>> primsOf(const std::vector<std::string>& lines)
{
    // Splits each prim's line into the three parts that are charged differently. For "/M Xform def
    // [ active ] @root@/M note" the head is "/M Xform def", the rest is " [ active ] note" and the
    // only node is "@root@/M".
    std::vector<std::pair<std::string, PrimState>> prims;
    for (const std::string& line : lines) {
        // Indented lines give details of the prim above them and are passed over, so a change in
        // those alone never adds to the allowed work.
        if (line.empty() || line[0] == ' ')
            continue;
        std::istringstream words(line);
        std::string path;
        std::string word;
        words >> path;
        PrimState state;
        // Type (may be empty: two spaces), specifier and flags.
        const size_t names = line.find(" [");
        state.head = line.substr(0, names);
        // Relies on every prim line having both brackets, each with a space before it. If the
        // format written by the description changes, this parsing has to change with it.
        const size_t end = line.find(" ]", names);
        std::istringstream after(line.substr(end + 2));
        while (after >> word) {
            if (word[0] == '@')
                state.nodes.push_back(word);
            else
                state.rest += " " + word;
        }
        // The bracketed part is cut out of the line unsplit, brackets included, and put in front
        // of the words gathered so far, so that a comparison of `rest` covers both.
        state.rest = line.substr(names, end + 2 - names) + state.rest;
        prims.emplace_back(path, std::move(state));
    }
    return prims;
}

/// The nodes of each prim and of everything below it.
std::map<std::string, uint64_t> subtreeNodes(const std::vector<std::pair<std::string, PrimState>>& prims)
{
    // Adds each prim's nodes plus one to its own total and to that of each ancestor. With two
    // nodes on /M and one on /M/A, the totals are 2 for /M/A, 5 for /M and 5 for "/", not counting
    // a line for the root itself. The entry for "/" is therefore the size of the whole stage.
    std::map<std::string, uint64_t> totals;
    for (const auto& [path, state] : prims) {
        for (SdfPath at(path); !at.IsEmpty(); at = at.GetParentPath()) {
            totals[at.GetString()] += state.nodes.size() + 1;
            // The root counts too and ends the climb, so the loop does not depend on what the
            // parent of the root path is.
            if (at.IsAbsoluteRootPath())
                break;
        }
    }
    return totals;
}

/// What a step may cost in one stage, from the fresh descriptions before
/// and after it: each prim whose nodes or state changed, with what lies
/// below it, unless it holds the edited arcs' record (then what its nodes
/// gained and lost).
uint64_t allowedWork(const std::vector<std::string>& before, const std::vector<std::string>& after,
                     const std::set<std::string>& holders)
{
    const auto was = primsOf(before);
    const auto is = primsOf(after);
    const std::map<std::string, uint64_t> wasBelow = subtreeNodes(was);
    const std::map<std::string, uint64_t> isBelow = subtreeNodes(is);
    // These maps point into the two parsed lists above, which must stay unchanged and alive until
    // the function returns.
    std::map<std::string, const PrimState*> old;
    for (const auto& [path, state] : was)
        old[path] = &state;
    std::map<std::string, const PrimState*> now;
    for (const auto& [path, state] : is)
        now[path] = &state;
    // The union of both sides, so that prims that went and prims that came are each visited once.
    std::set<std::string> paths;
    for (const auto& entry : old)
        paths.insert(entry.first);
    for (const auto& entry : now)
        paths.insert(entry.first);
    const auto below = [](const std::map<std::string, uint64_t>& totals, const std::string& path) {
        const auto found = totals.find(path);
        return found == totals.end() ? uint64_t(0) : found->second;
    };
    uint64_t allowed = 0;
    for (const std::string& path : paths) {
        const auto a = old.find(path);
        const auto b = now.find(path);
        if (a != old.end() && b != now.end()) {
            const PrimState& x = *a->second;
            const PrimState& y = *b->second;
            // Same head and same nodes: the prim itself was not recomposed on account of arcs. It
            // costs nothing, or one when only flags or other words differ.
            if (x.head == y.head && x.nodes == y.nodes) {
                allowed += x.rest == y.rest ? 0 : 1;
                continue;
            }
            if (x.head == y.head && holders.count(path)) {
                // Compares the nodes as multisets, so repeated ones count singly and a mere
                // reordering costs only the final one. Going from a, b, c to b, c, d finds one
                // node that came and one that went, which gives 1 + 1 + 1 = 3.
                std::multiset<std::string> gone(x.nodes.begin(), x.nodes.end());
                uint64_t changed = 0;
                for (const std::string& node : y.nodes) {
                    const auto held = gone.find(node);
                    if (held == gone.end())
                        ++changed;
                    else
                        gone.erase(held);
                }
                allowed += changed + gone.size() + 1;
                continue;
            }
        }
        // Reached by prims that came, went, changed their head, or changed nodes without being a
        // holder. The subtree counts on both sides, with zero for a side that lacks the prim. A
        // changed prim below another changed one is counted again in its own right, so the sum is
        // a generous bound and not an exact cost.
        allowed += below(wasBelow, path) + below(isBelow, path) + 1;
    }
    return allowed;
}

/// The prims of the stage, instance proxies included, holding a node of the
/// layer's record at the path (with `below`, of a record at or below it).
std::set<std::string> holdersOf(const UsdStageRefPtr& stage, const SdfLayer* layer, const SdfPath& path,
                                bool below = false)
{
    // Reads the live stage's own node lists instead of a description, so it answers only for the
    // present state; `holdersIn` does the same from text for a state that is gone.
    std::set<std::string> holders;
    for (const UsdPrim& prim : stage->Traverse(UsdTraverseInstanceProxies())) {
        const Detail::PrimEntry* entry = stage->findEntry(prim.GetPath());
        // The nodes of a prim form a linked list of indices into one array. A prim without an
        // entry starts at the end mark, so the loop body, which uses the entry, is never run with
        // a null pointer.
        for (uint32_t i = entry ? entry->firstNode : Detail::PrimNode::none; i != Detail::PrimNode::none;
             i = entry->nodes[i].next) {
            const Detail::PrimNode& node = entry->nodes[i];
            const bool at = below ? node.path.HasPrefix(path) : node.path == path;
            // The layer need not be the root of the node's stack: a record in a sublayer makes the
            // prim a holder too. Passive nodes are left out.
            if (!node.passive() && at && node.stack->holds(layer))
                holders.insert(prim.GetPath().GetString());
        }
    }
    return holders;
}

/// The layers of the stack of the layer of that identifier: it and its
/// sublayers.
std::vector<SdfLayerHandle> stackLayers(const std::string& identifier)
{
    // Walks the sublayer lists with an explicit stack. The order of the result is that of the walk
    // and not of strength; its callers only ask which layers are in it, or visit them all.
    std::vector<SdfLayerHandle> layers;
    std::vector<std::string> pending{identifier};
    std::set<std::string> met;
    while (!pending.empty()) {
        const std::string at = pending.back();
        pending.pop_back();
        // The operations can make a layer list itself or list one layer twice. Without the set of
        // identifiers already met, a cycle would never end.
        if (!met.insert(at).second)
            continue;
        // Only layers that are open now are found. Identifiers with no layer behind them, which
        // the operations list on purpose, are skipped.
        SdfLayerHandle found = SdfLayer::Find(at);
        if (!found)
            continue;
        layers.push_back(found);
        for (const std::string& sublayer : found->GetSubLayerPaths().GetList())
            pending.push_back(sublayer);
    }
    return layers;
}

/// Whether the stack of the layer of that identifier holds the layer.
bool stackHolds(const std::string& identifier, const SdfLayer* layer)
{
    for (const SdfLayerHandle& held : stackLayers(identifier)) {
        if (held.get() == layer)
            return true;
    }
    return false;
}

/// Whether an arc authored in the stack of that identifier aims at the
/// layer's record at the path or below it (made a node or not).
template <class Arc>
bool aimsAt(const std::vector<Arc>& arcs, const std::string& identifier, const SdfLayer* layer, const SdfPath& path)
{
    for (const Arc& arc : arcs) {
        // An arc without an asset path stays in the stack it is authored in, so that stack's
        // identifier stands in for it.
        const std::string asset = arc.GetAssetPath().empty() ? identifier : arc.GetAssetPath();
        SdfLayerHandle target = SdfLayer::Find(asset);
        if (!target || !stackHolds(target->GetIdentifier(), layer))
            continue;
        const SdfPath at = arc.GetPrimPath().IsEmpty()
            ? SdfPath::AbsoluteRootPath().AppendChild(target->GetDefaultPrim())
            : arc.GetPrimPath();
        // The arc counts when it aims at the edited path or below it: for an edit at /M an arc to
        // /M/A counts, while for an edit at /M/A an arc to /M does not.
        if (at.HasPrefix(path))
            return true;
    }
    return false;
}

/// The prims a description shows holding a node of the layer's record at
/// the path or (unless `exact`) below it (the nodes read "@root layer@path").
std::set<std::string> holdersIn(const std::vector<std::string>& description, const SdfLayer* layer,
                                const SdfPath& path, bool exact = false)
{
    std::set<std::string> holders;
    // Remembers the answer for each root layer, as many nodes share one and each answer means
    // walking its sublayers.
    std::map<std::string, bool> holds;
    for (const auto& [prim, state] : primsOf(description)) {
        for (const std::string& node : state.nodes) {
            // Split at the last "@", since the prim path cannot contain one while an identifier
            // might. From "@anon:1:a@/M" come the root "anon:1:a" and the path "/M".
            const size_t split = node.rfind('@');
            const SdfPath at(node.substr(split + 1));
            if (exact ? at != path : !at.HasPrefix(path))
                continue;
            const std::string root = node.substr(1, split - 1);
            // The entry goes in as false and is worked out only when it is new. The sublayer lists
            // are read as they stand now, even when the description is the one from before the
            // step.
            const auto known = holds.try_emplace(root, false);
            if (known.second)
                known.first->second = stackHolds(root, layer);
            if (known.first->second)
                holders.insert(prim);
        }
    }
    return holders;
}

/// The prims a description shows with a node whose records author an arc
/// aimed at the layer's record at the path or below it.
std::set<std::string> aimingIn(const std::vector<std::string>& description, const SdfLayer* layer,
                               const SdfPath& path)
{
    // Complements `holdersIn`: an arc to a record that did not exist made no node, so the prim
    // that authors it is no holder, yet it changes once the record appears. The arcs are read from
    // the layers as they are now, at the places that the described nodes name.
    std::set<std::string> aiming;
    for (const auto& [prim, state] : primsOf(description)) {
        for (const std::string& node : state.nodes) {
            const size_t split = node.rfind('@');
            const SdfPath at(node.substr(split + 1));
            const std::string root = node.substr(1, split - 1);
            for (const SdfLayerHandle& held : stackLayers(root)) {
                const Detail::PrimSpecData* data = held->GetPrimData(at);
                if (data
                    && (aimsAt(data->references.GetAppliedItems(), root, layer, path)
                        || aimsAt(data->payloads.GetAppliedItems(), root, layer, path)))
                    aiming.insert(prim);
            }
        }
    }
    return aiming;
}

/// Where a step may compose prims whole in one stage: the prims the edit
/// reaches and what lies below them. A prim no fresh stage held before the
/// step is composed for the first time, which any step may do.
///
/// The roads that compose whole by design, and that the bound lets alone:
/// - a prim whose type, specifier or state flags change, with what lies
///   below it;
/// - sublayer lists and layer metadata that composition reads (`Stacks`),
///   where the stack road does not take the edit, and layers or stages
///   made or let go: the stages that use them;
/// - records, prim states and metadata that composition reads (`Prims`):
///   the prims holding the records, what lies below them and their parents;
/// - an arc edit on the stepped road: the prims holding the edited record
///   step in place, what lies below them follows their nodes, and a holder
///   is composed whole only for a reason of `byDesign`; so do the prims
///   whose nodes the other arcs the edit changed reach (their nodes
///   change on a fresh stage too).
struct WholeBound
{
    // When set, no prim is out of bounds. A default-made bound has it false and the sets empty and
    // so allows nothing, which is what a stage the step did not reach is held to.
    bool everything = false;
    // Prims that may be composed whole themselves. This says nothing about their descendants.
    std::set<std::string> prims;
    /// Prims whose descendants the step may compose whole.
    std::set<std::string> below;
    /// Holders of the edited arcs: on the stepped road.
    std::set<std::string> stepping;

    // A prim passes if it is listed itself or if a strict ancestor is in `below`. With only /Hub
    // in `below`, /Hub/H is allowed but /Hub is not. That difference is what holds the prims with
    // edited arcs to the stepped road while letting their descendants follow.
    bool allows(const std::string& path) const
    {
        if (everything || prims.count(path))
            return true;
        for (SdfPath at = SdfPath(path).GetParentPath(); !at.IsEmpty(); at = at.GetParentPath()) {
            if (below.count(at.GetString()))
                return true;
            if (at.IsAbsoluteRootPath())
                break;
        }
        return false;
    }
    void subtree(const std::string& path)
    {
        prims.insert(path);
        below.insert(path);
    }
};

/// Why the stepped road may give a holder of the edited arcs up.
bool byDesign(const char* gaveUp)
{
    // Compares pointers and not text: an event has to carry one of these very constants. The same
    // words stored elsewhere would not be recognised, and the prim would be reported.
    return gaveUp == Detail::PrimArcSteps::stateChanged || gaveUp == Detail::PrimArcSteps::closingUp;
}

/// Every node of each prim of the stage, instance proxies included, by the
/// prim's path, in strength order: the inert ones too (arcs to a place a
/// stronger node holds), which the stepped road puts in and takes out as
/// it does the others, and which turn inert or come to hold their place as
/// the strength order changes. A node is told by its place and the places
/// of the nodes whose arcs led to it: a place reached through another chain
/// of arcs is another node, made anew.
using NodeLists = std::map<std::string, std::vector<std::string>>;
NodeLists nodeListsOf(const UsdStageRefPtr& stage)
{
    NodeLists lists;
    // The pseudo-root is added by hand because traversal starts at its children.
    std::vector<UsdPrim> prims{stage->GetPseudoRoot()};
    for (const UsdPrim& prim : stage->Traverse(UsdTraverseInstanceProxies()))
        prims.push_back(prim);
    for (const UsdPrim& prim : prims) {
        const Detail::PrimEntry* entry = stage->findEntry(prim.GetPath());
        // Using the subscript creates the list even for a prim without nodes, so the presence of a
        // path in the result means that the prim exists. `nodesChanged` relies on telling "no
        // prim" from "no nodes".
        std::vector<std::string>& nodes = lists[prim.GetPath().GetString()];
        // A maker comes before the nodes its arcs made.
        std::map<uint32_t, std::string> chains;
        for (uint32_t i = entry ? entry->firstNode : Detail::PrimNode::none; i != Detail::PrimNode::none;
             i = entry->nodes[i].next) {
            const Detail::PrimNode& node = entry->nodes[i];
            if (node.removed())
                continue;
            std::string& chain = chains[i];
            // Writes the node's place and then the chain of its makers. A node at /N of layer b
            // that was made by an arc on /Hub of layer a reads "@b@/N <- @a@/Hub". Two arcs
            // leading to one place by different ways therefore give different texts.
            chain = "@" + node.stack->root()->GetIdentifier() + "@" + node.path.GetString();
            if (const auto maker = chains.find(uint32_t(node.madeBy)); node.madeBy >= 0 && maker != chains.end())
                chain += " <- " + maker->second;
            // The mark is part of the text, so a node that turns inert counts as one node lost and
            // one gained.
            nodes.push_back((node.inert ? "inert" : "") + chain);
        }
    }
    return lists;
}

/// The nodes the holders of the edited arcs gained and lost, inert ones
/// included, from the node lists of fresh stages before and after the step.
uint64_t nodesChanged(const NodeLists& before, const NodeLists& after, const std::set<std::string>& holders)
{
    static const std::vector<std::string> none;
    uint64_t changed = 0;
    for (const std::string& path : holders) {
        const auto was = before.find(path);
        const auto is = after.find(path);
        // A holder that no longer exists adds nothing here. One that is new has an empty old list,
        // and all its nodes count as gained.
        if (is == after.end())
            continue;
        // A node that moved in the strength order (a subtree a stronger arc
        // took over) went and came: the nodes outside the longest run the
        // two orders share, on each side.
        const std::vector<std::string>& old = was == before.end() ? none : was->second;
        const std::vector<std::string>& now = is->second;
        // One row of the table for the longest common subsequence, reused for each old node.
        // `diagonal` keeps the value of the previous row one place to the left, which the update
        // would otherwise have overwritten.
        std::vector<size_t> row(now.size() + 1, 0);
        for (const std::string& node : old) {
            size_t diagonal = 0;
            for (size_t j = 0; j < now.size(); ++j) {
                const size_t above = row[j + 1];
                row[j + 1] = node == now[j] ? diagonal + 1 : std::max(row[j], row[j + 1]);
                diagonal = above;
            }
        }
        // Nodes outside the shared run count once on each side. For a, b, c turning into c, a, b
        // the shared run is a, b with length 2, so 3 + 3 - 4 = 2: c left its old place and came to
        // a new one.
        changed += old.size() + now.size() - 2 * row[now.size()];
    }
    return changed;
}

/// The prim records of every layer the world holds, by the layer's
/// identifier: each path with its specifier and type.
std::map<std::string, std::map<SdfPath, std::string>> recordsOf(const World& world)
{
    std::vector<const SdfLayer*> layers;
    for (const UsdStageRefPtr& stage : world.stages)
        layers.push_back(stage->GetRootLayer().get());
    for (const SdfLayerRefPtr& layer : world.layers)
        layers.push_back(layer.get());
    for (const SdfLayerRefPtr& layer : world.made)
        layers.push_back(layer.get());
    std::map<std::string, std::map<SdfPath, std::string>> records;
    for (const SdfLayer* layer : layers) {
        // The subscript makes an entry for a layer without any prims too. The comparison can then
        // tell a layer that was empty from one that was not there, though both lead to all present
        // records being new.
        std::map<SdfPath, std::string>& paths = records[layer->GetIdentifier()];
        std::vector<SdfPrimSpecHandle> pending = layer->GetRootPrims();
        while (!pending.empty()) {
            const SdfPrimSpecHandle spec = pending.back();
            pending.pop_back();
            // Specifier and type are joined in one text, so a single string comparison notices a
            // change of either. Arcs, metadata and properties are left out: a step that edits only
            // those shows no changed record.
            paths[spec->GetPath()] = std::to_string(int(spec->GetSpecifier())) + " " + spec->GetTypeName().GetString();
            for (const SdfPrimSpecHandle& child : spec->GetNameChildren())
                pending.push_back(child);
        }
    }
    return records;
}

/// The records of the world's layers that came since `before`, or whose
/// specifier or type changed (a prim defined authors them on its
/// ancestors' records too), by layer (those that went are of the calls that
/// remove records, which say so). Every record of a layer made by the step
/// came: a stage whose stack or arcs named the layer before it was made
/// takes it in, and then its records, as records that came.
std::vector<std::pair<const SdfLayer*, SdfPath>>
recordsChanged(const World& world, const std::map<std::string, std::map<SdfPath, std::string>>& before)
{
    std::vector<std::pair<const SdfLayer*, SdfPath>> came;
    const std::map<std::string, std::map<SdfPath, std::string>> after = recordsOf(world);
    const std::map<SdfPath, std::string> none;
    for (const auto& [identifier, paths] : after) {
        const auto was = before.find(identifier);
        // A layer that was not held before is compared with an empty map, and so all its records
        // are reported.
        const std::map<SdfPath, std::string>& kept = was == before.end() ? none : was->second;
        const SdfLayerHandle layer = SdfLayer::Find(identifier);
        for (const auto& [path, record] : paths) {
            const auto found = kept.find(path);
            // A record is listed when it is new or its specifier or type differs from before. The
            // result keeps the bare layer pointer, which is compared or used within the step while
            // the world holds the layer.
            if (layer && (found == kept.end() || found->second != record))
                came.emplace_back(layer.get(), path);
        }
    }
    return came;
}

/// The work a step may take: a part for the reads, a share of what it
/// changed.
constexpr uint64_t baseWork = 96;
// A step that causes 5 changes in one stage, whose fresh opening grew by 7 units, may take 96 + 4
// * 5 + 1 * 7 = 123 units. The base is granted once per step, the other two parts for each stage
// that is checked.
constexpr uint64_t workPerChange = 4;
/// The work a step may take for each unit of work by which opening a fresh
/// stage grew or shrank.
constexpr uint64_t bookkeepingShare = 1;

} // namespace

// Names the operations in table order, so that a caller can see what the generator covers without
// running it.
std::vector<std::string> authoringOperations()
{
    std::vector<std::string> names;
    for (const Operation& operation : operations())
        names.push_back(operation.name);
    return names;
}

// Plays one seed for the given number of steps and stops at the first wrong result. Composing
// otherwise, using other layers, composing a prim out of bounds or stepping too many nodes is a
// failure; taking more work than allowed is only recorded, and the run goes on.
AuthoringRun runAuthoringSeed(unsigned seed, size_t steps)
{
    AuthoringRun run;
    // The operations use missing layers and prims on purpose, so warnings are expected and
    // silenced. The former handler must be put back on every way out: in `fail`, in the two direct
    // returns of the loop, and at the end. A new return needs the same.
    const TfWarningHandler previous = TfSetWarningHandler([](const std::string&) {});
    World world(seed);
    const std::vector<Operation>& table = operations();
    int weights = 0;
    for (const Operation& operation : table)
        weights += operation.weight;
    // Every stage the world holds: its own, then those operations made.
    const auto heldStages = [&world]() {
        // The world's own stages come first and those made by operations after them. `freshStage`
        // turns the position in this list back into one or the other, so both must keep the same
        // order. The copies also keep the stages alive while a step is being checked.
        std::vector<UsdStageRefPtr> held = world.stages;
        for (const auto& made : world.madeStages)
            held.push_back(made.first);
        return held;
    };
    const auto freshStage = [&world](size_t s) {
        if (s >= world.stages.size()) {
            // A made stage is never the target of a load step, so its initial load set is all that
            // has to be repeated.
            const auto& [made, loads] = world.madeStages[s - world.stages.size()];
            return UsdStage::Open(made->GetRootLayer(), loads);
        }
        // Opens the same root layer in a new stage and brings it to the same load state by
        // replaying the logged calls. It shares the layers with the live stage but none of its
        // composed results, which makes it the measure for the live one.
        UsdStageRefPtr fresh = UsdStage::Open(world.stages[s]->GetRootLayer());
        for (const auto& [loading, at] : world.loads[s]) {
            if (loading)
                fresh->Load(at);
            else
                fresh->Unload(at);
        }
        return fresh;
    };
    // What a fresh stage of each held stage's root layer describes, by
    // the root layer's identifier (a stage made by a step has none before).
    std::map<std::string, std::vector<std::string>> fresh;
    // And the nodes of each prim of that fresh stage.
    std::map<std::string, NodeLists> freshNodes;
    // And the work of opening it: its arc bookkeeping, built whole.
    std::map<std::string, uint64_t> freshOpening;
    const auto openFresh = [&freshStage](size_t s, uint64_t* work) {
        // The counter is shared by all stages, so only the difference around the opening is meant.
        // The replayed loads are part of it; describing the stage afterwards is not.
        const uint64_t before = Detail::compositionWork();
        UsdStageRefPtr composed = freshStage(s);
        *work = Detail::compositionWork() - before;
        return composed;
    };
    for (size_t s = 0; s < world.stages.size(); ++s) {
        // The result is dropped. Reading each live stage once before the first step means that
        // whatever a first reading costs is spent here and not charged to step 0.
        describeStage(world.stages[s]);
        const UsdStageRefPtr composed = openFresh(s, &freshOpening[world.stages[s]->GetRootLayer()->GetIdentifier()]);
        fresh[world.stages[s]->GetRootLayer()->GetIdentifier()] = describeStage(composed);
        freshNodes[world.stages[s]->GetRootLayer()->GetIdentifier()] = nodeListsOf(composed);
    }
    const auto usedLayers = [&heldStages]() {
        // Collects bare layer pointers by root layer. They are only compared with other pointers
        // later, never followed, so a set taken before the step may name a layer that the step
        // closes.
        std::map<std::string, std::set<const SdfLayer*>> used;
        for (const UsdStageRefPtr& stage : heldStages()) {
            std::set<const SdfLayer*>& layers = used[stage->GetRootLayer()->GetIdentifier()];
            for (const SdfLayerHandle& layer : stage->GetUsedLayers())
                layers.insert(layer.get());
        }
        return used;
    };
    for (size_t number = 0; number < steps; ++number) {
        world.edited = world.pick(world.stages.size());
        // Walks the table, taking off each weight until the number turns negative. The table
        // starts with the weights 1, 1 and 4: 0 selects the first entry, 1 the second, and 2 to 5
        // the third. As the number is below the sum of the weights, an entry is always found.
        int drawn = int(world.pick(size_t(weights)));
        const Operation* operation = &table.front();
        for (const Operation& candidate : table) {
            if ((drawn -= candidate.weight) < 0) {
                operation = &candidate;
                break;
            }
        }
        // Taken before the call, because a step may drop a layer from a stage. That stage no
        // longer uses the layer afterwards but has changed all the same, so both moments are
        // needed.
        const std::map<std::string, std::set<const SdfLayer*>> usedBefore = usedLayers();
        const std::map<std::string, std::map<SdfPath, std::string>> recordsBefore = recordsOf(world);
        // Calls on a stage edit its root layer; calls on a layer name it.
        Step step;
        step.layer = world.stage()->GetRootLayer().get();
        // Read after the snapshots above, so that gathering them is not charged to the step. The
        // call and the readings of the live stages that follow it are.
        const uint64_t before = Ptv::Usd::Detail::compositionWork();
        // A copy on purpose: the differences below need the counts as they were before the call.
        const Detail::PrimRoadWork roadBefore = Detail::primRoadWork();
        std::vector<Detail::PrimRoadEvent> events;
        // From here on composed prims are reported into the local list. The pointer has to be
        // cleared before the list goes out of scope, and before fresh stages are opened, whose own
        // composition would otherwise look like the step's.
        Detail::primRoadEvents = &events;
        world.lastPath = SdfPath();
        world.lastLayer = nullptr;
        world.defined = false;
        // Setting this variable prints the progress of every step. The second variable works only
        // together with it and writes out all layers before the call, which gives the input of a
        // failing step.
        if (std::getenv("USD_AUTHORING_DEBUG")) {
            std::fprintf(stderr, "== step %zu: %s on stage %zu\n", number, operation->name, world.edited);
            if (std::getenv("USD_AUTHORING_DUMP")) {
                std::vector<const SdfLayer*> layers;
                for (const UsdStageRefPtr& stage : heldStages())
                    layers.push_back(stage->GetRootLayer().get());
                for (const SdfLayerRefPtr& layer : world.layers)
                    layers.push_back(layer.get());
                for (const SdfLayerRefPtr& layer : world.made)
                    layers.push_back(layer.get());
                for (const SdfLayer* layer : layers) {
                    std::string text;
                    layer->ExportToString(&text);
                    std::fprintf(stderr, "-- %s\n%s\n", layer->GetIdentifier().c_str(), text.c_str());
                }
            }
        }
        operation->run(world, step);
        if (std::getenv("USD_AUTHORING_DEBUG"))
            std::fprintf(stderr, "   the call took %llu\n", (unsigned long long)(Ptv::Usd::Detail::compositionWork() - before));
        // Many operations leave the path to the world's last draw. It can stay empty, for stage
        // metadata for instance, and then no prim is looked up as a holder.
        if (step.path.IsEmpty())
            step.path = world.lastPath;
        // A call on a layer drawn edits that layer, not the stage's.
        if (world.lastLayer && step.layer == world.stage()->GetRootLayer().get())
            step.layer = world.lastLayer;
        // Records a call made or dropped along the way (the over a call on
        // a prim authors where the layer has none) are composed as records
        // that came or went, whatever the call set out to edit.
        const std::vector<std::pair<const SdfLayer*, SdfPath>> records = recordsChanged(world, recordsBefore);
        // An arc edit whose call made records on the way still takes the
        // holders of the edited arcs on the stepped road.
        const bool arcsEdited = step.cost == Cost::Arcs || step.cost == Cost::ArcLists;
        // Relies on the order in which the costs are declared: the larger one allows more. A step
        // that already claims `Stacks` keeps it. `arcsEdited` above is taken before this change,
        // since an arc edit raised to `Prims` still has holders on the stepped road.
        if (!records.empty() || world.defined)
            step.cost = std::max(step.cost, Cost::Prims);
        const std::vector<UsdStageRefPtr> held = heldStages();
        // All held stages are described before the events are switched off and the work is
        // counted. What a stage composes only when it is read thus belongs to the step that made
        // it necessary.
        std::vector<std::vector<std::string>> live;
        for (const UsdStageRefPtr& stage : held)
            live.push_back(describeStage(stage));
        Detail::primRoadEvents = nullptr;
        const uint64_t work = Ptv::Usd::Detail::compositionWork() - before;
        const Detail::PrimRoadWork& roadAfter = Detail::primRoadWork();
        const uint64_t steppedPrims = roadAfter.stepped - roadBefore.stepped;
        const uint64_t steppedNodes = roadAfter.arcNodesStepped - roadBefore.arcNodesStepped;
        // Both lists get their entry before any check, so a step that fails is still present in
        // them.
        run.stepWork.push_back(work);
        run.stepNodes.push_back(steppedNodes);
        uint64_t holdersChanged = 0;
        const std::map<std::string, std::set<const SdfLayer*>> usedAfter = usedLayers();
        const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(number) + ": "
            + operation->name + " on stage " + std::to_string(world.edited);
        // The work was counted over all stages together, so the allowance is summed over the
        // stages too and is compared only after the loop below.
        uint64_t allowed = baseWork;
        // The first prim a stage composed whole where the step does not
        // reach, with why the stepped road gave it up.
        const auto composedOutOfBound = [&](size_t s, const WholeBound& bound, const std::vector<std::string>& was,
                                            const std::vector<std::string>& now) -> std::string {
            // A prim the stage did not hold before the step has to be composed for the first time.
            // Only prims in this set can be at fault.
            std::set<std::string> existed;
            for (const auto& [path, state] : primsOf(was))
                existed.insert(path);
            const SdfLayer* root = held[s]->GetRootLayer().get();
            // Collects the reasons first, since a prim can have one event for being given up and
            // another for being composed whole, and the check below needs both. If a prim was
            // given up twice, the last reason stays.
            std::map<std::string, const char*> gaveUp;
            for (const Detail::PrimRoadEvent& event : events) {
                if (event.rootLayer == root && event.gaveUp)
                    gaveUp[event.path.GetString()] = event.gaveUp;
            }
            for (const Detail::PrimRoadEvent& event : events) {
                const std::string path = event.path.GetString();
                // An event without a reason tells that the prim was composed whole. Events of
                // other stages are told apart by their root layer.
                if (event.rootLayer != root || event.gaveUp || !existed.count(path) || bound.allows(path))
                    continue;
                const auto why = gaveUp.find(path);
                // A holder of the edited arcs may be composed whole only if the stepped road gave
                // it up for one of the accepted reasons; any other reason is reported in the
                // message.
                if (bound.stepping.count(path) && why != gaveUp.end() && byDesign(why->second))
                    continue;
                std::string text = what + ": stage " + std::to_string(s) + " composed " + path + " whole";
                if (why != gaveUp.end())
                    text += std::string(" (the stepped road gave it up: ") + why->second + ")";
                text += bound.stepping.count(path) ? ", a holder of the edited arcs, which steps in place"
                                                   : ", which the edit does not reach";
                text += " (edited at " + step.path.GetString() + ")";
                for (const auto* description : {&was, &now}) {
                    // The space after the path keeps /M from also matching the lines of /M/A.
                    for (const std::string& line : *description) {
                        if (line.compare(0, path.size() + 1, path + " ") == 0)
                            text += std::string(description == &was ? "\n  before: " : "\n  after:  ") + line;
                    }
                }
                return text;
            }
            return std::string();
        };
        // Completes the result for a failure: the text, the number of steps played including this
        // one, and the former warning handler. It returns a copy of the run, so callers return its
        // value at once.
        const auto fail = [&](const std::string& failure) {
            run.failure = failure;
            run.steps = number + 1;
            TfSetWarningHandler(previous);
            return run;
        };
        for (size_t s = 0; s < held.size(); ++s) {
            const std::string key = held[s]->GetRootLayer()->GetIdentifier();
            const auto uses = [&key](const std::map<std::string, std::set<const SdfLayer*>>& used,
                                     const SdfLayer* layer) {
                const auto found = used.find(key);
                return found != used.end() && found->second.count(layer) > 0;
            };
            // Looks at the layers used before and after the step, because an edit can both add a
            // layer to a stage and take one away. A load step names no layer and reaches only the
            // edited stage.
            const bool usesEdited = step.layer && (uses(usedBefore, step.layer) || uses(usedAfter, step.layer));
            bool usesRecords = false;
            for (const auto& [layer, path] : records)
                usesRecords = usesRecords || uses(usedBefore, layer) || uses(usedAfter, layer);
            // A stage that used no layer the step may have edited is as it
            // was; every stage now and then, and after layers came or went.
            const bool reached = step.everyStage || number % 16 == 15 || s == world.edited || usesEdited || usesRecords;
            // An unreached stage is not opened anew; its kept description is still valid and is
            // used for both sides. The empty bound then demands that none of its existing prims
            // was composed whole.
            if (!reached) {
                const auto kept = fresh.find(key);
                if (kept != fresh.end()) {
                    if (const std::string failure = composedOutOfBound(s, WholeBound(), kept->second, kept->second);
                        !failure.empty())
                        return fail(failure);
                }
                continue;
            }
            uint64_t opening = 0;
            const UsdStageRefPtr composed = openFresh(s, &opening);
            std::vector<std::string> now = describeStage(composed);
            // The lines must agree in number, order and text. This comes before any bound, because
            // the allowed work is derived from the fresh description and would mean nothing for a
            // stage that composed something else.
            if (live[s] != now) {
                std::ostringstream failure;
                failure << what << ": stage " << s << " composes otherwise than a fresh stage";
                // Runs to the longer of the two lists and reports only the first difference, as
                // one wrong prim often shifts or changes the lines after it.
                for (size_t i = 0; i < std::max(live[s].size(), now.size()); ++i) {
                    const std::string a = i < live[s].size() ? live[s][i] : "(none)";
                    const std::string b = i < now.size() ? now[i] : "(none)";
                    if (a != b) {
                        failure << "\n  line " << i << ":\n    edited: " << a << "\n    fresh:  " << b;
                        break;
                    }
                }
                run.failure = failure.str();
                run.steps = number + 1;
                TfSetWarningHandler(previous);
                return run;
            }
            // Two stages can describe the same prims and still use different layers, for example
            // when a sublayer without opinions was not dropped, so the layers are compared on
            // their own.
            if (describeLayers(held[s]) != describeLayers(composed)) {
                run.failure = what + ": stage " + std::to_string(s) + " uses other layers than a fresh stage";
                run.steps = number + 1;
                TfSetWarningHandler(previous);
                return run;
            }
            // A reference to the kept entry, which is empty for a stage made by this step; all its
            // prims then count as new. It must not be read after the entry is replaced at the end
            // of the loop.
            const std::vector<std::string>& was = fresh[key];
            NodeLists nowNodes;
            std::set<std::string> holders =
                step.layer && !step.path.IsEmpty() ? holdersOf(held[s], step.layer, step.path)
                                                   : std::set<std::string>();
            // Reads the cost after it may have been raised, unlike `arcsEdited`. For an arc edit
            // that also made a record this is false and the holders get no reduced charge, while
            // their stepped nodes are still counted below.
            const bool arcs = step.cost == Cost::Arcs || step.cost == Cost::ArcLists;
            uint64_t changed = allowedWork(was, now, arcs ? holders : std::set<std::string>());
            if (arcsEdited) {
                // The holders the stepped road took: those it stepped (no
                // prim composed whole) and those it gave up.
                const SdfLayer* root = held[s]->GetRootLayer().get();
                // Starts from all holders, takes out those composed whole and then puts back those
                // the stepped road gave up. The second pass must come last, as a prim that was
                // given up can also appear as composed whole, and the nodes it stepped until then
                // are to be accounted for.
                std::set<std::string> taken = holders;
                for (const Detail::PrimRoadEvent& event : events) {
                    if (event.rootLayer == root && !event.gaveUp)
                        taken.erase(event.path.GetString());
                }
                for (const Detail::PrimRoadEvent& event : events) {
                    if (event.rootLayer == root && event.gaveUp && holders.count(event.path.GetString()))
                        taken.insert(event.path.GetString());
                }
                nowNodes = nodeListsOf(composed);
                holdersChanged += nodesChanged(freshNodes[key], nowNodes, taken);
            }
            // Records and states of prims are taken by composing the prims
            // holding them again, with what lies below them; so are those
            // holding records that came.
            if (step.cost == Cost::Prims) {
                // Adds the prims that hold any record that came or changed, since the step's own
                // path covers only one place. Defining /N/D, for instance, may also create the
                // record of /N.
                for (const auto& [layer, path] : records) {
                    const std::set<std::string> holding = holdersOf(held[s], layer, path);
                    holders.insert(holding.begin(), holding.end());
                }
                const std::map<std::string, uint64_t> wasBelow = subtreeNodes(primsOf(was));
                const std::map<std::string, uint64_t> isBelow = subtreeNodes(primsOf(now));
                for (const std::string& holder : holders) {
                    const std::string parent = SdfPath(holder).GetParentPath().GetString();
                    // Charges the holder and its parent with their subtrees, as they were and as
                    // they are. For a root prim the parent is "/", which stands for the whole
                    // stage. Subtrees that overlap are counted more than once, which only widens
                    // the bound.
                    for (const std::string& at : {holder, parent}) {
                        if (const auto found = wasBelow.find(at); found != wasBelow.end())
                            changed += found->second;
                        if (const auto found = isBelow.find(at); found != isBelow.end())
                            changed += found->second;
                    }
                }
                // Adds the edited path itself even if nothing holds a record there. This is what
                // gives load steps their allowance: they name no layer and so have no holders.
                if (s == world.edited) {
                    const std::string edited = step.path.GetString();
                    if (const auto found = wasBelow.find(edited); found != wasBelow.end())
                        changed += found->second;
                    if (const auto found = isBelow.find(edited); found != isBelow.end())
                        changed += found->second;
                }
            }
            if (std::getenv("USD_AUTHORING_DEBUG")) {
                std::fprintf(stderr, "stage %zu (at %s): changed %llu, holders", s, step.path.GetString().c_str(),
                             (unsigned long long)changed);
                for (const std::string& holder : holders)
                    std::fprintf(stderr, " %s", holder.c_str());
                std::fprintf(stderr, "\n");
            }
            // The stages that use the edited layer may be built whole, so the size of the stage
            // before and after is allowed. The other stages checked in the same step get nothing
            // extra.
            if (step.cost == Cost::Stacks && usesEdited)
                changed += subtreeNodes(primsOf(was))["/"] + subtreeNodes(primsOf(now))["/"];
            // Setting a list whole means comparing it entry by entry even if little changes, so
            // its length is allowed for in each checked stage, apart from any nodes that changed.
            if (step.cost == Cost::ArcLists)
                changed += step.listSize * 4;
            // The arc bookkeeping follows every arc the stage's layers reach,
            // also those below prims that compose no node of them (an
            // inactive prim's, a record no prim is defined by): the ranges,
            // sites and arcs that came or went are work a fresh stage's
            // opening tells apart from the one before, which no change of
            // the prims' nodes shows.
            const uint64_t opened = freshOpening[key];
            // The difference without sign, written so that the unsigned subtraction cannot wrap.
            // For a stage made by this step the earlier value is zero, and the full opening is
            // allowed.
            const uint64_t bookkeeping = opening > opened ? opening - opened : opened - opening;
            freshOpening[key] = opening;
            allowed += workPerChange * changed + bookkeepingShare * bookkeeping;
            // What the step may compose whole in the stage.
            WholeBound bound;
            {
                // A prim whose type, specifier or state flags changed, or
                // that came or went, with what lies below it.
                std::map<std::string, std::string> heads;
                // The map holds the old heads, and each prim still present is taken out of it.
                // What is left at the end are the prims that went, which count as changed like
                // those that came or have another head.
                for (const auto& [path, state] : primsOf(was))
                    heads[path] = state.head;
                for (const auto& [path, state] : primsOf(now)) {
                    const auto found = heads.find(path);
                    if (found == heads.end() || found->second != state.head)
                        bound.subtree(path);
                    if (found != heads.end())
                        heads.erase(found);
                }
                for (const auto& [path, head] : heads)
                    bound.subtree(path);
            }
            if (step.everyStage || (step.cost == Cost::Stacks && usesEdited)) {
                // Stages that see a layer come or go, or use an edited stack, may compose
                // anything. Their result is still compared with the fresh stage; only the check on
                // single prims has no effect.
                bound.everything = true;
            } else if (step.cost == Cost::Prims) {
                // The prims holding a node at or below the record, before
                // the step or after it.
                const auto reach = [&](const SdfLayer* layer, const SdfPath& path) {
                    // `std::as_const` gives both pointers the same type, which the braced list
                    // needs because `now` itself is not const. Both descriptions are searched,
                    // since a record that went has holders only in the first and one that came
                    // only in the second.
                    for (const std::vector<std::string>* description : {&was, &std::as_const(now)}) {
                        for (const std::string& holder : holdersIn(*description, layer, path)) {
                            bound.subtree(holder);
                            // The parent may be composed again, but not its other children: it
                            // goes into `prims` only and not into `below`.
                            bound.prims.insert(SdfPath(holder).GetParentPath().GetString());
                        }
                        // The prims whose arcs aim there: their targets came
                        // or went.
                        for (const std::string& aiming : aimingIn(*description, layer, path))
                            bound.subtree(aiming);
                    }
                };
                if (step.layer && !step.path.IsEmpty())
                    reach(step.layer, step.path);
                for (const auto& [layer, path] : records)
                    reach(layer, path);
                if (s == world.edited && !step.path.IsEmpty()) {
                    // A load or unload is the stage's own: it may take the
                    // ancestors it loads, below the root prim.
                    SdfPath top = step.path;
                    // Only a load step has no layer, so for all other steps the loop does nothing.
                    // For a load at /M/A/C it climbs to /M, because loading a prim may load its
                    // ancestors; at the root path it stops at once.
                    while (!step.layer && !top.IsAbsoluteRootPath() && !top.IsRootPrimPath())
                        top = top.GetParentPath();
                    bound.subtree(top.GetString());
                    bound.prims.insert(top.GetParentPath().GetString());
                }
            } else if (arcs) {
                // The holders found on the live stage are joined by those that the two
                // descriptions show at exactly this path, so that a prim that held the record only
                // before the step is treated alike.
                bound.stepping = holders;
                for (const std::vector<std::string>* description : {&was, &std::as_const(now)}) {
                    const std::set<std::string> held = holdersIn(*description, step.layer, step.path, true);
                    bound.stepping.insert(held.begin(), held.end());
                }
                // Holders are put into `below` but not into `prims`: their descendants may be
                // composed whole, while they themselves are expected to step in place.
                for (const std::string& holder : bound.stepping)
                    bound.below.insert(holder);
                // The prims holding the other sites whose followed arcs the
                // edit changed (an arc that came to close a cycle, or ceased
                // to, reaches another range or none) step in place as the
                // holders do, and what lies below them follows their nodes:
                // a fresh stage composes their nodes otherwise too.
                const NodeLists& nodesBefore = freshNodes[key];
                // The new node lists are filled in whenever this branch runs, as a step that still
                // has an arc cost was also noted as an arc edit. Prims that did not exist before
                // are skipped, since composing them for the first time is allowed anyway.
                for (const auto& [path, nodes] : nowNodes) {
                    const auto old = nodesBefore.find(path);
                    if (old != nodesBefore.end() && old->second != nodes)
                        bound.below.insert(path);
                }
                for (const std::vector<std::string>* description : {&was, &std::as_const(now)}) {
                    for (const std::string& holder : holdersIn(*description, step.layer, step.path)) {
                        // Prims holding a record below the edited one are not on the stepped road
                        // themselves, so they may be composed whole. Those that also hold the
                        // edited record keep the stricter rule.
                        if (!bound.stepping.count(holder))
                            bound.subtree(holder);
                    }
                }
            }
            if (const std::string failure = composedOutOfBound(s, bound, was, now); !failure.empty())
                return fail(failure);
            // The fresh results become the "before" side of the next step. The move empties `now`
            // and changes what `was` refers to, so nothing may use either after this point.
            fresh[key] = std::move(now);
            // The lists are computed here for steps that edited no arcs, as the next arc step
            // needs a state to compare with. For an arc edit they exist already and are moved.
            freshNodes[key] = arcsEdited ? std::move(nowNodes) : nodeListsOf(composed);
        }
        // The stepped road's nodes: what its holders gained and lost, and
        // the places each prim it stepped (or gave up) settles.
        uint64_t givenUp = 0;
        for (const Detail::PrimRoadEvent& event : events) {
            givenUp += event.gaveUp ? 1 : 0;
            if (event.gaveUp && std::getenv("USD_AUTHORING_DEBUG"))
                std::fprintf(stderr, "gave up %s of %s: %s\n", event.path.GetString().c_str(),
                             event.rootLayer->GetIdentifier().c_str(), event.gaveUp);
        }
        // Four for each node the holders gained or lost, and a fixed share for each prim the
        // stepped road handled. With 3 nodes changed, 2 prims stepped and 1 given up this is 4 * 3
        // + 16 * 3 = 60. The counts cover all stages of the step.
        const uint64_t nodesAllowed = 4 * holdersChanged + 16 * (steppedPrims + givenUp);
        // The lower limit of 1 avoids a division by zero for the many steps that touch no arcs;
        // their share is then 0.
        run.worstSteppedShare = std::max(run.worstSteppedShare, double(steppedNodes) / double(std::max<uint64_t>(nodesAllowed, 1)));
        if (steppedNodes > nodesAllowed)
            return fail(what + ": the stepped road put in and took out " + std::to_string(steppedNodes) + " nodes in "
                        + std::to_string(steppedPrims) + " prims, " + std::to_string(nodesAllowed)
                        + " allowed for the nodes their holders gained and lost");
        run.worstShareOfBound = std::max(run.worstShareOfBound, double(work) / double(allowed));
        if (std::getenv("USD_AUTHORING_DEBUG"))
            std::fprintf(stderr, "%s: work %llu allowed %llu\n", what.c_str(), (unsigned long long)work,
                         (unsigned long long)allowed);
        // Too much work does not end the run, because the composed result is already known to be
        // right. Each case is recorded with its shape, so that a caller can judge how frequent and
        // how large they are.
        if (work > allowed) {
            ++run.stepsOverWork;
            // The road the step took: the reasons the stepped road gave
            // prims up, else whether prims were composed whole or stepped.
            std::set<std::string> reasons;
            // Counts the events without a reason. It matters only when no prim was given up, as
            // the reasons take precedence in the text below.
            size_t whole = 0;
            for (const Detail::PrimRoadEvent& event : events) {
                if (event.gaveUp)
                    reasons.insert(event.gaveUp);
                else
                    ++whole;
            }
            std::string road;
            for (const std::string& reason : reasons)
                road += (road.empty() ? "gave up: " : "; ") + reason;
            // Without any reason the road is named by what happened: prims composed whole, else
            // prims stepped in place, else neither, which leaves only the arc bookkeeping to have
            // used the work.
            if (road.empty())
                road = whole > 0 ? "prims composed whole" : steppedPrims > 0 ? "stepped in place" : "bookkeeping alone";
            run.overWorkShapes.push_back(OverWork{operation->name, road, double(work) / double(allowed), what});
            // Keeps the message of the first such step only; the later ones are found in
            // `overWorkShapes`.
            if (run.overWork.empty())
                run.overWork = what + ": " + std::to_string(work) + " units of composition work, "
                    + std::to_string(allowed) + " allowed for what it changed";
        }
    }
    // Reached only if no step failed, so the number of steps equals the one asked for and the
    // failure text was never set.
    run.steps = steps;
    TfSetWarningHandler(previous);
    return run;
}

} // namespace UsdTest
