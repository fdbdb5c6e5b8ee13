// The building blocks under the USD facts: paths, copy-on-write arrays,
// dictionaries, list ops, value casts, the layer text and notice
// registrations.

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfDiagnostic.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/VtArray.h"
#include "platform/usd/VtDictionary.h"
#include "tests/module/NumericLocale.h"
#include "tests/platform/usd/UsdStageDescription.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Ptv::Usd;

namespace {

TEST(SdfPathTest, TextOperations)
{
    struct Case
    {
        std::string result;
        std::string expected;
    };
    // The results are computed while the table is built. Going from /A/B to /X/Y takes two steps
    // up and then X/Y, so the relative path is "../../X/Y". A bad name, a trailing slash or a
    // doubled slash does not throw but gives an empty path, whose text is "".
    const std::vector<Case> cases = {
        {SdfPath("/A/B.prim:attr").GetPrimPath().GetString(), "/A/B"},
        {SdfPath("/A/B.prim:attr").GetName(), "prim:attr"},
        {SdfPath("/A/B").GetParentPath().GetString(), "/A"},
        {SdfPath("/A").GetParentPath().GetString(), "/"},
        {SdfPath("/Root/Geom/Mesh").MakeRelativePath(SdfPath("/Root")).GetString(), "Geom/Mesh"},
        {SdfPath("/Root").MakeRelativePath(SdfPath("/Root")).GetString(), "."},
        {SdfPath("/X/Y").MakeRelativePath(SdfPath("/A/B")).GetString(), "../../X/Y"},
        {SdfPath("/Scene").AppendPath(SdfPath("../Other/C")).GetString(), "/Other/C"},
        {SdfPath("/Scene").AppendPath(SdfPath(".")).GetString(), "/Scene"},
        {SdfPath("/A/B/C").ReplacePrefix(SdfPath("/A/B"), SdfPath("/X")).GetString(), "/X/C"},
        {SdfPath("/A.b").ReplacePrefix(SdfPath("/A"), SdfPath("/Z")).GetString(), "/Z.b"},
        {SdfPath("/A").AppendChild(TfToken("2bad")).GetString(), ""},
        {SdfPath("/A/").GetString(), ""},
        {SdfPath("/A//B").GetString(), ""},
        {SdfPath("/A").AppendElementString(".visibility").GetString(), "/A.visibility"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    // A prefix matches whole path elements, not characters: a property lies under its prim, but
    // /AB does not lie under /A though its text begins the same.
    EXPECT_TRUE(SdfPath("/A.attr").HasPrefix(SdfPath("/A")));
    EXPECT_FALSE(SdfPath("/AB").HasPrefix(SdfPath("/A")));
    // Paths are equal by what they name, whether parsed in one go or built up child by child.
    EXPECT_EQ(SdfPath("/A/B"), SdfPath("/A").AppendChild(TfToken("B")));
}

TEST(SdfPathTest, PathsAndTokensHashByTheirTextWhereverTheyAreAllocated)
{
    // A path and a token made again once nothing holds them land elsewhere
    // when other blocks took their place: they hash as before, so that
    // what is filed by them is laid out alike in every run.
    const auto hashes = []() {
        // The path lives only in this lambda, so its table entry can go when the lambda returns
        // and the next call has to make it again.
        const SdfPath path("/HashedAgain/Child.attribute");
        return std::make_pair(path.GetHash(), path.GetParentPath().GetNameToken().Hash());
    };
    const auto first = hashes();
    // Holds blocks of 24 to 144 bytes until the test ends. They may take the places the first path
    // and token left, so that the second ones are made at other addresses; a hash built on an
    // address would then differ.
    std::vector<std::unique_ptr<char[]>> taken;
    for (size_t i = 0; i < 4000; ++i)
        taken.push_back(std::make_unique<char[]>(24 + (i % 16) * 8));
    EXPECT_EQ(hashes(), first);
    // A hash that ignored the last element would pass the check above, so two siblings must differ
    // as well.
    EXPECT_NE(SdfPath("/HashedAgain/Other").GetHash(), SdfPath("/HashedAgain/Child").GetHash());
    EXPECT_EQ(SdfPath().GetHash(), SdfPath().GetHash());
}

TEST(VtArrayTest, CopiesShareUntilWritten)
{
    VtArray<int> first{1, 2, 3};
    const VtArray<int> copy = first;
    EXPECT_TRUE(copy.IsIdentical(first));
    EXPECT_EQ(copy[1], 2); // const access keeps the sharing
    EXPECT_TRUE(copy.IsIdentical(first));
    // Non-const access is what parts the arrays, even where just one element is written: first
    // takes storage of its own and the copy keeps the old values. Reading through a non-const
    // array may therefore cost a copy; read through a const one.
    first[1] = 20;
    EXPECT_FALSE(copy.IsIdentical(first));
    EXPECT_EQ(copy, (VtArray<int>{1, 2, 3}));
    EXPECT_EQ(first, (VtArray<int>{1, 20, 3}));
}

TEST(VtDictionaryTest, KeyPathsNestDictionaries)
{
    VtDictionary dictionary;
    // Each colon goes one dictionary deeper, so the two values share "ostrel" and part at
    // "runtime" and "vf".
    dictionary.SetValueAtPath("ostrel:runtime:flag", VtValue(std::string("1")));
    dictionary.SetValueAtPath("ostrel:vf:other", VtValue(3));
    // Stops the test before the pointer is used on the next line; a missing key path answers null.
    ASSERT_NE(dictionary.GetValueAtPath("ostrel:runtime:flag"), nullptr);
    EXPECT_EQ(dictionary.GetValueAtPath("ostrel:runtime:flag")->Get<std::string>(), "1");
    // Leaves "runtime" empty, so it is removed as well. "ostrel" stays because it still holds
    // "vf".
    dictionary.EraseValueAtPath("ostrel:runtime:flag");
    EXPECT_EQ(dictionary.GetValueAtPath("ostrel:runtime"), nullptr); // emptied dictionaries go
    EXPECT_NE(dictionary.GetValueAtPath("ostrel:vf:other"), nullptr);
}

TEST(SdfListOpTest, StrongerOpinionsEditWeakerOnes)
{
    SdfListOp<int> weak;
    weak.SetAppendedItems({1, 2});
    SdfListOp<int> strong;
    strong.Add(3, UsdListPositionBackOfPrependList);
    strong.Add(4, UsdListPositionBackOfAppendList);
    strong.Remove(1);
    std::vector<int> items;
    // Operations are applied from the weakest to the strongest on one list. The weak op gives 1,
    // 2; the strong one takes out 1, puts 3 in front and 4 at the end, which gives 3, 2, 4. The
    // other way round, the removal would find nothing to remove.
    weak.ApplyOperations(&items);
    strong.ApplyOperations(&items);
    EXPECT_EQ(items, (std::vector<int>{3, 2, 4}));
    // An explicit list replaces what the weaker ops built instead of editing it.
    SdfListOp<int> explicitOp;
    explicitOp.SetExplicitItems({9});
    explicitOp.ApplyOperations(&items);
    EXPECT_EQ(items, (std::vector<int>{9}));
}

TEST(VtValueTest, CastsBetweenPrecisionsOnly)
{
    // 2.5 has an exact form in float and double, so the comparison needs no tolerance.
    EXPECT_EQ(VtValue::Cast<double>(VtValue(2.5f)), VtValue(2.5));
    EXPECT_EQ(VtValue::Cast<GfVec3d>(VtValue(GfVec3f(1, 2, 3))), VtValue(GfVec3d(1, 2, 3)));
    // A cast changes the precision and not the number of components. A cast that cannot be made
    // gives an empty value, so check IsEmpty before using the result.
    EXPECT_TRUE(VtValue::Cast<GfVec2f>(VtValue(GfVec3f(1, 2, 3))).IsEmpty());
    EXPECT_TRUE(VtValue::Cast<float>(VtValue(TfToken("x"))).IsEmpty());
    // Get does not cast: asked for a double, a value holding a float answers 0.0 without an error.
    // Cast first where the held type is not certain.
    EXPECT_EQ(VtValue(1.0f).Get<double>(), 0.0); // typed reads need the exact type
}

TEST(UsdStageTest, SetRefusesValuesOfAnotherKind)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, SdfPath("/M"));
    // The attribute holds a token, so a float is refused and Set answers false. Callers that
    // ignore the result would miss that nothing was written.
    EXPECT_FALSE(mesh.CreateSubdivisionSchemeAttr().Set(1.0f));
    EXPECT_TRUE(mesh.CreateFaceVertexCountsAttr().Set(VtArray<int>{3}));
    // An array of another element type is refused too, though the values could be converted one by
    // one. The array has to be built with the element type the attribute declares.
    EXPECT_FALSE(mesh.GetFaceVertexCountsAttr().Set(VtArray<float>{3}));
}

TEST(UsdStageTest, TimeSamplesHoldTheirValueUntilTheNext)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdAttribute attribute =
        stage->DefinePrim(SdfPath("/P")).CreateAttribute(TfToken("value"), SdfValueTypeNames->Float);
    // Two samples, at 1 and at 5, and no default value yet, so that what Get finds below can come
    // from the samples alone.
    attribute.Set(1.0f, UsdTimeCode(1));
    attribute.Set(5.0f, UsdTimeCode(5));
    float value = 0;
    // Values are held and not interpolated: at time 3, halfway between the samples, the answer is
    // still 1. Before the first sample the first value holds, and after the last one the last.
    for (const auto& [time, expected] : std::vector<std::pair<double, float>>{{0, 1}, {1, 1}, {3, 1}, {5, 5}, {9, 5}}) {
        EXPECT_TRUE(attribute.Get(&value, UsdTimeCode(time)));
        EXPECT_EQ(value, expected) << "at " << time;
    }
    EXPECT_FALSE(attribute.Get(&value)); // no default value
    // Writes the default value next to the samples. A read at a time still takes the samples, so
    // the default does not hide them.
    attribute.Set(7.0f);
    EXPECT_TRUE(attribute.Get(&value, UsdTimeCode(3)));
    EXPECT_EQ(value, 1.0f); // samples of the same opinion come first
}

