/*
 * Checks DataController in two halves. The value tests store, read, default and clone typed
 * constants, mostly on loose inputs whose type word decides which C++ type is accepted. The
 * creation tests build nodes, outputs, inputs and package items, looking at uids, unique names,
 * insert positions and refusals. Loose objects are edited through recorded, while the creation
 * fixture's modify goes through the service's modifier. Some tests replace the uid generator's
 * clock, which is shared state, and must put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/CommonParameterOverride.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/PresetInput.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/data/DataController.h"

#include "PackagesListFixture.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Data::Color;
using Ptv::Data::Color3;
using Ptv::Data::Color4;
using Ptv::Data::Vec1i;
using Ptv::Data::Vec2i;
using Ptv::Data::Vec3i;
using Ptv::Data::Vec1f;
using Ptv::Data::Vec2f;
using Ptv::Data::Vec3f;
using Ptv::Data::Vec4f;
using Ptv::Data::ModificationContext;
using Ptv::Data::Vec;
using PackagesListFixture::Services;

namespace {

/// Runs the function in one committed modification and answers how many
/// undo items it recorded.
template <typename F>
std::size_t recorded(F&& function)
{
    // Created outside the block, so it outlives the context and can be read once the edit has
    // ended.
    auto history = std::make_shared<Ptv::Data::HistoryScratch>();
    {
        ModificationContext context(history);
        Ptv::Data::CurrentModificationScope current(&context);
        function(context);
    }
    return history->size();
}

// The caller owns the result, which belongs to no package; the tests put it straight into a
// unique_ptr.
ParamInput* input(unsigned type)
{
    auto* created = new ParamInput();
    created->type.setValueNoHistory(type);
    return created;
}

// ---- Constant values --------------------------------------------------------

TEST(DataControllerValues, GraphInputStoresRefuseOtherTypes)
{
    std::unique_ptr<ParamInput> float4(input(2048));
    // Set beforehand, so that the checks below can tell a refused store, which keeps the 3, from
    // an accepted one, which resets it to 0.
    float4->spotColorInfo.spotColorBookId.setValueNoHistory(3);
    float4->defaultValue.setNoHistory(DataController::makeConstantValue(Vec4f(1, 2, 3, 4)));
    recorded([&](ModificationContext& context) {
        // The type must fit exactly: three components are not widened to four, with or without a
        // spot colour.
        EXPECT_FALSE(DataController::setConstantValue(context, *float4, boost::any(Vec3f(1, 2, 3))));
        EXPECT_FALSE(DataController::setConstantValue(context, *float4, boost::any(Color3({1, 2, 3}, 7))));
    });
    EXPECT_EQ(float4->defaultValue.childAs<ConstantValueFloat4>()->value(), (Vec4f(1, 2, 3, 4)));
    EXPECT_EQ(float4->spotColorInfo.spotColorBookId.value(), 3u) << "a refused store changes nothing";
    // The variant without history follows the same rule and leaves the spot colour alone too.
    EXPECT_FALSE(DataController::setConstantValueNoHistory(*float4, boost::any(Vec3f(1, 2, 3))));
    EXPECT_EQ(float4->spotColorInfo.spotColorBookId.value(), 3u);
    EXPECT_EQ(recorded([&](ModificationContext& context) {
                  DataController::setConstantValue(context, *float4, boost::any(std::string("x")));
              }),
              0u);
    recorded([&](ModificationContext& context) {
        EXPECT_TRUE(DataController::setConstantValue(context, *float4, boost::any(Vec4f(0, 0, 0, 1))));
    });
    EXPECT_EQ(float4->spotColorInfo.spotColorBookId.value(), 0u) << "an accepted plain value drops the spot colour";

    std::unique_ptr<ParamInput> float3(input(1024));
    recorded([&](ModificationContext& context) {
        // The colour is split on storing: its components become the constant value, while book 7
        // and name "red" go into spotColorInfo.
        EXPECT_TRUE(DataController::setConstantValue(context, *float3, boost::any(Color3({1, 2, 3}, 7, "red"))));
    });
    EXPECT_EQ(float3->spotColorInfo.spotColorBookId.value(), 7u);
    EXPECT_EQ(float3->spotColorInfo.spotColorId.value(), "red");
    // Reading joins the parts again: with a spot colour set, the answer is a Color3 and not a
    // plain Vec3f.
    const boost::any color = DataController::getValueAsAny(*float3);
    // The pointer form gives null on a wrong type, so the test stops here instead of throwing in
    // the value cast below.
    ASSERT_TRUE(boost::any_cast<Color3>(&color));
    EXPECT_EQ(boost::any_cast<Color3>(color).spotColorId, "red");

    std::unique_ptr<ParamInput> integer1(input(16));
    recorded([&](ModificationContext& context) {
        // A graph input takes its integer as Vec1i only. A preset input with the same word accepts
        // the unsigned value, as the PresetInputs test shows.
        EXPECT_FALSE(DataController::setConstantValue(context, *integer1, boost::any(5u)));
        EXPECT_TRUE(DataController::setConstantValue(context, *integer1, boost::any(Vec1i(5))));
    });
    EXPECT_EQ(boost::any_cast<Vec1i>(DataController::getValueAsAny(*integer1)), Vec1i(5));
}

TEST(DataControllerValues, ColourAndGrayscaleWordsAndPaths)
{
    std::unique_ptr<ParamInput> colour(input(1));
    std::unique_ptr<ParamInput> grey(input(2));
    std::unique_ptr<ParamInput> path(input(0x8000));
    // Word 1 takes four components, word 2 a single one and word 0x8000 a text.
    EXPECT_TRUE(DataController::setConstantValueNoHistory(*colour, boost::any(Vec4f(1, 1, 1, 1))));
    EXPECT_TRUE(DataController::setConstantValueNoHistory(*grey, boost::any(Vec1f(0.5f))));
    EXPECT_TRUE(DataController::setConstantValueNoHistory(*path, boost::any(std::string("a/b"))));
    EXPECT_EQ(boost::any_cast<std::string>(DataController::getValueAsAny(*path)), "a/b");

    std::unique_ptr<ParamInput> odd(input(8));
    // For a graph input of this word the read still answers a value, a bool that is false; the
    // preset input below answers an empty one.
    const boost::any oddValue = DataController::getValueAsAny(*odd);
    ASSERT_TRUE(boost::any_cast<bool>(&oddValue));
    EXPECT_FALSE(boost::any_cast<bool>(oddValue));

    PresetInput preset;
    preset.type.setValueNoHistory(1);
    const boost::any white(Vec4f(1, 1, 1, 1));
    // The same word and value that the graph input above accepted are refused by a preset input,
    // which then still has nothing to read.
    EXPECT_FALSE(DataController::setConstantValueNoHistory(preset, &white));
    EXPECT_TRUE(DataController::getValueAsAny(preset).empty());
    preset.type.setValueNoHistory(8);
    EXPECT_TRUE(DataController::getValueAsAny(preset).empty());
}

TEST(DataControllerValues, UnchangedValueRecordsNothingNaNAlwaysChanges)
{
    std::unique_ptr<ParamInput> float2(input(512));
    // The first store records an item, the second finds the value already there and records none.
    const boost::any value(Vec2f(1, 2));
    EXPECT_GT(recorded([&](ModificationContext& context) { DataController::setConstantValue(context, *float2, value); }), 0u);
    EXPECT_EQ(recorded([&](ModificationContext& context) { DataController::setConstantValue(context, *float2, value); }), 0u);
    // NaN compares unequal to itself, so the test for a change finds a difference each time, even
    // for the value just stored.
    const boost::any nan(Vec2f(std::numeric_limits<float>::quiet_NaN(), 0));
    EXPECT_GT(recorded([&](ModificationContext& context) { DataController::setConstantValue(context, *float2, nan); }), 0u);
    EXPECT_GT(recorded([&](ModificationContext& context) { DataController::setConstantValue(context, *float2, nan); }), 0u);
}

TEST(DataControllerValues, PresetInputs)
{
    PresetInput integer;
    integer.type.setValueNoHistory(16);
    // Preset inputs take a pointer to the value, hence the named variables; a null pointer is
    // refused below.
    const boost::any number(5u);
    EXPECT_TRUE(DataController::setConstantValueNoHistory(integer, &number));
    EXPECT_TRUE(integer.paramValue.childAs<ConstantValueInt1>());
    // The unsigned 5 is stored as ConstantValueInt1, so it reads back as Vec1i.
    EXPECT_EQ(boost::any_cast<Vec1i>(DataController::getValueAsAny(integer)), Vec1i(5));
    EXPECT_FALSE(DataController::setConstantValueNoHistory(integer, nullptr));

    PresetInput colour;
    colour.type.setValueNoHistory(1024);
    const boost::any spot(Color3({1, 0, 0}, 4, "x"));
    EXPECT_TRUE(DataController::setConstantValueNoHistory(colour, &spot));
    EXPECT_EQ(colour.spotColorInfo.spotColorBookId.value(), 4u);
    const boost::any spotRead = DataController::getValueAsAny(colour);
    EXPECT_TRUE(boost::any_cast<Color3>(&spotRead));
    // A plain value after a spot colour clears the book id, and the type read back changes from
    // Color3 to Vec3f with it.
    const boost::any plain(Vec3f(0, 1, 0));
    EXPECT_TRUE(DataController::setConstantValueNoHistory(colour, &plain));
    EXPECT_EQ(colour.spotColorInfo.spotColorBookId.value(), 0u);
    EXPECT_EQ(boost::any_cast<Vec3f>(DataController::getValueAsAny(colour)), (Vec3f(0, 1, 0)));
}

TEST(DataControllerValues, DescriptionDefaults)
{
    using Ptv::MVXData::Desc::Parameter;
    Parameter zeroFlag("p", 4, 0, "", "");
    // A Vec1i default counts as a flag: 0 is false, 5 is true, and an empty default is false.
    zeroFlag.defaultValue = Vec1i(0);
    EXPECT_FALSE(DataController::getDescDefaultBool(false, zeroFlag));
    zeroFlag.defaultValue = Vec1i(5);
    EXPECT_TRUE(DataController::getDescDefaultBool(false, zeroFlag));
    zeroFlag.defaultValue = boost::any();
    EXPECT_FALSE(DataController::getDescDefaultBool(false, zeroFlag));

    // With true as the first argument the default comes from the flag word, otherwise from
    // defaultValue. The word 0x60000 holds the bits 0x20000 and 0x40000 and gives zeros, while
    // 0x40000 alone gives ones, so 0x20000 wins where both are set.
    Parameter both("p", 512, 0x60000, "", "");
    both.defaultValue = Vec2f(3, 4);
    EXPECT_EQ(DataController::getDescDefaultVector<Vec2f>(true, both), (Vec2f(0, 0)));
    EXPECT_EQ(DataController::getDescDefaultVector<Vec2f>(false, both), (Vec2f(3, 4)));
    Parameter one("p", 512, 0x40000, "", "");
    one.defaultValue = Vec2f(3, 4);
    EXPECT_EQ(DataController::getDescDefaultVector<Vec2f>(true, one), (Vec2f(1, 1)));
    // A text has no counterpart to one, so it is empty, whereas a bool becomes true.
    EXPECT_EQ(DataController::getDescDefaultString(true, one), "");
    EXPECT_TRUE(DataController::getDescDefaultBool(true, one));

    // A default of another type (a description built from an odd package)
    // is refused with an error, never thrown.
    Services services;
    Parameter wrong("p", 64, 0, "", "");
    wrong.defaultValue = Vec2i(1, 2);
    bool ok = true;
    // A refused default yields the zero value of the requested type and clears the flag.
    EXPECT_EQ(DataController::getDescDefaultVector<Vec3i>(false, wrong, &ok), (Vec3i(0, 0, 0)));
    EXPECT_FALSE(ok);
    wrong.defaultValue = std::string("seven");
    EXPECT_EQ(DataController::getDescDefaultInteger(false, wrong, &ok), Vec1i(0));
    EXPECT_FALSE(ok);
    wrong.defaultValue = Vec1f(2);
    EXPECT_EQ(DataController::getDescDefaultString(false, wrong, &ok), "");
    EXPECT_FALSE(ok);
    // One message for each of the three refused reads: two integers for three, a text for an
    // integer, a float for a text.
    EXPECT_EQ(services.log->texts(2, "DataController").size(), 3);
    // The flag is written on success as well: it was false from the refusals before and turns true
    // here.
    EXPECT_EQ(DataController::getDescDefaultVector<Vec2f>(false, both, &ok), (Vec2f(3, 4)));
    EXPECT_TRUE(ok);
    Parameter colour("p", 2048, 0, "", "");
    // A spot colour serves as a vector default: its four components are kept and the book id 9 is
    // dropped.
    colour.defaultValue = Color4({1, 2, 3, 4}, 9);
    EXPECT_EQ(DataController::getDescDefaultVector<Vec4f>(false, colour), (Vec4f(1, 2, 3, 4)));
    Parameter unsignedDefault("p", 16, 0, "", "");
    unsignedDefault.defaultValue = 7u;
    EXPECT_EQ(DataController::getDescDefaultInteger(false, unsignedDefault), Vec1i(7));
}

TEST(DataControllerValues, CloneByDescriptionWord)
{
    std::unique_ptr<BaseObject> float1(DataController::makeConstantValue(Vec1f(2)));
    // The first argument is a type word that must admit the source's class: 4084 admits a single
    // float, 2304 and 1 do not and give null.
    std::unique_ptr<BaseObject> copy(DataController::cloneConstantValue(4084, float1.get()));
    ASSERT_TRUE(dynamic_cast<ConstantValueFloat1*>(copy.get()));
    EXPECT_EQ(dynamic_cast<ConstantValueFloat1*>(copy.get())->value(), Vec1f(2));
    // The copy is attached to nothing, so the caller owns it.
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(DataController::cloneConstantValue(2304, float1.get()), nullptr);

    ConstantValueInt32 int32;
    int32.setValueNoHistory(3);
    // Word 16 clones a ConstantValueInt32 but refuses the value made from a Vec1i, although both
    // hold a 3.
    std::unique_ptr<BaseObject> intCopy(DataController::cloneConstantValue(16, &int32));
    EXPECT_TRUE(dynamic_cast<ConstantValueInt32*>(intCopy.get()));
    std::unique_ptr<BaseObject> int1(DataController::makeConstantValue(Vec1i(3)));
    EXPECT_EQ(DataController::cloneConstantValue(16, int1.get()), nullptr);
    // The class follows the C++ type of the argument: an unsigned gives ConstantValueInt32, a bool
    // gives ConstantValueBool.
    std::unique_ptr<BaseObject> made32(DataController::makeConstantValue(3u));
    ASSERT_TRUE(dynamic_cast<ConstantValueInt32*>(made32.get())) << "INTEGER1 node parameters";
    std::unique_ptr<BaseObject> madeBool(DataController::makeConstantValue(true));
    ASSERT_TRUE(dynamic_cast<ConstantValueBool*>(madeBool.get()));
    EXPECT_EQ(DataController::cloneConstantValue(1, float1.get()), nullptr);
}

// ---- Creation --------------------------------------------------------------------

class DataControllerCreateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        package = s.addPackage("pkg", s.folder.filePath("pkg.mvx"));
        graph = new Graph();
        // Only the identifier is set, so this graph keeps uid 0; the test of package items counts
        // on that.
        graph->identifier.setValueNoHistory("G");
        package->content.pushBackNoHistory(graph);
    }
    // Runs the function as one unnamed edit of the service's modifier. It answers true so that the
    // edit is kept, and the tests look at its results afterwards.
    template <typename F>
    void modify(F&& function)
    {
        s.modifier->executeModification(
            [&](ModificationContext& context) {
                function(context);
                return true;
            },
            QString());
    }

    // Declared first and so destroyed last; the pointers below refer to objects of its package.
    Services s;
    Package* package = nullptr;
    Graph* graph = nullptr;
};

TEST_F(DataControllerCreateTest, FilterNodeOutputTypes)
{
    struct Case
    {
        int kind;
        // Type word expected on the node's single output. It depends on the filter kind: the
        // bitmap filter gives 1, the other two give 2.
        unsigned outputType;
    };
    const Case cases[] = {{Ptv::MVXData::Desc::FILTER_DISTANCE, 2},
                          {Ptv::MVXData::Desc::FILTER_BITMAP, 1},
                          {Ptv::MVXData::Desc::FILTER_GRAYSCALECONVERSION, 2}};
    for (const Case& c : cases) {
        CompNode* node = nullptr;
        modify([&](ModificationContext& context) { node = DataController::createCompFilterNode(context, *graph, c.kind); });
        ASSERT_TRUE(node) << c.kind;
        ASSERT_EQ(node->compOutputs.size(), 1u);
        EXPECT_EQ(node->compOutputs.itemAt(0)->compType.value(), c.outputType) << c.kind;
        EXPECT_TRUE(node->compImplementation.childAs<CompFilter>());
        // The parent of a node is the list that holds it, not the graph.
        EXPECT_EQ(node->parent(), &graph->compNodes);
    }
    // Three nodes must give three different uids, none of them 0, although each was made in an
    // edit of its own.
    std::set<unsigned> nodeUids;
    for (const CompNode* node : graph->compNodes.items())
        nodeUids.insert(node->uid.value());
    EXPECT_EQ(nodeUids.size(), 3u);
    EXPECT_EQ(nodeUids.count(0), 0u);
    EXPECT_FALSE(DataController::getFilter(9999));
}

TEST_F(DataControllerCreateTest, InputNodeCarriesInheritableCommonParameters)
{
    ParamInput* graphInput = nullptr;
    CompNode* node = nullptr;
    modify([&](ModificationContext& context) {
        // The input is made earlier in the same edit, because the node takes its uid and type from
        // it.
        graphInput = DataController::createParamInput(context, graph->paramInputs, 2, true, "input", 0,
                                                      DataController::AppendIndex);
        node = DataController::createInputNode(context, *graph, *graphInput, 0);
    });
    ASSERT_TRUE(node);
    auto* bridge = node->compImplementation.childAs<CompInputBridge>();
    ASSERT_TRUE(bridge);
    // Node and input are linked by uid, not by pointer.
    EXPECT_EQ(bridge->entry.value(), graphInput->uid.value());
    ASSERT_FALSE(bridge->parameters.empty());
    for (const Parameter* parameter : bridge->parameters.items())
        EXPECT_EQ(parameter->relativeTo.value(), 1u) << parameter->name.value();
    // The size parameter comes first and holds (0, 0), which together with the relative setting
    // checked above leaves the inherited size as it is.
    EXPECT_EQ(bridge->parameters.itemAt(0)->name.value(), "outputsize");
    ASSERT_TRUE(bridge->parameters.itemAt(0)->paramValue.childAs<ConstantValueInt2>());
    EXPECT_EQ(bridge->parameters.itemAt(0)->paramValue.childAs<ConstantValueInt2>()->value(), (Vec2i(0, 0)));
    EXPECT_EQ(node->compOutputs.itemAt(0)->compType.value(), 2u);
}

TEST_F(DataControllerCreateTest, InstanceNodeMirrorsTheGraphsOutputs)
{
    modify([&](ModificationContext& context) {
        // The same name is asked for twice in one edit. The second call must already see the
        // output of the first, and so becomes "out_1".
        DataController::createGraphOutput(context, *graph, "out", 0, DataController::AppendIndex);
        DataController::createGraphOutput(context, *graph, "out", 0, DataController::AppendIndex);
    });
    ASSERT_EQ(graph->graphOutputs.size(), 2u);
    EXPECT_EQ(graph->graphOutputs.itemAt(1)->identifier.value(), "out_1");
    // Each new graph output brings a root output along while the root is enabled.
    EXPECT_EQ(graph->root.rootOutputs.size(), 2u);
    // The instance goes into a second graph, so that G is not placed inside itself.
    auto* host = new Graph();
    package->content.pushBackNoHistory(host);

    CompNode* node = nullptr;
    modify([&](ModificationContext& context) { node = DataController::createInstanceNode(context, *host, graph); });
    ASSERT_TRUE(node);
    auto* instance = node->compImplementation.childAs<CompInstance>();
    ASSERT_TRUE(instance);
    EXPECT_FALSE(instance->path.value().empty());
    ASSERT_EQ(node->compOutputs.size(), 2u);
    ASSERT_EQ(instance->outputBridgings.size(), 2u);
    // An output of the node and its bridging share a uid at the same index; the bridging carries
    // the identifier of the graph's output.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(node->compOutputs.itemAt(i)->uid.value(), instance->outputBridgings.itemAt(i)->uid.value());
    EXPECT_NE(node->compOutputs.itemAt(0)->uid.value(), node->compOutputs.itemAt(1)->uid.value());
    EXPECT_EQ(instance->outputBridgings.itemAt(1)->identifier.value(), "out_1");

    // A graph that is in no package has no path to store. The node is made all the same, with an
    // empty path and no outputs.
    Graph gone;
    CompNode* ghost = nullptr;
    modify([&](ModificationContext& context) { ghost = DataController::createInstanceNode(context, *host, &gone); });
    ASSERT_TRUE(ghost);
    EXPECT_TRUE(ghost->compImplementation.childAs<CompInstance>()->path.value().empty());
    EXPECT_TRUE(ghost->compOutputs.empty());
}

TEST_F(DataControllerCreateTest, GraphOutputsOfADisabledRootAndGivenUids)
{
    // With the root disabled, new graph outputs get no root output.
    graph->root.disabled.setValueNoHistory(true);
    GraphOutput* first = nullptr;
    GraphOutput* second = nullptr;
    GraphOutput* third = nullptr;
    modify([&](ModificationContext& context) {
        first = DataController::createGraphOutput(context, *graph, "o", 77, DataController::AppendIndex);
        second = DataController::createGraphOutput(context, *graph, "p", 77, DataController::AppendIndex);
    });
    // A second edit, so that the uid 77 is now held by a committed output and not by one made in
    // the same edit.
    modify([&](ModificationContext& context) {
        third = DataController::createGraphOutput(context, *graph, "q", 77, DataController::AppendIndex);
    });
    EXPECT_TRUE(graph->root.rootOutputs.empty());
    EXPECT_EQ(first->uid.value(), 77u);
    // A given uid that an output holds (inserted in the same edit or
    // committed) is replaced by a fresh one.
    EXPECT_NE(second->uid.value(), 77u);
    EXPECT_NE(third->uid.value(), 77u);
    EXPECT_NE(second->uid.value(), third->uid.value());

    ParamInput* a = nullptr;
    ParamInput* b = nullptr;
    // Inputs follow the same rule: the first gets the wanted 5, the second a fresh uid. Index 1 is
    // valid for the second because the first is already in the list.
    modify([&](ModificationContext& context) {
        a = DataController::createParamInput(context, graph->paramInputs, 256, false, "a", 5, 0);
        b = DataController::createParamInput(context, graph->paramInputs, 256, false, "b", 5, 1);
    });
    EXPECT_EQ(a->uid.value(), 5u);
    EXPECT_NE(b->uid.value(), 5u);
}

TEST_F(DataControllerCreateTest, DrawsOfOneEditNeverCollide)
{
    // A clock that runs back as fast as the counter runs on puts every draw
    // of the edit onto the same candidates: only the test against the nodes
    // inserted earlier in the edit keeps them apart.
    Ptv::MVXData::UidGenerator::setClock(
        [] { return std::int64_t(0x12345607) - std::int64_t(Ptv::MVXData::UidGenerator::counter()); });
    // A draw starts from clock plus counter, as the last test shows. With this clock a counter of
    // n gives 0x12345607 - n + n, the same start for each of the 300 nodes.
    std::set<unsigned> drawn;
    modify([&](ModificationContext& context) {
        for (int i = 0; i < 300; ++i) {
            CompNode* node = DataController::createCompOutputBridge(context, *graph, GraphOutput(), 0);
            // A failure here leaves only the lambda, so the clock below is still put back.
            ASSERT_TRUE(node);
            EXPECT_TRUE(drawn.insert(node->uid.value()).second) << i;
        }
    });
    // The clock is shared by the whole process; an empty function puts the usual one back for
    // later tests.
    Ptv::MVXData::UidGenerator::setClock({});
    EXPECT_EQ(drawn.size(), graph->compNodes.size());
}

TEST_F(DataControllerCreateTest, IndexPastTheEndAttachesNothing)
{
    auto* folder = new Group();
    folder->identifier.setValueNoHistory("F");
    package->content.pushBackNoHistory(folder);
    // The package holds G and F, so this is 2: index 3 is refused below, while 2 itself is the
    // last valid place.
    const std::size_t items = package->content.size();
    ParamInput graphInput;
    modify([&](ModificationContext& context) {
        EXPECT_EQ(DataController::createGraph(context, *package, "x", "", items + 1), nullptr);
        EXPECT_EQ(DataController::createGroup(context, *folder, "x", "", 1), nullptr);
        EXPECT_EQ(DataController::createEmbeddedResource(context, *package, "r", "bitmap", "PNG", "bytes", 99),
                  nullptr);
        // The index is judged against the graph's nodes, of which there are none, so 1 is already
        // too far.
        EXPECT_EQ(DataController::createInputNode(context, *graph, graphInput, 1), nullptr);
        EXPECT_EQ(DataController::createCompOutputBridge(context, *graph, GraphOutput(), 1), nullptr);
        EXPECT_EQ(DataController::createGraphOutput(context, *graph, "o", 0, 1), nullptr);
        EXPECT_EQ(DataController::createParamInput(context, graph->paramInputs, 16, false, "i", 0, 1), nullptr);
        EXPECT_EQ(DataController::createPackage(context, *s.packages->getRoot(), "p", "", 9), nullptr);
    });
    EXPECT_EQ(package->content.size(), items);
    EXPECT_TRUE(folder->content.empty());
    EXPECT_TRUE(graph->compNodes.empty());
    EXPECT_TRUE(graph->graphOutputs.empty());
    // A refused graph output must not leave a root output behind either.
    EXPECT_TRUE(graph->root.rootOutputs.empty());
    EXPECT_TRUE(graph->paramInputs.empty());

    // The size itself, and the append index, place at the end.
    Graph* last = nullptr;
    Graph* appended = nullptr;
    // The first graph lands at index 2. The second is appended in the same edit and comes after
    // it, at index 3.
    modify([&](ModificationContext& context) {
        last = DataController::createGraph(context, *package, "x", "", items);
        appended = DataController::createGraph(context, *package, "y", "", DataController::AppendIndex);
    });
    ASSERT_TRUE(last && appended);
    EXPECT_EQ(package->content.itemAt(items), last);
    EXPECT_EQ(package->content.back(), appended);
}

TEST_F(DataControllerCreateTest, UnknownKindsAreRefused)
{
    FuncGraph functionGraph;
    modify([&](ModificationContext& context) {
        EXPECT_EQ(DataController::createCompFilterNode(context, *graph, 9999), nullptr);
        // An unknown kind gives null for function nodes too, instead of an empty node.
        EXPECT_EQ(DataController::createFunctionNode(context, functionGraph, 9999), nullptr);
    });
    EXPECT_TRUE(graph->compNodes.empty());
}

TEST_F(DataControllerCreateTest, FunctionNodes)
{
    FuncGraph functionGraph;
    FuncNode* loop = nullptr;
    FuncNode* other = nullptr;
    // The function graph lies on the stack outside any package, so the edit runs on a plain
    // context and not through the service.
    recorded([&](ModificationContext& context) {
        loop = DataController::createFunctionNode(context, functionGraph, 3);
        other = DataController::createFunctionNode(context, functionGraph, 16);
    });
    ASSERT_TRUE(loop && other);
    ASSERT_EQ(loop->funcDatas.size(), 1u);
    EXPECT_EQ(loop->funcDatas.itemAt(0)->name.value(), "while");
    // Kind 3 starts with one data entry, "while", holding the Vec1i 32; kind 16 gets none.
    EXPECT_EQ(loop->funcDatas.itemAt(0)->constantValue.childAs<ConstantValueInt1>()->value(), Vec1i(32));
    EXPECT_TRUE(other->funcDatas.empty());
    EXPECT_NE(loop->uid.value(), other->uid.value());
}

TEST_F(DataControllerCreateTest, PackageItemsAndResources)
{
    Resource* scene = nullptr;
    Resource* plain = nullptr;
    Resource* embedded = nullptr;
    Graph* second = nullptr;
    modify([&](ModificationContext& context) {
        // The type text is compared with case: "scene" makes a ResourceScene, "Scene" a plain
        // resource. Both ask for the name "r", so the later one becomes "r_1".
        scene = DataController::createResource(context, *package, "r", "scene", "", "", DataController::AppendIndex);
        plain = DataController::createResource(context, *package, "r", "Scene", "", "", DataController::AppendIndex);
        // Empty data is accepted and stored as an empty text with length 0.
        embedded = DataController::createEmbeddedResource(context, *package, "e", "bitmap", "PNG", QByteArray(),
                                                          DataController::AppendIndex);
        // The name is held by the graph from set-up, so this becomes "G_1". Index 0 puts it in
        // front and moves G to index 1.
        second = DataController::createGraph(context, *package, "G", "described", 0);
    });
    EXPECT_TRUE(dynamic_cast<ResourceScene*>(scene));
    EXPECT_FALSE(dynamic_cast<ResourceScene*>(plain));
    EXPECT_EQ(plain->identifier.value(), "r_1");
    EXPECT_EQ(embedded->source.childAs<BinEmbedded>()->strdata.value(), "");
    EXPECT_EQ(embedded->source.childAs<BinEmbedded>()->datalength.value(), 0u);
    EXPECT_EQ(second->identifier.value(), "G_1");
    EXPECT_EQ(package->content.itemAt(0), second);
    // Five items must give five uids, and the single 0 among them is G's.
    std::set<unsigned> itemUids;
    for (const ContentObjectBase* item : package->content.items())
        itemUids.insert(item->uid.value());
    EXPECT_EQ(itemUids.size(), package->content.size()) << "the new items have distinct uids; G has 0";
    EXPECT_EQ(itemUids.count(0), 1u);
    // A graph in no package offers no place for a new item, so nothing is made.
    Graph loose;
    std::size_t before = package->content.size();
    modify([&](ModificationContext& context) {
        EXPECT_EQ(DataController::createGraph(context, loose, "x", "", 0), nullptr);
    });
    EXPECT_EQ(package->content.size(), before);
}

TEST(DataControllerUids, FirstDrawOfASecondAndUniqueUids)
{
    // Read before drawing, because each draw moves the counter on. At a fixed clock of 1000 and a
    // counter of 7, the two draws give 1007 and 1008.
    const std::uint32_t counter = Ptv::MVXData::UidGenerator::counter();
    Ptv::MVXData::UidGenerator::setClock([] { return std::int64_t(1000); });
    EXPECT_EQ(DataController::generateUid({}), 1000u + counter);
    EXPECT_EQ(DataController::generateUid({}), 1001u + counter);
    // Put back before the unique draws, so that they run on the usual clock.
    Ptv::MVXData::UidGenerator::setClock({});
    std::set<std::uint32_t> issued;
    // No uids to avoid are passed in here, so the function itself has to keep its results apart.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(issued.insert(DataController::generateUniqueUid()).second);
}

} // namespace
