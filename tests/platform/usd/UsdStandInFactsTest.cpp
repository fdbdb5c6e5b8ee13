// The USD facts the scene code relies on, one row each: composition,
// traversal predicates, fallbacks, authoring rules, bindings and notices.

#include "platform/usd/SdfLayer.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfType.h"
#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxSphereLight.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Ptv::Usd;

namespace {

// The text is not checked here: malformed text such as "/A/" or "/A//B" gives an empty path, so a
// typo in a row shows up as a failed lookup.
SdfPath p(const char* text)
{
    return SdfPath(text);
}

// Keeps the order of the walk, so a comparison with the result checks the order of the prims as
// well as which ones are there. Without a schema every prim of the range is listed; with one,
// prims of derived types match too, as a Mesh does for "Gprim".
std::vector<std::string> pathTexts(UsdPrimRange range, const TfToken& schema = TfToken())
{
    std::vector<std::string> paths;
    for (const UsdPrim& prim : range) {
        if (schema.IsEmpty() || prim.isA(schema))
            paths.push_back(prim.GetPath().GetString());
    }
    return paths;
}

/// A source stage whose default prim /Asset holds the mesh /Asset/Geo.
UsdStageRefPtr assetStage()
{
    UsdStageRefPtr asset = UsdStage::CreateInMemory();
    UsdGeomXform::Define(asset, p("/Asset"));
    UsdGeomMesh::Define(asset, p("/Asset/Geo"));
    // The references and payloads below name this layer without a prim path, so they reach /Asset
    // through the default prim; without it they would have no target.
    asset->SetDefaultPrim(asset->GetPrimAtPath(p("/Asset")));
    return asset;
}

/// A stage with one prim of every state the default predicate tests.
struct PredicateScene
{
    // The arcs name the asset by its layer's identifier, a plain string, so the scene holds the
    // stage itself to keep that layer findable. Both stages exist before the constructor body
    // authors anything.
    UsdStageRefPtr asset = assetStage();
    UsdStageRefPtr stage = UsdStage::CreateInMemory();

    PredicateScene()
    {
        const std::string assetId = asset->GetRootLayer()->GetIdentifier();
        UsdGeomXform::Define(stage, p("/World"));
        UsdGeomMesh::Define(stage, p("/World/Active"));
        // Also creates /World/Inactive as an untyped def. The mesh below it is there to be left
        // out of the walks once its parent is inactive.
        UsdGeomMesh::Define(stage, p("/World/Inactive/Child"));
        stage->GetPrimAtPath(p("/World/Inactive")).SetActive(false);
        // Typed as a Mesh, so that in a walk filtered by schema it is the missing def, not the
        // type, that leaves it out. The class prim below is typed for the same reason.
        stage->OverridePrim(p("/World/OverOnly")).SetTypeName(TfToken("Mesh"));
        stage->CreateClassPrim(p("/Class")).SetTypeName(TfToken("Mesh"));
        // Payloads compose without a call to Load, so this prim shows /World/Loaded/Geo at once.
        // Its twin on the next line differs only by the Unload that follows.
        UsdGeomXform::Define(stage, p("/World/Loaded")).GetPrim().GetPayloads().AddPayload(assetId);
        UsdGeomXform::Define(stage, p("/World/Unloaded")).GetPrim().GetPayloads().AddPayload(assetId);
        stage->Unload(p("/World/Unloaded"));
        // The reference brings in /World/Instance/Geo; the instanceable flag then turns that child
        // into an instance proxy, which the default predicate does not enter.
        const UsdPrim instance = UsdGeomXform::Define(stage, p("/World/Instance")).GetPrim();
        instance.GetReferences().AddReference(assetId);
        instance.SetInstanceable(true);
    }
};

/// Counts the notices of one type it receives.
class NoticeCounter : public TfWeakBase
{
public:
    // Adds to what earlier notices left and clears nothing, so the members hold totals since
    // registration. A notice counts once however many paths it carries, which lets a row check
    // notices and paths apart.
    void onObjectsChanged(const UsdNotice::ObjectsChanged& notice, const UsdStageWeakPtr&)
    {
        ++objectsChanged;
        for (const SdfPath& path : notice.GetChangedInfoOnlyPaths())
            changedPaths.push_back(path.GetString());
        for (const SdfPath& path : notice.GetResyncedPaths())
            resyncedPaths.push_back(path.GetString());
    }