TEST(SdfLayerTest, TextHoldsSpecsArcsAndMetadata)
{
    UsdStageRefPtr source = UsdStage::CreateInMemory();
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    // Defining the mesh also writes its parent as an untyped def, which is why the text below has
    // to hold def "root" without a type name.
    UsdGeomMesh::Define(stage, SdfPath("/root/Mesh")).CreateFaceVertexCountsAttr().Set(VtArray<int>{4});
    // The position decides the word in front of the list: the back of the append list is written
    // as "append references".
    stage->GetPrimAtPath(SdfPath("/root")).GetReferences().AddReference(source->GetRootLayer()->GetIdentifier(),
                                                                         SdfPath("/A"), SdfLayerOffset(),
                                                                         UsdListPositionBackOfAppendList);
    stage->SetDefaultPrim(stage->GetPrimAtPath(SdfPath("/root")));
    std::string text;
    ASSERT_TRUE(stage->GetRootLayer()->ExportToString(&text));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the header line.
    EXPECT_EQ(text.rfind("#kestrune-layer 1.0\n", 0), 0u);
    const std::vector<std::string> parts = {
        "defaultPrim = \"root\"", "def \"root\"",
        "append references = [@" + source->GetRootLayer()->GetIdentifier() + "@</A>]", "def Mesh \"Mesh\"",
        "int[] faceVertexCounts = [4]"};
    for (const std::string& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // Exporting an unchanged layer twice must give the same text, which comparisons of exported
    // text rely on.
    std::string again;
    stage->GetRootLayer()->ExportToString(&again);
    EXPECT_EQ(text, again);
}

TEST(SdfLayerTest, TextListsSublayersOfALongListInOrder)
{
    // A list of several blocks, put in at the middle and at random, read
    // back from the text line by line.
    SdfLayerRefPtr layer = SdfLayer::CreateAnonymous("long");
    // A plain vector given the same insertions as the layer, to say which order is expected.
    std::vector<std::string> model;
    // A fixed seed, so that a failure comes back the same way in the next run.
    std::mt19937 random(3);
    for (int i = 0; i < 1300; ++i) {
        // Even rounds insert in the middle and odd ones anywhere from the front to just past the
        // end, hence the + 1. The size is read before the insertion, so the same index is valid
        // for the layer and the model.
        const size_t at = i % 2 == 0 ? model.size() / 2 : random() % (model.size() + 1);
        const std::string identifier = "sub" + std::to_string(i) + ".usda";
        layer->InsertSubLayerPath(identifier, int(at));
        model.insert(model.begin() + std::ptrdiff_t(at), identifier);
    }
    for (int i = 0; i < 200; ++i)
        layer->RemoveSubLayerPath(int(random() % model.size()));
    // From here on the expected order is the list the layer itself gives, so the rest of the test
    // compares the exported text with that list.
    model = layer->GetSubLayerPathList();
    std::string text;
    ASSERT_TRUE(layer->ExportToString(&text));
    std::istringstream lines(text);
    std::string line;
    // Skips ahead to the block of sublayers. If the block is missing, the lines run out, nothing
    // is listed and the comparison at the end fails.
    while (std::getline(lines, line) && line != "    subLayers = [") {
    }
    std::vector<std::string> listed;
    while (std::getline(lines, line) && line != "    ]") {
        // The last entry has no comma after it. The number listed so far tells whether this line
        // is the last one of the expected list.
        const bool comma = listed.size() + 1 < model.size();
        ASSERT_EQ(line.substr(0, 9), "        @") << line;
        ASSERT_EQ(line.back(), comma ? ',' : '@') << line;
        // Cuts off the eight spaces and the opening @, which are 9 characters, and the closing @
        // with its comma if there is one. For "        @sub7.usda@," with its 20 characters, 20 -
        // 9 - 2 leaves the 9 of "sub7.usda".
        listed.push_back(line.substr(9, line.size() - 9 - (comma ? 2 : 1)));
    }
    EXPECT_EQ(listed, model);
}

TEST(SdfLayerTest, AnIdentifierTellsTheCountOfLayersMadeWithTheLayerGivenIt)
{
    // A layer made is the count's last: its identifier tells the count; an
    // identifier no layer is given tells none.
    const SdfLayerRefPtr made = SdfLayer::CreateAnonymous("counted");
    // Read right after the layer was made and before anything makes another; a layer made in
    // between would raise the count past this one's.
    const uint64_t count = SdfLayer::LayersMade();
    EXPECT_EQ(SdfLayer::MadeAs(made->GetIdentifier()), count);
    // The label may hold colons itself: the number ends at the first colon after it, so the rest
    // does not disturb the reading.
    const SdfLayerRefPtr next = SdfLayer::CreateAnonymous("with:colons");
    EXPECT_EQ(SdfLayer::LayersMade(), count + 1);
    EXPECT_EQ(SdfLayer::MadeAs(next->GetIdentifier()), count + 1);
    // The number stands between "anon:" and the next colon in lower-case hexadecimal: 1f is 31 and
    // a0 is 160. Zero, no digits, an upper-case or non-hexadecimal digit, a missing second colon
    // and text before "anon" all give 0. Seventeen ones need 65 bits, more than uint64_t holds,
    // and give 0 too instead of a wrapped number.
    const struct
    {
        const char* identifier;
        uint64_t made;
    } cases[] = {{"anon:1f:", 31},       {"anon:a0:part", 160}, {"anon:0:gone", 0},  {"anon:1f", 0},
                 {"anon::part", 0},      {"anon:1F:part", 0},   {"anon:g:part", 0},  {"part.usda", 0},
                 {"anon:11111111111111111:part", 0},            {"", 0},             {"xanon:1:part", 0}};
    for (const auto& [identifier, expected] : cases)
        EXPECT_EQ(SdfLayer::MadeAs(identifier), expected) << identifier;
}

TEST(SdfLayerTest, ALayerMadeOnAnotherThreadIsFoundOnceTheCountOfLayersMadeReachesIt)
{
    // Who sees the count of layers made reach a layer's own finds that
    // layer by its identifier while it lives (the maker keeps each), also
    // while another thread is making it.
    constexpr uint64_t count = 20000;
    // The number the maker's first layer will get, provided nothing else makes layers while the
    // test runs. Its last one is then first + count - 1.
    const uint64_t first = SdfLayer::LayersMade() + 1;
    // Touched by the maker thread alone until join, so it needs no lock. It keeps the layers
    // alive: one that is not found below was not yet findable, rather than already gone.
    std::vector<SdfLayerRefPtr> made;
    made.reserve(count);
    std::atomic<bool> done{false};
    std::thread maker([&] {
        for (uint64_t k = 0; k < count; ++k)
            made.push_back(SdfLayer::CreateAnonymous("t"));
        done = true;
    });
    // Starts at the count before the first new layer, so the first change seen belongs to the
    // maker.
    uint64_t seen = first - 1;
    uint64_t missed = 0;
    // Goes on after the maker is done until the last number was seen, so the final layer is looked
    // up in any case.
    while (!done || seen < first + count - 1) {
        // The maker may be several layers ahead between two reads. The numbers skipped are not
        // looked up; those seen are looked up at once, while their layers are new.
        const uint64_t now = SdfLayer::LayersMade();
        if (now == seen)
            continue;
        seen = now;
        std::ostringstream identifier;
        // Builds the identifier from the number as the library does, in hexadecimal: the layer
        // counted as 31 and labelled t is "anon:1f:t".
        identifier << "anon:" << std::hex << now << ":t";
        if (!SdfLayer::Find(identifier.str()))
            ++missed;
    }
    // After the join this thread may read the vector the maker filled.
    maker.join();
    EXPECT_EQ(made.size(), count);
    EXPECT_EQ(missed, 0u);
}

// The layer text holds its numbers in the classic form also under a locale
// whose decimal point is a comma and whose digit groups are marked by a point.
TEST(SdfLayerTest, TextHoldsTheSameNumbersUnderEveryLocale)
{
    UsdStageRefPtr source = UsdStage::CreateInMemory();
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim prim = stage->DefinePrim(SdfPath("/root"));
    const UsdAttribute weight = prim.CreateAttribute(TfToken("weight"), SdfValueTypeNames->Float);
    weight.Set(0.5f);
    // The time of the sample has a fraction as well, so the text holds a decimal point in front of
    // the colon and not just in values.
    weight.Set(0.25f, UsdTimeCode(1.5));
    // Four digits, so that a locale that groups digits would write a mark inside the number.
    UsdGeomMesh::Define(stage, SdfPath("/root/Mesh")).CreateFaceVertexCountsAttr().Set(VtArray<int>{1920});
    prim.GetReferences().AddReference(source->GetRootLayer()->GetIdentifier(), SdfPath("/A"), SdfLayerOffset(2.5, 0.5));
    std::vector<std::string> texts;
    // The same layer is exported under one locale after another, so a difference between the texts
    // can come from the locale alone.
    for (const char* locale : numericLocales) {
        NumericLocale scope(locale);
        // Without this check a locale missing on the machine would let the test pass without
        // trying anything.
        ASSERT_TRUE(scope.isActive()) << locale << " (scripts/install-deps.sh makes it)";
        texts.emplace_back();
        ASSERT_TRUE(stage->GetRootLayer()->ExportToString(&texts.back())) << locale;
    }
    EXPECT_EQ(texts.front(), texts.back());
    // Comparing the texts with each other is not enough, as they could be wrong in the same way;
    // these parts fix the form itself.
    for (const char* part : {"float weight = 0.5", "1.5: 0.25", "[1920]", "offset = 2.5; scale = 0.5"})
        EXPECT_NE(texts.front().find(part), std::string::npos) << part << "\n" << texts.front();
}

TEST(UsdStageTest, ChildListsFollowEditsOfEveryLayerTheyComeFrom)
{
    UsdStageRefPtr source = UsdStage::CreateInMemory();
    source->SetDefaultPrim(source->DefinePrim(SdfPath("/root")));
    source->DefinePrim(SdfPath("/root/A"));
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdPrim scene = stage->DefinePrim(SdfPath("/scene"));
    scene.GetReferences().AddReference(source->GetRootLayer()->GetIdentifier());
    stage->DefinePrim(SdfPath("/scene/Local"));
    // Asks the same prim object again on each call, so the lists below show that a prim held
    // across edits follows them.
    const auto names = [&scene] {
        std::vector<std::string> result;
        for (const TfToken& name : scene.GetAllChildrenNames())
            result.push_back(name.GetString());
        return result;
    };
    // Local comes first though A was there before it: children of the stage's own layer go before
    // those a reference brings.
    EXPECT_EQ(names(), (std::vector<std::string>{"Local", "A"}));
    // An edit of the source layer, which the stage has to take into a child list it has already
    // made.
    source->DefinePrim(SdfPath("/root/B"));
    stage->GetPrimAtPath(SdfPath("/scene/A")).SetDisplayName("local"); // a local opinion on a listed child
    EXPECT_EQ(names(), (std::vector<std::string>{"Local", "A", "B"}));
    source->RemovePrim(SdfPath("/root/A"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Local", "A", "B"})); // the local record keeps it
    // Takes away the local record, the last one that named A, and so A leaves the list.
    stage->RemovePrim(SdfPath("/scene/A"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Local", "B"}));
    // An inactive child stays among all children and is missing only from GetChildrenNames, which
    // the last line checks.
    stage->GetPrimAtPath(SdfPath("/scene/B")).SetActive(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"Local", "B"}));
    EXPECT_TRUE(scene.GetChildrenNames() == (TfTokenVector{TfToken("Local")}));
}

TEST(UsdStageTest, ChildOrderSurvivesManyRemovalsAndAdditions)
{
    // Enough removals that the child lists close up the places left.
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i)
        stage->DefinePrim(SdfPath("/root/P" + std::to_string(i)));
    const UsdPrim root = stage->GetPrimAtPath(SdfPath("/root"));
    root.GetAllChildrenNames(); // listed once, then kept up to date
    for (int i = 0; i < 60; ++i) {
        // Keeps P0, P7 and so on up to P56, which is 9 of 60, and removes the other 51 one at a
        // time from a list that is already made.
        if (i % 7 == 0)
            expected.push_back("P" + std::to_string(i));
        else
            stage->RemovePrim(SdfPath("/root/P" + std::to_string(i)));
    }
    // P3 was removed above. Made again, it goes to the end and not back to its old place between
    // P0 and P7.
    stage->DefinePrim(SdfPath("/root/P3"));
    expected.push_back("P3");
    std::vector<std::string> names;
    for (const TfToken& name : root.GetAllChildrenNames())
        names.push_back(name.GetString());
    EXPECT_EQ(names, expected) << "the stage's list";
    // The layer keeps a child list of its own, apart from the composed one, so the order is
    // checked there too.
    std::vector<std::string> recorded;
    for (const SdfPrimSpecHandle& spec : stage->GetRootLayer()->GetPrimAtPath(SdfPath("/root"))->GetNameChildren())
        recorded.push_back(spec->GetPath().GetName());
    EXPECT_EQ(recorded, expected) << "the layer's record keeps the same order";
}

TEST(UsdStageTest, ChildNamesFollowTheStrengthOfTheRecordsThatListThem)
{
    // /scene lists its own child Local, then the referenced A and B; each
    // edit leaves the names in the order a fresh stage composes.
    struct Case
    {
        const char* name;
        // Runs before the names are first listed, while edit runs after that, so edit is the step
        // that has to update an existing list.
        std::function<void(const UsdStageRefPtr& stage, const UsdStageRefPtr& source)> prepare;
        std::function<void(const UsdStageRefPtr& stage, const UsdStageRefPtr& source)> edit;
    };
    const auto nothing = [](const UsdStageRefPtr&, const UsdStageRefPtr&) {};
    /// An over record of /scene/B in the stage's own layer.
    const auto overB = [](const UsdStageRefPtr& stage, const UsdStageRefPtr&) {
        stage->GetRootLayer()->CreatePrimSpec(SdfPath("/scene/B"), SdfSpecifierOver);
    };
    const std::vector<Case> cases = {
        {"a child of the stronger record comes before the weaker records' children", nothing,
         [](const UsdStageRefPtr& stage, const UsdStageRefPtr&) { stage->DefinePrim(SdfPath("/scene/Local2")); }},
        {"a child the stronger record gains moves ahead", nothing, overB},
        {"a child the stronger record loses falls back", overB,
         [](const UsdStageRefPtr& stage, const UsdStageRefPtr&) { stage->RemovePrim(SdfPath("/scene/B")); }},
        {"a child of the weakest record comes last", nothing,
         [](const UsdStageRefPtr&, const UsdStageRefPtr& source) { source->DefinePrim(SdfPath("/root/C")); }},
        {"a child gone from every record", nothing,
         [](const UsdStageRefPtr&, const UsdStageRefPtr& source) { source->RemovePrim(SdfPath("/root/A")); }},
    };
    const auto names = [](const UsdStageRefPtr& stage) {
        std::vector<std::string> result;
        for (const TfToken& name : stage->GetPrimAtPath(SdfPath("/scene")).GetAllChildrenNames())
            result.push_back(name.GetString());
        return result;
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // New stages for each case, so that the edits of one do not show in the next.
        UsdStageRefPtr source = UsdStage::CreateInMemory();
        source->SetDefaultPrim(source->DefinePrim(SdfPath("/root")));
        source->DefinePrim(SdfPath("/root/A"));
        source->DefinePrim(SdfPath("/root/B"));
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        stage->DefinePrim(SdfPath("/scene")).GetReferences().AddReference(source->GetRootLayer()->GetIdentifier());
        stage->DefinePrim(SdfPath("/scene/Local"));
        test.prepare(stage, source);
        names(stage); // listed, then kept up to date
        test.edit(stage, source);
        // The fresh stage composes the same root layer from nothing. It gives the expected order,
        // so the cases need not spell out lists of names.
        EXPECT_EQ(names(stage), names(UsdStage::Open(stage->GetRootLayer())));
    }
}

TEST(UsdStageTest, ALongChainOfSublayersComposes)
{
    // Each layer holds the next as its only sublayer; the last one holds the
    // prim.
    constexpr size_t count = 50000;
    // The layers name each other by identifier, which is only text, so this vector is what keeps
    // them alive until the stage is open.
    std::vector<SdfLayerRefPtr> layers;
    layers.reserve(count);
    for (size_t i = 0; i < count; ++i)
        layers.push_back(SdfLayer::CreateAnonymous("chain"));
    // Stops one short of the end, since the last layer has no next one to name.
    for (size_t i = 0; i + 1 < count; ++i)
        layers[i]->InsertSubLayerPath(layers[i + 1]->GetIdentifier());
    layers.back()->CreatePrimSpec(SdfPath("/Deep"), SdfSpecifierDef);
    // A way through the chain with one nested call per sublayer would need 50,000 frames here, so
    // composition has to get along without that.
    UsdStageRefPtr stage = UsdStage::Open(layers.front());
    EXPECT_EQ(stage->GetLayerStack().size(), count);
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Deep")).IsDefined());
}

TEST(UsdStageTest, ALayerMadeAfterAStageNamesItIsTakenInAsByAFreshStage)
{
    // A stage names the identifier of a layer not yet made: as a sublayer
    // of its root layer, of the root's sublayer, of a layer it references,
    // or as a reference or payload. The layer is then made (and given a
    // prim and a default prim), let go of where nothing holds it but the
    // stage, and the stage composes as a fresh stage of its root layer at
    // each point; then the naming goes (a sublayer's layer with it).
    enum class Road
    {
        RootSublayer,
        NestedSublayer,
        ReferencedLayersSublayer,
        Reference,
        Payload
    };
    const struct
    {
        const char* name;
        Road road;
    } cases[] = {{"a sublayer of the root layer", Road::RootSublayer},
                 {"a sublayer of the root's sublayer", Road::NestedSublayer},
                 {"a sublayer of a referenced layer", Road::ReferencedLayersSublayer},
                 {"a reference", Road::Reference},
                 {"a payload", Road::Payload}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const UsdStageRefPtr stage = UsdStage::CreateInMemory("late");
        stage->DefinePrim(SdfPath("/M/A"));
        // Stands between the root and the late layer in two of the cases. Its default prim is
        // needed where it is referenced without a prim path.
        const SdfLayerRefPtr between = SdfLayer::CreateAnonymous("between");
        between->CreatePrimSpec(SdfPath("/M/B"), SdfSpecifierDef);
        between->SetDefaultPrim(TfToken("M"));
        SdfLayer& root = *stage->GetRootLayer();
        const UsdPrim prim = stage->GetPrimAtPath(SdfPath("/M"));
        std::ostringstream identifier;
        // Foretells the identifier of the next layer made: with 30 made so far it is
        // "anon:1f:late". Nothing from here to the making of that layer may make another, opening
        // the fresh stages included, or the name would belong to a different layer. The assertion
        // after the making guards this.
        identifier << "anon:" << std::hex << SdfLayer::LayersMade() + 1 << ":late";
        const std::string late = identifier.str();
        switch (test.road) {
        case Road::RootSublayer:
            root.InsertSubLayerPath(late);
            break;
        case Road::NestedSublayer:
            root.InsertSubLayerPath(between->GetIdentifier());
            between->InsertSubLayerPath(late);
            break;
        case Road::ReferencedLayersSublayer:
            between->InsertSubLayerPath(late);
            prim.GetReferences().AddReference(between->GetIdentifier());
            break;
        case Road::Reference:
            prim.GetReferences().AddReference(late);
            break;
        case Road::Payload:
            prim.GetPayloads().AddPayload(late);
            break;
        }
        // Compares prims and layers with those of a stage opened anew from the same root layer,
        // which has no earlier state that could be stale.
        const auto composesAsAFreshStage = [&stage](const char* when) {
            SCOPED_TRACE(when);
            const UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
            EXPECT_EQ(UsdTest::describeStage(stage), UsdTest::describeStage(fresh));
            EXPECT_EQ(UsdTest::describeLayers(stage), UsdTest::describeLayers(fresh));
        };
        // At this point the identifier names nothing. The stage has to compose without it and yet
        // remember the name, so that it can take the layer in later.
        composesAsAFreshStage("named");
        // Nothing is told to the stage here: making the layer under the awaited identifier must be
        // enough.
        SdfLayerRefPtr made = SdfLayer::CreateAnonymous("late");
        ASSERT_EQ(made->GetIdentifier(), late);
        composesAsAFreshStage("made");
        // Edits of the late layer have to reach the stage too, so it must have taken the layer in
        // as one it follows, not just found it once.
        made->CreatePrimSpec(SdfPath("/M/Made"), SdfSpecifierDef);
        made->SetDefaultPrim(TfToken("M"));
        composesAsAFreshStage("given a prim");
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/M/Made")));
        // Drops the reference the test holds. If the stage did not hold the layer itself, the
        // layer would be gone and its prim with it.
        made.reset();
        composesAsAFreshStage("let go of");
        // A handle does not keep the layer alive, so holding it here does not disturb the check at
        // the end that the layer is gone.
        const SdfLayerHandle held = SdfLayer::Find(late);
        EXPECT_TRUE(held);
        switch (test.road) {
        case Road::RootSublayer:
            // The late layer is the only sublayer of the root in this case, so it stands at index
            // 0; the same goes for the layer in between below.
            root.RemoveSubLayerPath(0);
            break;
        case Road::NestedSublayer:
        case Road::ReferencedLayersSublayer:
            between->RemoveSubLayerPath(0);
            break;
        case Road::Reference:
            prim.GetReferences().ClearReferences();
            break;
        case Road::Payload:
            prim.GetPayloads().ClearPayloads();
            break;
        }
        composesAsAFreshStage("no longer named");
        // (The stage keeps the stacks arcs reached while it lives.)
        if (test.road != Road::Reference && test.road != Road::Payload) {
            EXPECT_FALSE(SdfLayer::Find(late));
        }
    }
}

TEST(UsdStageTest, APayloadOfALayerWithSublayersComposesAndFollowsThem)
{
    // A root stage whose default prim holds a payload to a layer that only
    // lists the layers of other stages as its sublayers.
    UsdStageRefPtr layers = UsdStage::CreateInMemory();
    // Both default prims are mere overs. The def of /root has to come from the root stage, or the
    // lamp below would have no defined parent.
    layers->SetDefaultPrim(layers->OverridePrim(SdfPath("/root")));
    UsdStageRefPtr light = UsdStage::CreateInMemory();
    light->SetDefaultPrim(light->OverridePrim(SdfPath("/root")));
    // The payload layer itself holds no content for the lamp; what the payload brings is found one
    // sublayer further down.
    layers->GetRootLayer()->GetSubLayerPaths().push_back(light->GetRootLayer()->GetIdentifier());
    UsdStageRefPtr root = UsdStage::CreateInMemory();
    const UsdPrim rootPrim = root->DefinePrim(SdfPath("/root"));
    root->SetDefaultPrim(rootPrim);
    rootPrim.GetPayloads().AddPayload(layers->GetRootLayer()->GetIdentifier());

    // Defined after the root stage took in the payload, so the new prim has to travel from the
    // sublayer through the payload layer to the root.
    UsdGeomMesh::Define(light, SdfPath("/root/Lamp_0"));
    EXPECT_TRUE(UsdGeomMesh(root->GetPrimAtPath(SdfPath("/root/Lamp_0"))));
    // The root layer, the payload layer and its sublayer.
    EXPECT_EQ(root->GetUsedLayers().size(), 3u);
    root->Unload(SdfPath("/root"));
    EXPECT_FALSE(root->GetPrimAtPath(SdfPath("/root/Lamp_0")).IsValid());
    // Loaded again before the edit, so the value read below also shows that the stage follows the
    // sublayer after an unload and a load.
    root->Load(SdfPath("/root"));
    UsdGeomMesh(light->GetPrimAtPath(SdfPath("/root/Lamp_0"))).MakeInvisible();
    TfToken visibility;
    EXPECT_TRUE(UsdGeomMesh(root->GetPrimAtPath(SdfPath("/root/Lamp_0"))).GetVisibilityAttr().Get(&visibility));
    EXPECT_EQ(visibility, TfToken("invisible"));
}

/// Records the library's warnings while it lives.
class WarningRecorder
{
public:
    // Installing the handler hands back the one before it, kept for the destructor. The handler
    // writes to lines, which is declared before m_previous and so already exists when the first
    // warning can arrive.
    WarningRecorder()
        : m_previous(TfSetWarningHandler([this](const std::string& text) { lines.push_back(text); }))
    {
    }
    // Puts back the handler that was there at construction, so recorders that overlap must end in
    // the reverse order of their making.
    ~WarningRecorder() { TfSetWarningHandler(m_previous); }
    // The handler holds the address of this object; a copy would not be recorded to and would
    // restore the handler a second time.
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    std::vector<std::string> lines;

private:
    TfWarningHandler m_previous;
};

/// The paths of every prim of the stage, at most `limit` of them (a
/// composition that loops would otherwise never end).
std::vector<std::string> allPaths(const UsdStageRefPtr& stage, size_t limit = 100)
{
    std::vector<std::string> paths;
    for (const UsdPrim& prim : stage->TraverseAll()) {
        // A walk cut off here returns 100 paths, which fails the comparison in the caller instead
        // of running on.
        if (paths.size() == limit)
            break;
        paths.push_back(prim.GetPath().GetString());
    }
    return paths;
}

TEST(UsdStageTest, ArcsIntoTheirOwnNamespaceAreLeftOutAsCycles)
{
    const auto identifier = [](const UsdStageRefPtr& stage) { return stage->GetRootLayer()->GetIdentifier(); };
    /// A stage with the default prim /World holding /World/Geo.
    const auto world = [] {
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        stage->SetDefaultPrim(stage->DefinePrim(SdfPath("/World")));
        stage->DefinePrim(SdfPath("/World/Geo"));
        return stage;
    };
    struct Case
    {
        const char* name;
        /// Authors the arcs; answers the stage to walk and the stages it keeps alive.
        std::function<std::vector<UsdStageRefPtr>()> build;
        std::vector<std::string> paths;
        // The exact number of warnings. It also says that a cycle is told once and not again each
        // time the stage is walked or composed.
        size_t cycles;
    };
    /// One world stage, with what `author` adds to it.
    const auto onOneStage = [&](std::function<void(const UsdStageRefPtr&)> author) {
        // Takes the author function by copy because the returned builder outlives this call, and
        // world by reference because that lives as long as the table.
        return [&world, author] {
            UsdStageRefPtr stage = world();
            author(stage);
            return std::vector<UsdStageRefPtr>{stage};
        };
    };
    const std::vector<Case> cases = {
        {"a prim referencing its own stage's default prim, an ancestor", onOneStage([&](const UsdStageRefPtr& stage) {
             // The arc would put /World inside /World/child, which holds child again, without end.
             // It is left out, so child stays on the stage but empty.
             stage->DefinePrim(SdfPath("/World/child")).GetReferences().AddReference(identifier(stage));
         }),
         {"/World", "/World/Geo", "/World/child"},
         1},
        {"a prim referencing itself", onOneStage([&](const UsdStageRefPtr& stage) {
             stage->GetPrimAtPath(SdfPath("/World")).GetReferences().AddReference(identifier(stage));
         }),
         {"/World", "/World/Geo"},
         1},
        {"a prim referencing its own descendant", onOneStage([&](const UsdStageRefPtr& stage) {
             // Here the arc points downwards: /World would take its content from /World/Geo, which
             // lies inside it. This is a cycle as much as an arc to an ancestor.
             stage->GetPrimAtPath(SdfPath("/World")).GetReferences().AddReference(identifier(stage),
                                                                                 SdfPath("/World/Geo"));
         }),
         {"/World", "/World/Geo"},
         1},
        {"a payload of the stage's own default prim", onOneStage([&](const UsdStageRefPtr& stage) {
             stage->DefinePrim(SdfPath("/World/child")).GetPayloads().AddPayload(identifier(stage));
         }),
         {"/World", "/World/Geo", "/World/child"},
         1},
        {"two stages referencing each other",
         [&] {
             UsdStageRefPtr a = world();
             UsdStageRefPtr b = world();
             a->DefinePrim(SdfPath("/World/child")).GetReferences().AddReference(identifier(b));
             b->DefinePrim(SdfPath("/World/child")).GetReferences().AddReference(identifier(a));
             // Both stages are handed back though only the first is walked: the arcs hold
             // identifiers, and the stages would end with this function.
             return std::vector<UsdStageRefPtr>{a, b};
         },
         // a's child holds b's /World: b's Geo, and b's child whose arc
         // back to a is a cycle.
         {"/World", "/World/Geo", "/World/child", "/World/child/Geo", "/World/child/child"},
         1},
        {"a sibling referenced within the stage (no cycle)", onOneStage([](const UsdStageRefPtr& stage) {
             stage->DefinePrim(SdfPath("/World/Copy")).GetReferences().AddReference(std::string(),
                                                                                   SdfPath("/World/Geo"));
             // Added to the source of the copy after the arc was made, and it has to show under
             // /World/Copy as well. Neither prim lies in the other, so the arc is no cycle.
             stage->DefinePrim(SdfPath("/World/Geo/Part"));
         }),
         {"/World", "/World/Geo", "/World/Geo/Part", "/World/Copy", "/World/Copy/Part"},
         0},
        {"one stage referenced twice, through a chain (no cycle)",
         [&] {
             UsdStageRefPtr leaf = world();
             UsdStageRefPtr middle = UsdStage::CreateInMemory();
             middle->SetDefaultPrim(middle->DefinePrim(SdfPath("/M")));
             // Both children of M reference the same leaf. Meeting a layer twice is no cycle by
             // itself; it would be one only if an arc led back into a place it is already inside.
             middle->DefinePrim(SdfPath("/M/A")).GetReferences().AddReference(identifier(leaf));
             middle->DefinePrim(SdfPath("/M/B")).GetReferences().AddReference(identifier(leaf));
             UsdStageRefPtr top = UsdStage::CreateInMemory();
             top->DefinePrim(SdfPath("/Top")).GetReferences().AddReference(identifier(middle));
             return std::vector<UsdStageRefPtr>{top, middle, leaf};
         },
         {"/Top", "/Top/A", "/Top/A/Geo", "/Top/B", "/Top/B/Geo"},
         0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Made before the stages, since an arc may be found to be a cycle while it is still being
        // authored, and alive past the walk to catch what that finds.
        WarningRecorder warnings;
        const std::vector<UsdStageRefPtr> stages = test.build();
        EXPECT_EQ(allPaths(stages.front()), test.paths);
        EXPECT_EQ(warnings.lines.size(), test.cycles);
        // Also makes sure that the lines counted above are about cycles and not some other warning
        // that happens to fit the number.
        for (const std::string& line : warnings.lines)
            EXPECT_EQ(line.rfind("Composition cycle at <", 0), 0u) << line;
    }
}

TEST(UsdStageTest, AnEditBehindACycleReachesTheStageOnlyWhereTheArcComposes)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->SetDefaultPrim(stage->DefinePrim(SdfPath("/World")));
    WarningRecorder warnings;
    stage->DefinePrim(SdfPath("/World/child")).GetReferences().AddReference(stage->GetRootLayer()->GetIdentifier());
    // Walks the stage before listening, so that the arc has been composed and left out by the time
    // of the edit.
    allPaths(stage);
    // The layer is used once, at its own paths: the arc back into it adds
    // no second mapping, so an edit notifies its own path only.
    struct Listener : TfWeakBase
    {
        std::vector<std::string> resynced;
        void onChanged(const UsdNotice::ObjectsChanged& notice, const UsdStageWeakPtr&)
        {
            for (const SdfPath& path : notice.GetResyncedPaths())
                resynced.push_back(path.GetString());
        }
    } listener;
    TfNotice::Key key =
        TfNotice::Register(TfWeakPtr<Listener>(&listener), &Listener::onChanged, UsdStageWeakPtr(stage));
    stage->DefinePrim(SdfPath("/World/New"));
    TfNotice::Revoke(key);
    // Were the arc mapped, /World would also appear at /World/child and the edit would be told a
    // second time as /World/child/New.
    EXPECT_EQ(listener.resynced, std::vector<std::string>{"/World/New"});
    EXPECT_EQ(allPaths(stage), (std::vector<std::string>{"/World", "/World/child", "/World/New"}));
}

TEST(UsdGeomPrimvarTest, FlattenedValuesApplyTheIndices)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, SdfPath("/M"));
    const UsdGeomPrimvar primvar = UsdGeomPrimvarsAPI(mesh).CreatePrimvar(
        TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->faceVarying);
    // Set without indices, so flattening gives the two values as they are.
    primvar.Set(VtArray<GfVec2f>{GfVec2f(0, 0), GfVec2f(1, 1)});
    VtArray<GfVec2f> values;
    EXPECT_TRUE(primvar.ComputeFlattened(&values));
    EXPECT_EQ(values.size(), 2u);
    // Each index picks a value: 1, 0, 1 gives (1, 1), (0, 0), (1, 1). The flattened array is as
    // long as the indices and not as the values.
    primvar.SetIndices(VtArray<int>{1, 0, 1});
    EXPECT_TRUE(primvar.IsIndexed());
    EXPECT_TRUE(primvar.ComputeFlattened(&values));
    EXPECT_EQ(values, (VtArray<GfVec2f>{GfVec2f(1, 1), GfVec2f(0, 0), GfVec2f(1, 1)}));
    // Index 2 lies past the two values. Flattening answers false, so the result must be checked
    // before the output is used.
    primvar.SetIndices(VtArray<int>{2});
    EXPECT_FALSE(primvar.ComputeFlattened(&values));
    EXPECT_EQ(UsdGeomPrimvarsAPI(mesh).GetPrimvars().size(), 3u); // st and the two display primvars
    // The display primvars are declared by the schema but hold no value, which leaves st.
    EXPECT_EQ(UsdGeomPrimvarsAPI(mesh).GetPrimvarsWithValues().size(), 1u);
}

