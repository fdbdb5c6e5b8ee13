// Structures as deep as a user or an editor makes them (prim hierarchies,
// paths, custom data, transforms, connections, sublayers, references and
// payloads), each through the library's public roads (define, compose,
// walk, edit, save, copy, load, remove, destroy) on a thread of a small
// stack, so that work taking a frame per level shows at a few thousand
// levels.

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdGeomBBoxCache.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdShadeConnectableAPI.h"
#include "platform/usd/UsdShadeInput.h"
#include "platform/usd/UsdShadeNodeGraph.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/VtArray.h"
#include "platform/usd/VtDictionary.h"
#include "tests/platform/usd/HeapInUse.h"
#include "tests/support/RunOnStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace Ptv::Usd;

namespace {

// Runs a table of named cases as one parameterized test, each handed to a thread of a small stack.
// A case builds its own stages and layers with helpers that make deep paths, does its work, and
// checks the outcome by counting prims or text pieces, or by reading back one value at the far
// end. Nothing is shared between cases, so they can run in any order or alone. Expected counts are
// computed from this depth, except in the chain of references, which has its own fixed length.
constexpr int levels = 10000;

/// "/L/L/.../L", `depth` elements.
SdfPath chainPath(int depth, const SdfPath& top = SdfPath::AbsoluteRootPath())
{
    // `top` is not counted in `depth`: chainPath(levels - 1, "/Copy") has `levels` elements in
    // all, and a depth of 0 gives `top` back.
    SdfPath path = top;
    for (int i = 0; i < depth; ++i)
        path = path.AppendChild(TfToken("L"));
    return path;
}

// Counts with TraverseAll, so prims that are only overridden count too, which Traverse would skip.
// The stage's root is not counted: a chain of 10000 prims gives 10000.
size_t countPrims(const UsdStageRefPtr& stage)
{
    size_t count = 0;
    for (const UsdPrim& prim : stage->TraverseAll()) {
        (void)prim;
        ++count;
    }
    return count;
}

// Counts occurrences that do not overlap, not lines: two on one line count twice. The search moves
// on by the size of `piece`, which must therefore not be empty. For "}\n}\n" and "}\n" it matches
// at 0 and 2 and returns 2.
size_t countLines(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// The name also becomes the test's name through caseName, so it must stay unique once spaces and
// commas are dropped. An ASSERT inside `run` leaves only that closure.
struct DeepCase
{
    const char* name;
    std::function<void()> run;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeepCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DeepCase& deep, std::ostream* out)
{
    *out << deep.name;
}

const std::vector<DeepCase>& deepCases()
{
    static const std::vector<DeepCase> cases = {
        {"a path parsed from text, taken apart, ordered and mapped",
         [] {
             std::string text;
             for (int i = 0; i < levels; ++i)
                 text += "/L";
             // Read after the text is built, so that only what the path itself takes is measured.
             const size_t before = UsdTest::heapInUse();
             const SdfPath path(text);
             const size_t taken = UsdTest::heapInUse() - before;
             ASSERT_EQ(path.GetPathElementCount(), size_t(levels));
             // A node per level, not a text per level.
             if (before != 0) {
                 // The bound is 4,000,000 bytes. Keeping the full text at each level would take 2
                 // + 4 + ... + 20000, about 100 million characters.
                 EXPECT_LT(taken, size_t(levels) * 400);
             }
             EXPECT_EQ(path.GetString(), text);
             const SdfPath half = chainPath(levels / 2);
             EXPECT_TRUE(path.HasPrefix(half));
             EXPECT_FALSE(half.HasPrefix(path));
             EXPECT_TRUE(half < path);
             EXPECT_EQ(path.GetCommonPrefix(half.AppendChild(TfToken("M"))), half);
             // The first element that differs decides the order, not the length: K, L and M meet
             // right after the 5000 shared elements, so the path of 10000 sorts between two paths
             // of 5001.
             EXPECT_TRUE(half.AppendChild(TfToken("K")) < path);
             EXPECT_TRUE(path < half.AppendChild(TfToken("M")));
             const SdfPath moved = path.ReplacePrefix(half, SdfPath("/Moved"));
             // "/Moved" is one element standing in for the 5000 of `half`: 10000 - 5000 + 1 =
             // 5001.
             EXPECT_EQ(moved.GetPathElementCount(), size_t(levels - levels / 2 + 1));
             EXPECT_EQ(moved.ReplacePrefix(SdfPath("/Moved"), half), path);
             const SdfPath relative = path.MakeRelativePath(half);
             EXPECT_EQ(relative.MakeAbsolutePath(half), path);
             // The opposite direction to the check before: `half` lies above `path`, so the
             // relative path climbs 5000 levels instead of descending.
             EXPECT_EQ(half.MakeRelativePath(path).MakeAbsolutePath(path), half);
         }},
        {"a prim defined, composed, walked, edited and removed",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const SdfPath deepest = chainPath(levels);
             ASSERT_TRUE(stage->DefinePrim(deepest).IsDefined());
             EXPECT_EQ(countPrims(stage), size_t(levels));
             const UsdPrim prim = stage->GetPrimAtPath(deepest);
             ASSERT_TRUE(prim);
             EXPECT_TRUE(prim.CreateAttribute(TfToken("size"), SdfValueTypeNames->Float).Set(2.0f));
             float size = 0;
             // A second stage composes the same root layer from nothing, so the value must have
             // reached the layer and not just the first stage.
             EXPECT_TRUE(UsdStage::Open(stage->GetRootLayer())->GetAttributeAtPath(deepest.AppendProperty(TfToken("size"))).Get(&size));
             EXPECT_EQ(size, 2.0f);
             // Removes the parent and the deepest prim with it, leaving 10000 - 2 = 9998.
             EXPECT_TRUE(stage->RemovePrim(deepest.GetParentPath()));
             EXPECT_EQ(countPrims(stage), size_t(levels - 2));
             EXPECT_TRUE(stage->RemovePrim(chainPath(1)));
             EXPECT_EQ(countPrims(stage), 0u);
         }},
        {"a prim overridden deep below nothing, then defined",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const SdfPath deepest = chainPath(levels);
             ASSERT_TRUE(stage->OverridePrim(deepest));
             EXPECT_FALSE(stage->GetPrimAtPath(deepest).IsDefined());
             EXPECT_EQ(countPrims(stage), size_t(levels));
             // Traverse visits only defined prims, so a chain made of overrides is empty to it
             // though TraverseAll counts each level.
             EXPECT_TRUE(stage->Traverse().empty());
             EXPECT_TRUE(stage->DefinePrim(deepest).IsDefined());
             // Traverse does not descend below a prim it rejects, so reaching all the levels shows
             // that defining the deepest prim defined its ancestors too.
             EXPECT_EQ(std::distance(stage->Traverse().begin(), stage->Traverse().end()), levels);
         }},
        {"a stage holding a deep composed namespace destroyed",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             stage->DefinePrim(chainPath(levels));
             EXPECT_EQ(countPrims(stage), size_t(levels));
             // Drops the case's only reference, so the composed prims are torn down here, still on
             // the small stack.
             stage = UsdStageRefPtr();
         }},
        {"a deep namespace written as text",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             stage->DefinePrim(chainPath(levels));
             std::string text;
             ASSERT_TRUE(stage->ExportToString(&text));
             // One opening and one closing per prim: equal counts show that no level is lost or
             // left open. Were each level indented by four more spaces, the opening lines alone
             // would hold about 200 million of them, far over the bound of 10 million characters
             // below.
             EXPECT_EQ(countLines(text, "def \"L\""), size_t(levels));
             EXPECT_EQ(countLines(text, "}\n"), size_t(levels));
             // Indentation stops growing, so the text grows with the depth.
             EXPECT_LT(text.size(), size_t(levels) * 1000);
         }},
        {"a deep namespace copied to another layer and composed there",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             stage->DefinePrim(chainPath(levels));
             const SdfLayerRefPtr copy = SdfLayer::CreateAnonymous("copy");
             // The copied root takes the new name and its descendants keep theirs, so "/Copy"
             // replaces the first "L" and the total stays at `levels`.
             ASSERT_TRUE(copy->CopyPrimSpec(*stage->GetRootLayer(), chainPath(1), SdfPath("/Copy")));
             UsdStageRefPtr opened = UsdStage::Open(copy.get());
             EXPECT_EQ(countPrims(opened), size_t(levels));
             EXPECT_TRUE(opened->GetPrimAtPath(chainPath(levels - 1, SdfPath("/Copy"))).IsDefined());
         }},
        {"a deep namespace referenced into another stage and edited there",
         [] {
             UsdStageRefPtr source = UsdStage::CreateInMemory();
             // Defines the whole chain, then makes its top the default prim, which is what a
             // reference that names no prim brings in.
             source->SetDefaultPrim(source->DefinePrim(chainPath(levels)).GetStage()->GetPrimAtPath(chainPath(1)));
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             stage->DefinePrim(SdfPath("/R")).GetReferences().AddReference(source->GetRootLayer()->GetIdentifier());
             // "/R" takes the place of the source's first "L", so 9999 more elements lead to the
             // prim that is at depth 10000 in the source.
             const SdfPath deepest = chainPath(levels - 1, SdfPath("/R"));
             EXPECT_EQ(countPrims(stage), size_t(levels));
             // The edit goes to the source after the other stage has composed it, so the value is
             // seen there only if the change travels across the reference.
             source->GetPrimAtPath(chainPath(levels)).CreateAttribute(TfToken("size"), SdfValueTypeNames->Float).Set(3.0f);
             float size = 0;
             EXPECT_TRUE(stage->GetAttributeAtPath(deepest.AppendProperty(TfToken("size"))).Get(&size));
             EXPECT_EQ(size, 3.0f);
             source->DefinePrim(chainPath(levels).AppendChild(TfToken("Leaf")));
             EXPECT_TRUE(stage->GetPrimAtPath(deepest.AppendChild(TfToken("Leaf"))));
             // Takes away all but the source's default prim, so the referencing stage is left with
             // "/R" alone.
             source->RemovePrim(chainPath(2));
             EXPECT_EQ(countPrims(stage), 1u);
         }},
        {"a payload at the bottom of a deep namespace unloaded and loaded",
         [] {
             UsdStageRefPtr content = UsdStage::CreateInMemory();
             content->SetDefaultPrim(content->DefinePrim(SdfPath("/Content")));
             content->DefinePrim(SdfPath("/Content/Part"));
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const SdfPath deepest = chainPath(levels);
             stage->DefinePrim(deepest).GetPayloads().AddPayload(content->GetRootLayer()->GetIdentifier());
             EXPECT_TRUE(stage->GetPrimAtPath(deepest.AppendChild(TfToken("Part"))));
             // Unloading the top must also reach the payload 9999 levels below it.
             stage->Unload(chainPath(1));
             EXPECT_FALSE(stage->GetPrimAtPath(deepest.AppendChild(TfToken("Part"))));
             // Names the payload's own prim, so this has to win over the unloading of its
             // ancestor.
             stage->Load(deepest);
             EXPECT_TRUE(stage->GetPrimAtPath(deepest.AppendChild(TfToken("Part"))));
         }},
        {"transforms and bounds down a deep chain of xforms",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             SdfPath path = SdfPath::AbsoluteRootPath();
             for (int i = 0; i < levels; ++i) {
                 // Extends one path step by step; calling chainPath for each level would append
                 // about 50 million elements in all.
                 path = path.AppendChild(TfToken("L"));
                 UsdGeomXform::Define(stage, path).AddTranslateOp().Set(GfVec3d(1, 0, 0));
             }
             const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, path.AppendChild(TfToken("Mesh")));
             mesh.CreatePointsAttr().Set(VtArray<GfVec3f>{GfVec3f(0, 0, 0), GfVec3f(1, 1, 1)});
             const GfMatrix4d world = mesh.ComputeLocalToWorldTransform(UsdTimeCode::Default());
             // Each level adds 1 along x, giving 10000. Doubles hold these whole numbers exactly,
             // so comparing for equality works.
             EXPECT_EQ(world.ExtractTranslation(), GfVec3d(levels, 0, 0));
             UsdGeomBBoxCache cache(UsdTimeCode::Default(), {UsdGeomTokens->default_});
             const GfRange3d box = cache.ComputeWorldBound(stage->GetPrimAtPath(chainPath(1))).ComputeAlignedRange();
             // No extent is authored, so the box comes from the two points: its corner (1, 1, 1)
             // moved by 10000 along x is (10001, 1, 1).
             EXPECT_EQ(box.GetMax(), GfVec3d(levels + 1, 1, 1));
         }},
        {"custom data nested deep set, composed, written, copied and cleared",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const UsdPrim prim = stage->DefinePrim(SdfPath("/Holder"));
             // Each colon leads one dictionary deeper. The loop starts at 1 because the first key
             // is already there, which makes 10000 keys with the number under the last.
             std::string keyPath = "k";
             for (int i = 1; i < levels; ++i)
                 keyPath += ":k";
             prim.SetCustomDataByKey(TfToken(keyPath), VtValue(7));
             EXPECT_EQ(prim.GetCustomDataByKey(TfToken(keyPath)), VtValue(7));
             std::string text;
             ASSERT_TRUE(stage->ExportToString(&text));
             EXPECT_EQ(countLines(text, "\"k\""), size_t(levels));
             const UsdPrim copy = stage->DefinePrim(SdfPath("/Copy"));
             copy.SetCustomData(prim.GetCustomData());
             EXPECT_TRUE(copy.GetCustomData() == prim.GetCustomData());
             copy.SetCustomDataByKey(TfToken(keyPath), VtValue(8));
             // Would fail if the two prims shared the nested dictionaries, as the change to one
             // would then show in both.
             EXPECT_FALSE(copy.GetCustomData() == prim.GetCustomData());
             prim.ClearCustomDataByKey(TfToken(keyPath));
             // The cleared value was the only leaf, so the dictionaries left empty around it must
             // go too, up to the outermost.
             EXPECT_FALSE(prim.HasAuthoredCustomData());
             stage->RemovePrim(SdfPath("/Copy"));
             EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/Copy")));
         }},
        {"the value producer at the end of a long chain of connections",
         [] {
             UsdStageRefPtr stage = UsdStage::CreateInMemory();
             const UsdShadeNodeGraph graph = UsdShadeNodeGraph::Define(stage, SdfPath("/Graph"));
             std::vector<UsdShadeInput> inputs;
             // The inputs are siblings on one graph: the depth here lies in the connections, not
             // in the namespace.
             for (int i = 0; i < levels; ++i)
                 inputs.push_back(graph.CreateInput(TfToken("in" + std::to_string(i)), SdfValueTypeNames->Float));
             // Stops one short, so the last input has no source. The value set on it makes it the
             // one producer, 9999 connections from the first.
             for (int i = 0; i + 1 < levels; ++i)
                 inputs[size_t(i)].ConnectToSource(inputs[size_t(i) + 1]);
             inputs.back().Set(1.0f);
             const std::vector<UsdAttribute> producers = inputs.front().GetValueProducingAttributes();
             ASSERT_EQ(producers.size(), 1u);
             EXPECT_EQ(producers.front().GetPath(), inputs.back().GetAttr().GetPath());
         }},
        {"a long chain of sublayers",
         [] {
             // Holds the layers for the whole case: the sublayer paths are identifiers of
             // anonymous layers, which can be found only while something keeps them alive.
             std::vector<SdfLayerRefPtr> layers;
             for (int i = 0; i < levels; ++i)
                 layers.push_back(SdfLayer::CreateAnonymous("chain"));
             for (int i = 0; i + 1 < levels; ++i)
                 layers[size_t(i)]->InsertSubLayerPath(layers[size_t(i) + 1]->GetIdentifier());
             layers.back()->CreatePrimSpec(SdfPath("/Deep"), SdfSpecifierDef);
             UsdStageRefPtr stage = UsdStage::Open(layers.front());
             EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Deep")).IsDefined());
             // Edits the weakest layer under an open stage, so the change has to pass up through
             // 9999 sublayer links to be composed.
             layers.back()->CreatePrimSpec(SdfPath("/Deep/Child"), SdfSpecifierDef);
             EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Deep/Child")).IsDefined());
             // The stage goes first, so that the layers are then released one at a time from the
             // strongest down, each while those below it are still held here.
             stage = UsdStageRefPtr();
             while (!layers.empty())
                 layers.erase(layers.begin());
         }},
        {"a chain of references longer than arcs are followed",
         [] {
             // Each stage's default prim references the next stage.
             std::vector<UsdStageRefPtr> stages;
             for (int i = 0; i < 200; ++i) {
                 stages.push_back(UsdStage::CreateInMemory());
                 stages.back()->SetDefaultPrim(stages.back()->DefinePrim(SdfPath("/M")));
                 stages.back()->DefinePrim(SdfPath("/M/Part" + std::to_string(i)));
             }
             for (size_t i = 0; i + 1 < stages.size(); ++i)
                 stages[i]->GetPrimAtPath(SdfPath("/M")).GetReferences().AddReference(
                     stages[i + 1]->GetRootLayer()->GetIdentifier());
             // PartN is authored in stage N, which is N references away. Part63 must still arrive
             // and Part199 must not; where the limit falls between them is left open.
             const UsdPrim top = stages.front()->GetPrimAtPath(SdfPath("/M"));
             EXPECT_TRUE(top.GetChild(TfToken("Part0")));
             EXPECT_TRUE(top.GetChild(TfToken("Part63")));
             EXPECT_FALSE(top.GetChild(TfToken("Part199")));
         }},
    };
    return cases;
}

// Carries only the parameter; what a case needs is built inside its closure.
class UsdDeepStructureTest : public testing::TestWithParam<DeepCase>
{
};

TEST_P(UsdDeepStructureTest, TakesAnyDepthOnASmallStack)
{
    // A stack overflow ends the whole process instead of failing an expectation, so returning at
    // all is part of what is tested.
    EXPECT_TRUE(TestSupport::runOnSmallStack(GetParam().run));
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so the words are
// joined with capitals: "a long chain of sublayers" becomes "ALongChainOfSublayers". Spaces and
// commas are dropped and other characters pass unchanged, so a case's name must not use other
// punctuation.
std::string caseName(const testing::TestParamInfo<DeepCase>& info)
{
    std::string name;
    bool upper = true;
    for (const char* c = info.param.name; *c; ++c) {
        if (*c == ' ' || *c == ',') {
            upper = true;
            continue;
        }
        // The cast matters because toupper is undefined for negative values, which a plain char
        // may hold.
        name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Roads, UsdDeepStructureTest, testing::ValuesIn(deepCases()), caseName);

} // namespace