    int objectsChanged = 0;
    // Paths whose values or fields changed while the prim structure stayed, such as
    // "/root/child/Geo.visibility".
    std::vector<std::string> changedPaths;
    // Paths whose prims must be composed anew, such as "/root/child/Added" for a prim that was
    // just defined.
    std::vector<std::string> resyncedPaths;
};

struct Fact
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores, as GoogleTest demands of parameter names.
    const char* name;
    // Builds its own stages and listeners on each run, so rows share no scene state and may run
    // alone or in another order.
    std::function<void()> check;
};

// The table is a function-local static, built on the first call and returned by reference
// afterwards. A new fact needs just a new row: the instantiation at the end of the file makes a
// test of it.
const std::vector<Fact>& facts()
{
    static const std::vector<Fact> table = {
        {"SchemaWalkSkipsInactiveUnloadedOverAndClassAndEntersInstances",
         [] {
             PredicateScene scene;
             const TfToken mesh("Mesh");
             // With instance proxies allowed the walk enters /World/Instance as well. The paths
             // come in the order in which the scene defined their parents: Active, Loaded,
             // Instance.
             EXPECT_EQ(pathTexts(scene.stage->Traverse(UsdTraverseInstanceProxies(UsdPrimDefaultPredicate)), mesh),
                       (std::vector<std::string>{"/World/Active", "/World/Loaded/Geo", "/World/Instance/Geo"}));
             EXPECT_EQ(pathTexts(scene.stage->Traverse(), mesh),
                       (std::vector<std::string>{"/World/Active", "/World/Loaded/Geo"}));
             // Looking a prim up by path reaches inside an instance, though the plain walk above
             // stops at it.
             EXPECT_TRUE(scene.stage->GetPrimAtPath(p("/World/Instance/Geo")).IsInstanceProxy());
         }},
        {"TraverseAllVisitsEveryStateButNotInsideInstancesOrUnloadedPayloads",
         [] {
             PredicateScene scene;
             // /World/Inactive is listed without its Child, and /World/Unloaded and
             // /World/Instance without Geo. /Class comes last because it is a root prim defined
             // after /World.
             EXPECT_EQ(pathTexts(scene.stage->TraverseAll()),
                       (std::vector<std::string>{"/World", "/World/Active", "/World/Inactive", "/World/OverOnly",
                                                 "/World/Loaded", "/World/Loaded/Geo", "/World/Unloaded",
                                                 "/World/Instance", "/Class"}));
             // An unloaded prim stays on the stage and only loses what its payload brings, while
             // the child of an inactive prim is not there at all.
             EXPECT_FALSE(scene.stage->GetPrimAtPath(p("/World/Unloaded")).IsLoaded());
             EXPECT_FALSE(scene.stage->GetPrimAtPath(p("/World/Inactive/Child")).IsValid());
         }},
        {"RootPrimsOfTheRootLayerAloneWhileSublayerPrimsComposeAtTheirPaths",
         [] {
             UsdStageRefPtr sub = UsdStage::CreateInMemory();
             UsdGeomMesh::Define(sub, p("/FromSub/Mesh"));
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             UsdGeomXform::Define(stage, p("/Own"));
             // Pushing to the returned list edits the layer itself, so the stage composes the
             // sublayer without a further call.
             stage->GetRootLayer()->GetSubLayerPaths().push_back(sub->GetRootLayer()->GetIdentifier());
             // Asks the layer, not the stage: a layer answers with its own records alone, so
             // /FromSub is missing here though the stage shows it below.
             std::vector<std::string> rootSpecs;
             for (const SdfPrimSpecHandle& spec : stage->GetRootLayer()->GetRootPrims())
                 rootSpecs.push_back(spec->GetPath().GetString());
             EXPECT_EQ(rootSpecs, (std::vector<std::string>{"/Own"}));
             EXPECT_TRUE(UsdGeomMesh(stage->GetPrimAtPath(p("/FromSub/Mesh"))));
             // The root layer is stronger than its sublayers, so its own child name comes first.
             EXPECT_EQ(stage->GetPseudoRoot().GetChildrenNames(),
                       (TfTokenVector{TfToken("Own"), TfToken("FromSub")}));
         }},
        {"ReferenceContentAppearsAtTheMappedPathsWithItsValues",
         [] {
             UsdStageRefPtr source = UsdStage::CreateInMemory();
             UsdGeomXform::Define(source, p("/World"));
             UsdGeomMesh::Define(source, p("/World/Geo/Mesh")).CreatePointsAttr().Set(VtArray<GfVec3f>{GfVec3f(1, 2, 3)});
             source->SetDefaultPrim(source->GetPrimAtPath(p("/World")));
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             // An over is enough to carry a reference. The arc maps the source's default prim
             // /World onto /root/child, so /World/Geo/Mesh is found at /root/child/Geo/Mesh.
             stage->OverridePrim(p("/root/child")).GetReferences().AddReference(
                 source->GetRootLayer()->GetIdentifier());
             VtArray<GfVec3f> points;
             EXPECT_TRUE(UsdGeomMesh(stage->GetPrimAtPath(p("/root/child/Geo/Mesh"))).GetPointsAttr().Get(&points));
             EXPECT_EQ(points, (VtArray<GfVec3f>{GfVec3f(1, 2, 3)}));
             // The source's own path must not leak into the referencing stage.
             EXPECT_FALSE(stage->GetPrimAtPath(p("/World")).IsValid());
         }},
        {"EditsOfAReferencedLayerNotifyTheReferencingStageAtTheMappedPath",
         [] {
             UsdStageRefPtr source = assetStage();
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             stage->DefinePrim(p("/root/child")).GetReferences().AddReference(
                 source->GetRootLayer()->GetIdentifier());
             NoticeCounter counter;
             // Registered after the reference is authored, so that the notices of setting up the
             // scene do not reach the counter.
             TfNotice::Key key = TfNotice::Register(TfWeakPtr<NoticeCounter>(&counter),
                                                    &NoticeCounter::onObjectsChanged, UsdStageWeakPtr(stage));
             // Both edits go to the source stage, while the counter listens to the referencing
             // one. /Asset maps to /root/child, so /Asset/Geo.visibility is told as
             // /root/child/Geo.visibility. A changed value is an info-only change; a new prim is a
             // resync.
             UsdGeomMesh(source->GetPrimAtPath(p("/Asset/Geo"))).MakeInvisible();
             UsdGeomMesh::Define(source, p("/Asset/Added"));
             TfNotice::Revoke(key);
             EXPECT_EQ(counter.changedPaths, (std::vector<std::string>{"/root/child/Geo.visibility"}));
             EXPECT_EQ(counter.resyncedPaths, (std::vector<std::string>{"/root/child/Added"}));
             EXPECT_TRUE(stage->GetPrimAtPath(p("/root/child/Added")).IsValid());
         }},
        {"RemovingTheOverOfAReferencedPrimLeavesThePrim",
         [] {
             UsdStageRefPtr source = assetStage();
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             stage->DefinePrim(p("/root")).GetReferences().AddReference(source->GetRootLayer()->GetIdentifier());
             // Authors an over of /root/Geo in the stage's own layer, next to the mesh that comes
             // through the reference. That over is all RemovePrim can take away here.
             UsdGeomMesh(stage->GetPrimAtPath(p("/root/Geo"))).MakeInvisible();
             EXPECT_TRUE(stage->RemovePrim(p("/root/Geo")));
             EXPECT_TRUE(stage->GetPrimAtPath(p("/root/Geo")).IsValid());
             // The first call took the local record, so nothing is left in the stage's layer to
             // remove, though the prim itself still composes.
             EXPECT_FALSE(stage->RemovePrim(p("/root/Geo")));
             // The opinion that made the mesh invisible went with the record, and what is left is
             // the fallback.
             EXPECT_FALSE(UsdGeomMesh(stage->GetPrimAtPath(p("/root/Geo"))).GetVisibilityAttr().HasAuthoredValue());
         }},
        {"StageMetricsFallBackToCentimetresAndYUp",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             EXPECT_EQ(UsdGeomGetStageMetersPerUnit(stage), 0.01);
             // The getter answers 0.01 whether or not it was authored, so code that must know the
             // difference has to ask this question as well.
             EXPECT_FALSE(UsdGeomStageHasAuthoredMetersPerUnit(stage));
             EXPECT_EQ(UsdGeomGetStageUpAxis(stage), TfToken("Y"));
             UsdGeomSetStageMetersPerUnit(stage, 1.0);
             EXPECT_TRUE(UsdGeomStageHasAuthoredMetersPerUnit(stage));
             EXPECT_EQ(UsdGeomGetStageMetersPerUnit(stage), 1.0);
         }},
        {"SchemaFallbacksExistBeforeAuthoring",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, p("/Mesh"));
             TfToken value;
             EXPECT_TRUE(mesh.GetSubdivisionSchemeAttr().Get(&value));
             EXPECT_EQ(value, TfToken("catmullClark"));
             EXPECT_TRUE(mesh.GetVisibilityAttr().Get(&value));
             EXPECT_EQ(value, TfToken("inherited"));
             EXPECT_TRUE(mesh.GetPurposeAttr().Get(&value));
             EXPECT_EQ(value, TfToken("default"));
             // A fallback counts as a value but not as an authored one. Use IsAuthored to tell
             // whether a layer holds an opinion.
             EXPECT_TRUE(mesh.GetSubdivisionSchemeAttr().HasValue());
             EXPECT_FALSE(mesh.GetSubdivisionSchemeAttr().IsAuthored());
             // Points are declared by the schema without a fallback: the attribute is valid and
             // still has no value. Validity alone does not mean that Get succeeds.
             EXPECT_TRUE(mesh.GetPointsAttr().IsValid());
             EXPECT_FALSE(mesh.GetPointsAttr().HasValue());
             EXPECT_FALSE(stage->GetPrimAtPath(p("/Mesh")).GetAttribute(TfToken("notDeclared")).IsValid());
         }},
        {"DefineAuthorsUntypedDefsForMissingAncestors",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             UsdGeomMesh::Define(stage, p("/a/b/c"));
             const SdfLayerHandle layer = stage->GetRootLayer();
             // Looks at the records in the layer, since a composed prim alone would not show which
             // specifier and type name were written for the ancestors.
             for (const char* ancestor : {"/a", "/a/b"}) {
                 EXPECT_EQ(layer->GetPrimAtPath(p(ancestor))->GetSpecifier(), SdfSpecifierDef) << ancestor;
                 EXPECT_TRUE(layer->GetPrimAtPath(p(ancestor))->GetTypeName().IsEmpty()) << ancestor;
             }
             EXPECT_TRUE(stage->GetPrimAtPath(p("/a/b/c")).IsDefined());
         }},
        {"OverridePrimOnAnExistingPrimAuthorsNothing",
         [] {
             UsdStageRefPtr source = assetStage();
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             stage->DefinePrim(p("/root")).GetReferences().AddReference(source->GetRootLayer()->GetIdentifier());
             // Comparing the whole text of the layer before and after catches any record the call
             // might leave, not just one at /root/Geo.
             std::string before;
             std::string after;
             stage->GetRootLayer()->ExportToString(&before);
             EXPECT_TRUE(stage->OverridePrim(p("/root/Geo")).IsValid());
             stage->GetRootLayer()->ExportToString(&after);
             EXPECT_EQ(before, after);
             EXPECT_FALSE(stage->GetRootLayer()->GetPrimAtPath(p("/root/Geo")));
         }},
        {"AddXformOpRefusesANameAlreadyInTheOrder",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const UsdGeomXform xform = UsdGeomXform::Define(stage, p("/X"));
             // An op converts to true when it was added and to false when refused, so callers can
             // test the result directly.
             EXPECT_TRUE(xform.AddTranslateOp());
             EXPECT_FALSE(xform.AddTranslateOp());
             // The suffix makes another op name, and so does the inverse flag on the next line.
             // The order ends with three ops: translate, translate with pivot, and its inverse.
             // The refused one left no entry.
             EXPECT_TRUE(xform.AddTranslateOp(UsdGeomXformOp::PrecisionDouble, TfToken("pivot")));
             EXPECT_TRUE(xform.AddTranslateOp(UsdGeomXformOp::PrecisionDouble, TfToken("pivot"), true));
             EXPECT_EQ(xform.GetOrderedXformOps().size(), 3u);
         }},
        {"BoundMaterialIsTheNearestUnlessAnAncestorIsStronger",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const UsdShadeMaterial near = UsdShadeMaterial::Define(stage, p("/Looks/Near"));
             const UsdShadeMaterial far = UsdShadeMaterial::Define(stage, p("/Looks/Far"));
             const UsdPrim group = UsdGeomXform::Define(stage, p("/Group")).GetPrim();
             const UsdPrim mesh = UsdGeomMesh::Define(stage, p("/Group/Mesh")).GetPrim();
             // The group binds Far and the mesh below it binds Near. With plain bindings the one
             // nearest to the mesh wins.
             UsdShadeMaterialBindingAPI(group).Bind(far);
             UsdShadeMaterialBindingAPI(mesh).Bind(near);
             EXPECT_EQ(UsdShadeMaterialBindingAPI(mesh).ComputeBoundMaterial().GetPath(), p("/Looks/Near"));
             // Binds the same material again, now with a strength that overrides the descendants,
             // so Far wins over the mesh's own binding, which is still authored.
             UsdShadeMaterialBindingAPI(group).Bind(far, UsdShadeTokens->strongerThanDescendants);
             EXPECT_EQ(UsdShadeMaterialBindingAPI(mesh).ComputeBoundMaterial().GetPath(), p("/Looks/Far"));
             // A target that is no material is passed over.
             UsdShadeMaterialBindingAPI(group).Bind(far);
             // /Group is an Xform. The lookup does not stop with an empty result at the mesh's own
             // binding but goes on to the ancestor, which binds Far.
             UsdShadeMaterialBindingAPI(mesh).GetDirectBindingRel().SetTargets({p("/Group")});
             EXPECT_EQ(UsdShadeMaterialBindingAPI(mesh).ComputeBoundMaterial().GetPath(), p("/Looks/Far"));
         }},
        {"CamerasAndLightsAreNoGprimsWhileInstancedMeshesAre",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const TfToken gprim("Gprim");
             EXPECT_FALSE(UsdGeomCamera::Define(stage, p("/Cam")).GetPrim().isA(gprim));
             EXPECT_FALSE(UsdLuxDomeLight::Define(stage, p("/Dome")).GetPrim().isA(gprim));
             EXPECT_FALSE(UsdLuxSphereLight::Define(stage, p("/Sphere")).GetPrim().isA(gprim));
             // The stage holds just the camera and the two lights, so an empty list shows that
             // none of them passes as a Gprim in a walk either.
             EXPECT_TRUE(pathTexts(stage->Traverse(UsdTraverseInstanceProxies(UsdPrimDefaultPredicate)), gprim).empty());
             PredicateScene scene;
             EXPECT_TRUE(scene.stage->GetPrimAtPath(p("/World/Instance/Geo")).isA(gprim));
         }},
        {"UnassignedIndicesOfAPartialFamily",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, p("/Mesh"));
             const TfToken family("materialBind");
             // The subsets hold faces 0, 2 and 4 of a mesh taken to have 6, which leaves 1, 3 and
             // 5 unassigned. No face is in both, so they are valid as nonOverlapping, but a
             // partition would have to cover the three left over.
             UsdGeomSubset::CreateGeomSubset(mesh, TfToken("A"), UsdGeomTokens->face, VtArray<int>{0, 2}, family);
             UsdGeomSubset::CreateGeomSubset(mesh, TfToken("B"), UsdGeomTokens->face, VtArray<int>{4}, family);
             const std::vector<UsdGeomSubset> subsets = UsdGeomSubset::GetGeomSubsets(mesh, TfToken(), family);
             EXPECT_EQ(UsdGeomSubset::GetUnassignedIndices(subsets, 6), (VtArray<int>{1, 3, 5}));
             EXPECT_TRUE(UsdGeomSubset::ValidateSubsets(subsets, 6, UsdGeomTokens->nonOverlapping));
             EXPECT_FALSE(UsdGeomSubset::ValidateSubsets(subsets, 6, UsdGeomTokens->partition));
             // The family is not passed here, so the binding API must look for "materialBind" by
             // itself; the subsets above have to be made with that name.
             EXPECT_EQ(UsdShadeMaterialBindingAPI(mesh.GetPrim()).GetMaterialBindSubsets().size(), 2u);
         }},
        {"ClearingCustomDataWithTheEmptyKeyPathErasesAll",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const UsdPrim prim = stage->DefinePrim(p("/P"));
             // A colon in a key opens a nested dictionary, so this value lies under "note" inside
             // "user".
             prim.SetCustomDataByKey(TfToken("user:note"), VtValue(std::string("keep")));
             prim.SetCustomDataByKey(TfToken("ostrel:runtime:flag"), VtValue(std::string("1")));
             // Takes the last entry out of "runtime", and that dictionary and "ostrel" around it
             // are then empty and go too. Hence the lookup of "ostrel" below finds nothing, while
             // "user:note" stays.
             prim.ClearCustomDataByKey(TfToken("ostrel:runtime:flag"));
             EXPECT_EQ(prim.GetCustomDataByKey(TfToken("user:note")), VtValue(std::string("keep")));
             EXPECT_TRUE(prim.GetCustomDataByKey(TfToken("ostrel")).IsEmpty());
             prim.ClearCustomDataByKey(TfToken());
             EXPECT_FALSE(prim.HasAuthoredCustomData());
         }},
        {"UnknownTypeHasTheTypeidOfVoid",
         [] {
             EXPECT_TRUE(TfType::FindByName("NoSuchType").IsUnknown());
             // Code may compare the typeid without first asking whether the type is known: an
             // unknown name matches void and no value type.
             EXPECT_EQ(TfType::FindByName("NoSuchType").GetTypeid(), typeid(void));
             EXPECT_EQ(TfType::FindByName("GfVec3f").GetTypeid(), typeid(GfVec3f));
             EXPECT_EQ(VtValue(VtArray<GfVec2f>()).GetTypeName(), "VtArray<GfVec2f>");
             // Texture coordinates and plain float pairs hold the same value type, yet their type
             // names differ. Compare GetType to ask how data is stored, and the names to ask what
             // it is meant for.
             EXPECT_EQ(SdfValueTypeNames->TexCoord2fArray.GetType(), SdfValueTypeNames->Float2Array.GetType());
             EXPECT_NE(SdfValueTypeNames->TexCoord2fArray, SdfValueTypeNames->Float2Array);
         }},
        {"NoticesOfAnotherStageNeverReachAListenerOfOneSender",
         [] {
             UsdStageRefPtr watched = UsdStage::CreateInMemory();
             UsdStageRefPtr other = UsdStage::CreateInMemory();
             NoticeCounter counter;
             TfNotice::Key key = TfNotice::Register(TfWeakPtr<NoticeCounter>(&counter),
                                                    &NoticeCounter::onObjectsChanged, UsdStageWeakPtr(watched));
             // Both stages get a prim of the same path, so that only the sender can tell their
             // notices apart.
             other->DefinePrim(p("/Same"));
             EXPECT_EQ(counter.objectsChanged, 0);
             watched->DefinePrim(p("/Same"));
             EXPECT_EQ(counter.objectsChanged, 1);
             TfNotice::Revoke(key);
             // The key was revoked just before, so this edit of the watched stage must leave the
             // count at 1.
             watched->DefinePrim(p("/Other"));
             EXPECT_EQ(counter.objectsChanged, 1);
         }},
        {"OneAuthoringCallIsOneNotice",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, p("/A/Mesh"));
             NoticeCounter counter;
             TfNotice::Key key = TfNotice::Register(TfWeakPtr<NoticeCounter>(&counter),
                                                    &NoticeCounter::onObjectsChanged, UsdStageWeakPtr(stage));
             // The attribute is not yet in the layer, so creating it and setting it are two
             // authoring calls with a notice for each.
             mesh.CreateVisibilityAttr().Set(TfToken("invisible"));
             EXPECT_EQ(counter.objectsChanged, 2); // the attribute record, then its value
             // The attribute record exists by now, so just the value is written and the count
             // rises by one, from 2 to 3.
             mesh.MakeVisible();
             EXPECT_EQ(counter.objectsChanged, 3);
             TfNotice::Revoke(key);
         }},
        {"TargetsOutsideTheReferencedNamespaceAreDropped",
         [] {
             UsdStageRefPtr source = UsdStage::CreateInMemory();
             const UsdShadeMaterial inside = UsdShadeMaterial::Define(source, p("/Geo/Looks/In"));
             const UsdShadeMaterial outside = UsdShadeMaterial::Define(source, p("/Looks/Out"));
             UsdShadeMaterialBindingAPI(UsdGeomMesh::Define(source, p("/Geo/A")).GetPrim()).Bind(inside);
             UsdShadeMaterialBindingAPI(UsdGeomMesh::Define(source, p("/Geo/B")).GetPrim()).Bind(outside);
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             // The reference targets /Geo, not the source's root, so the arc maps /Geo to
             // /root/Geo and nothing else. /Geo/Looks/In becomes /root/Geo/Looks/In; /Looks/Out
             // has no path on this stage, and mesh B ends up without a material.
             stage->OverridePrim(p("/root/Geo")).GetReferences().AddReference(
                 source->GetRootLayer()->GetIdentifier(), p("/Geo"));
             EXPECT_EQ(UsdShadeMaterialBindingAPI(stage->GetPrimAtPath(p("/root/Geo/A"))).ComputeBoundMaterial().GetPath(),
                       p("/root/Geo/Looks/In"));
             EXPECT_FALSE(UsdShadeMaterialBindingAPI(stage->GetPrimAtPath(p("/root/Geo/B"))).ComputeBoundMaterial());
         }},
    };
    return table;
}

// Needs no state of its own: it only hands the row to the test body.
class UsdStandInFactsTest : public testing::TestWithParam<Fact>
{
};

TEST_P(UsdStandInFactsTest, Holds)
{
    // An expectation that fails inside the row is reported under this row's test name.
    GetParam().check();
}

// The last argument names each test after its row, in place of the index GoogleTest would use, so
// a row can be picked with a filter and keeps its name when rows are added above it.
INSTANTIATE_TEST_SUITE_P(Facts, UsdStandInFactsTest, testing::ValuesIn(facts()),
                         [](const testing::TestParamInfo<Fact>& info) { return std::string(info.param.name); });

} // namespace