/// A listener that destroys another listener's registration while notices
/// are delivered.
class RevokingListener : public TfWeakBase
{
public:
    void onChanged(const UsdNotice::StageContentsChanged&, const UsdStageWeakPtr&)
    {
        // Counted before the revoking, so the call that revokes is counted too.
        ++calls;
        if (other)
            TfNotice::Revoke(*other);
    }
    int calls = 0;
    // The registration to end on the next notice, or null to end none. It is not owned, so the key
    // has to outlive the notices.
    TfNotice::Key* other = nullptr;
};

TEST(TfNoticeTest, RevokedAndDeadListenersAreSkipped)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    RevokingListener first;
    RevokingListener second;
    TfNotice::Key firstKey = TfNotice::Register(TfWeakPtr<RevokingListener>(&first), &RevokingListener::onChanged,
                                                UsdStageWeakPtr(stage));
    TfNotice::Key secondKey = TfNotice::Register(TfWeakPtr<RevokingListener>(&second),
                                                 &RevokingListener::onChanged, UsdStageWeakPtr(stage));
    // Listeners are called in the order they registered. The first ends the registration of the
    // second while the same notice is on its way, and the second must then be left out though it
    // was registered when the notice was sent.
    first.other = &secondKey;
    stage->DefinePrim(SdfPath("/A"));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    {
        RevokingListener dying;
        // The key is thrown away, so nothing revokes this registration; it is left with a weak
        // pointer to a listener that ends with the block.
        TfNotice::Register(TfWeakPtr<RevokingListener>(&dying), &RevokingListener::onChanged, UsdStageWeakPtr(stage));
    }
    stage->DefinePrim(SdfPath("/B")); // the dead listener is not called
    EXPECT_EQ(first.calls, 2);
    TfNotice::Revoke(firstKey);
}

/// A sender of notices made where the test says, so that a second one can
/// take the place of the first.
struct PlacedSender : TfWeakBase
{
};

struct PlacedNotice : TfNotice
{
};

struct PlacedListener : TfWeakBase
{
    int calls = 0;
    void onNotice(const PlacedNotice&, const TfWeakPtr<PlacedSender>&) { ++calls; }
};

TEST(TfNoticeTest, AListenerOfADeadSenderHearsNoSenderMadeAtItsAddress)
{
    // Storage for one sender at a known address. It is aligned by hand because an array of
    // unsigned char is not aligned for the type by itself.
    alignas(PlacedSender) unsigned char place[sizeof(PlacedSender)];
    auto* first = new (place) PlacedSender();
    PlacedListener listener;
    TfNotice::Key key = TfNotice::Register(TfWeakPtr<PlacedListener>(&listener), &PlacedListener::onNotice,
                                           TfWeakPtr<PlacedSender>(first));
    // Made while the first sender lives, to be compared with a pointer to the second one later on.
    const TfWeakPtr<PlacedSender> toFirst(first);
    // Send answers how many listeners it reached.
    EXPECT_EQ(PlacedNotice().Send(toFirst), 1u);
    // Ends the sender without giving back its storage, so that the next one can be built in the
    // same bytes.
    first->~PlacedSender();
    auto* second = new (place) PlacedSender();
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    // The registration still names the dead sender. Matching senders by their address would
    // deliver this notice; matching by identity reaches nobody, and the count of calls stays at 1.
    EXPECT_EQ(PlacedNotice().Send(TfWeakPtr<PlacedSender>(second)), 0u);
    EXPECT_EQ(listener.calls, 1);
    // Weak pointers to the two tell them apart as well.
    EXPECT_TRUE(toFirst.IsExpired());
    EXPECT_NE(TfWeakPtr<PlacedSender>(second).GetUniqueIdentifier(), toFirst.GetUniqueIdentifier());
    // The storage is a plain array and does not destroy what was built in it, so this has to be
    // done by hand before the array goes.
    second->~PlacedSender();
    TfNotice::Revoke(key);
}

TEST(SdfLayerTest, CopiedPrimRecordsReplaceTheDestinationAndFollowTheirConnections)
{
    const UsdStageRefPtr source = UsdStage::CreateInMemory();
    source->DefinePrim(SdfPath("/a/inner"), TfToken("Scope"));
    const UsdAttribute in = source->DefinePrim(SdfPath("/a")).CreateAttribute(TfToken("in"), SdfValueTypeNames->Float);
    // One connection points into the subtree that will be copied and the other out of it, as the
    // copy has to treat them differently.
    in.SetConnections({SdfPath("/a/inner.out"), SdfPath("/elsewhere.out")});

    const UsdStageRefPtr target = UsdStage::CreateInMemory();
    // A child that the source does not have, to show that the copy replaces the destination
    // instead of merging with it.
    target->DefinePrim(SdfPath("/b/old"));
    ASSERT_TRUE(target->GetRootLayer()->CopyPrimSpec(*source->GetRootLayer(), SdfPath("/a"), SdfPath("/b")));
    const UsdPrim copy = target->GetPrimAtPath(SdfPath("/b"));
    EXPECT_EQ(copy.GetChildrenNames(), TfTokenVector{TfToken("inner")}) << "the old subtree is replaced";
    SdfPathVector connections;
    ASSERT_TRUE(copy.GetAttribute(TfToken("in")).GetConnections(&connections));
    // /a was copied to /b, so /a/inner.out follows as /b/inner.out. The path outside the copied
    // prim is kept as it is.
    EXPECT_EQ(connections, (SdfPathVector{SdfPath("/b/inner.out"), SdfPath("/elsewhere.out")}));

    // Into its own subtree and out of it, within one layer.
    const SdfLayerHandle layer = source->GetRootLayer();
    // The destination lies inside the source. The copy has to hold /a as it was before the call;
    // copying while writing would find its own output and go on without end.
    ASSERT_TRUE(layer->CopyPrimSpec(*layer, SdfPath("/a"), SdfPath("/a/inner/deeper")));
    EXPECT_TRUE(source->GetPrimAtPath(SdfPath("/a/inner/deeper/inner")).IsValid());
    // Now the source lies inside the destination that is to be replaced, so it must be read in
    // full before the old /a is cleared.
    ASSERT_TRUE(layer->CopyPrimSpec(*layer, SdfPath("/a/inner/deeper"), SdfPath("/a")));
    EXPECT_EQ(source->GetPrimAtPath(SdfPath("/a")).GetChildrenNames(), TfTokenVector{TfToken("inner")});
    // The nested copy was taken before deeper existed, so its own inner child does not hold one,
    // and neither does the restored /a.
    EXPECT_FALSE(source->GetPrimAtPath(SdfPath("/a/inner/deeper")).IsValid());

    // A source that does not exist and the root as a destination are both refused with false.
    EXPECT_FALSE(layer->CopyPrimSpec(*layer, SdfPath("/missing"), SdfPath("/b")));
    EXPECT_FALSE(layer->CopyPrimSpec(*layer, SdfPath("/a"), SdfPath("/")));
    EXPECT_FALSE(source->GetPrimAtPath(SdfPath("/b")).IsValid()) << "a refused copy changes nothing";
}

/// Counts the changed-field notices a stage sends for one path.
class FieldChangeCounter : public TfWeakBase
{
public:
    explicit FieldChangeCounter(SdfPath watched)
        : path(std::move(watched))
    {
    }
    void onChanged(const UsdNotice::ObjectsChanged& notice, const UsdStageWeakPtr&)
    {
        // Adds 1 or 0, so a notice counts at most once however many fields of the path it reports.
        calls += notice.HasChangedFields(path);
    }
    SdfPath path;
    int calls = 0;
};

TEST(UsdStageTest, AnEditOfAPaidInSublayerNotifiesTheRootStageAtTheSamePath)
{
    UsdStageRefPtr layers = UsdStage::CreateInMemory();
    layers->SetDefaultPrim(layers->OverridePrim(SdfPath("/root")));
    UsdStageRefPtr light = UsdStage::CreateInMemory();
    light->SetDefaultPrim(light->OverridePrim(SdfPath("/root")));
    // The light layer is reached through a payload and then a sublayer. Each step maps /root to
    // /root, so a path in the light layer is the same on the root stage.
    layers->GetRootLayer()->GetSubLayerPaths().push_back(light->GetRootLayer()->GetIdentifier());
    UsdStageRefPtr root = UsdStage::CreateInMemory();
    root->SetDefaultPrim(root->DefinePrim(SdfPath("/root")));
    root->GetDefaultPrim().GetPayloads().AddPayload(layers->GetRootLayer()->GetIdentifier());
    // Defined before the counter listens, so that the making of the prim is not counted.
    const UsdGeomMesh mesh = UsdGeomMesh::Define(light, SdfPath("/root/X"));

    FieldChangeCounter counter(SdfPath("/root/X.visibility"));
    TfNotice::Key key = TfNotice::Register(TfWeakPtr<FieldChangeCounter>(&counter), &FieldChangeCounter::onChanged,
                                           UsdStageWeakPtr(root));
    // Writes to the light layer, while the counter listens to the root stage alone.
    mesh.MakeInvisible();
    EXPECT_EQ(counter.calls, 1);
    // Changes another attribute of the same mesh. The notice reaches the counter, but the watched
    // path is not among its changes, so the count stays at 1.
    mesh.CreatePurposeAttr().Set(UsdGeomTokens->render);
    EXPECT_EQ(counter.calls, 1);
    TfNotice::Revoke(key);
}

TEST(UsdGeomCameraTest, ExposureIsASchemaAttributeWithAFallback)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdGeomCamera camera = UsdGeomCamera::Define(stage, SdfPath("/Cam"));
    // Starts at a value that is not the fallback, so that 0 below shows Get has written it.
    float exposure = -1.0f;
    EXPECT_TRUE(camera.GetExposureAttr().IsValid());
    // Not authored and still readable: the 0 comes from the schema and not from the layer.
    EXPECT_FALSE(camera.GetExposureAttr().IsAuthored());
    EXPECT_TRUE(camera.GetExposureAttr().Get(&exposure));
    EXPECT_EQ(exposure, 0.0f);
    camera.CreateExposureAttr(VtValue(1.5f), false);
    EXPECT_TRUE(camera.GetExposureAttr().Get(&exposure));
    EXPECT_EQ(exposure, 1.5f);
    // The type is the one the schema declares. Code that reads exposure must ask for a float,
    // since typed reads do not convert.
    EXPECT_EQ(camera.GetExposureAttr().GetTypeName(), SdfValueTypeNames->Float);
}

} // namespace
