/*
 * Tests the rules that pick a value or a value type from a type word, a set of bits that may be
 * combined. The first cases cover the neutral value of a word and an input's stored constant
 * taking precedence over it. The later ones cover the choice of a graph's primary input, the
 * narrowing of a combined word by a node's first output, and the check on whether a function may
 * drive a parameter, whose expected results follow from that narrowing. Small builders supply
 * inputs and nodes, and values are compared as text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "data/Vec.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParameterValueDefaults.h"

using namespace Ptv::MVXDataControl;
using Ptv::Data::Vec;

namespace {

/// The value as text: its held type and components.
std::string describe(const boost::any& value)
{
    // The pointer form of any_cast returns null on a mismatch instead of throwing, so the types
    // can be tried one after the other.
    if (value.empty())
        return "empty";
    if (const auto* text = boost::any_cast<std::string>(&value))
        return "string:" + *text;
    if (const auto* flag = boost::any_cast<bool>(&value))
        return *flag ? "bool:true" : "bool:false";
    auto join = [](const auto& vector, const char* kind) {
        std::string out = kind;
        for (const auto component : vector) {
            // Integers are printed whole. Floats keep the first three characters of the
            // six-decimal text, so 0.5 becomes "0.500000" and then "0.5". This suits small
            // non-negative values; 10.5 would come out as "10.".
            if constexpr (std::is_same_v<std::decay_t<decltype(component)>, int>)
                out += ' ' + std::to_string(component);
            else
                out += ' ' + std::to_string(component).substr(0, 3);
        }
        return out;
    };
    if (const auto* v = boost::any_cast<Vec<float, 1>>(&value))
        return join(*v, "f1");
    if (const auto* v = boost::any_cast<Vec<float, 2>>(&value))
        return join(*v, "f2");
    if (const auto* v = boost::any_cast<Vec<float, 3>>(&value))
        return join(*v, "f3");
    if (const auto* v = boost::any_cast<Vec<float, 4>>(&value))
        return join(*v, "f4");
    if (const auto* v = boost::any_cast<Vec<int, 1>>(&value))
        return join(*v, "i1");
    if (const auto* v = boost::any_cast<Vec<int, 2>>(&value))
        return join(*v, "i2");
    if (const auto* v = boost::any_cast<Vec<int, 3>>(&value))
        return join(*v, "i3");
    if (const auto* v = boost::any_cast<Vec<int, 4>>(&value))
        return join(*v, "i4");
    // Reached by a type not tried above, such as a plain unsigned int, so an unexpected type fails
    // the comparison instead of passing as empty.
    return "other";
}

} // namespace

TEST(ParameterValueDefaults, NeutralValueOfEachWord)
{
    const std::pair<unsigned int, const char*> cases[] = {
        {0x4000, "string:"},
        {0x8000, "string:"},
        {1, "f4 0.0 0.0 0.0 0.0"},
        {2049, "f4 0.0 0.0 0.0 0.0"}, // COLOR before FLOAT4
        {2, "f1 0.0"},
        {258, "f1 0.0"},
        {256, "f1 1.0"},
        {512, "f2 1.0 1.0"},
        {1024, "f3 1.0 1.0 1.0"},
        {2048, "f4 1.0 1.0 1.0 1.0"},
        {16, "i1 1"},
        {32, "i2 1 1"},
        {64, "i3 1 1 1"},
        {128, "i4 1 1 1 1"},
        {4, "bool:false"},
        {0, "empty"},
        {8, "empty"},
        {0x10000, "empty"},
    };
    // In combined words the low bits 1 and 2 decide before the float bits: 258 is 2 | 256 and
    // gives 0.0, while 256 alone gives 1.0. The type is streamed so that a failure names its row.
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(describe(getDefaultValueForType(type)), expected) << type;
}

TEST(ParameterValueDefaults, InputValueOrNeutralValue)
{
    Ptv::MVXData::Content::ParamInput input;
    input.type.setValueNoHistory(512);
    EXPECT_EQ(describe(getParameterValueOrDefault(input)), "f2 1.0 1.0");
    // Asserted, because the next check means nothing unless the constant was stored.
    ASSERT_TRUE(DataController::setConstantValueNoHistory(input, Vec<float, 2>(0.5f, 2.f)));
    EXPECT_EQ(describe(getParameterValueOrDefault(input)), "f2 0.5 2.0");
}

namespace {

// The raw pointer is meant to be pushed straight into a graph's input list.
Ptv::MVXData::Content::ParamInput* inputOf(unsigned int uid, unsigned int type)
{
    auto* input = new Ptv::MVXData::Content::ParamInput();
    input->uid.setValueNoHistory(uid);
    input->type.setValueNoHistory(type);
    return input;
}

/// A node whose first output has the type (no output for 0).
std::unique_ptr<Ptv::MVXData::Content::CompNode> nodeWithOutput(unsigned int type)
{
    // Type 0 leaves the output list empty, which lets the tables below express "no output" as a
    // plain number.
    auto node = std::make_unique<Ptv::MVXData::Content::CompNode>();
    if (type != 0) {
        auto* output = new Ptv::MVXData::Content::CompOutput();
        output->compType.setValueNoHistory(type);
        node->compOutputs.pushBackNoHistory(output);
    }
    return node;
}

} // namespace

TEST(ParameterValueDefaults, PrimaryInputIsTheStoredImageInputOrTheFirstOne)
{
    Ptv::MVXData::Content::Graph graph;
    // 0 stands for "none", both for an empty graph and for one whose inputs are not images.
    EXPECT_EQ(getPrimaryInputUid(graph), 0u);
    graph.paramInputs.pushBackNoHistory(inputOf(5, 256));
    EXPECT_EQ(getPrimaryInputUid(graph), 0u) << "no image input";
    // Types 2 and 1 count as image inputs and 256 does not, so uid 6 is the first candidate
    // although 5 comes before it in the list.
    graph.paramInputs.pushBackNoHistory(inputOf(6, 2));
    graph.paramInputs.pushBackNoHistory(inputOf(7, 1));
    EXPECT_EQ(getPrimaryInputUid(graph), 6u);
    // A stored uid is used if it names an image input that is present, even when it is not the
    // first: 7 wins over 6.
    graph.primaryInput.setValueNoHistory(7);
    EXPECT_EQ(getPrimaryInputUid(graph), 7u);
    // A stored uid that does not qualify is passed over, and the search falls back to the first
    // image input.
    graph.primaryInput.setValueNoHistory(5);
    EXPECT_EQ(getPrimaryInputUid(graph), 6u) << "the stored one is no image input";
    graph.primaryInput.setValueNoHistory(99);
    EXPECT_EQ(getPrimaryInputUid(graph), 6u) << "the stored one is gone";
}

TEST(ParameterValueDefaults, ValueTypesOfNodesAndCombinedWords)
{
    for (unsigned int type : {4u, 16u, 32u, 64u, 128u, 256u, 512u, 1024u, 2048u, 0x4000u})
        EXPECT_TRUE(isSingleValueType(type)) << type;
    // Being a single bit is not enough: 1, 2 and 0x8000 are rejected along with combined words
    // such as 258 (2 | 256).
    for (unsigned int type : {0u, 1u, 2u, 0x8000u, 258u, 2049u, 0x10000u})
        EXPECT_FALSE(isSingleValueType(type)) << type;

    EXPECT_EQ(getFirstOutputValueType(nullptr), 0u);
    EXPECT_EQ(getFirstOutputValueType(nodeWithOutput(0).get()), 0u);
    // Image outputs are translated to the value type of a pixel: 1 becomes 2048 (four floats) and
    // 2 becomes 256 (one float).
    EXPECT_EQ(getFirstOutputValueType(nodeWithOutput(1).get()), 2048u);
    EXPECT_EQ(getFirstOutputValueType(nodeWithOutput(2).get()), 256u);
    EXPECT_EQ(getFirstOutputValueType(nodeWithOutput(512).get()), 512u);
    // 0x4000 passes isSingleValueType, yet as an output it yields no value type.
    EXPECT_EQ(getFirstOutputValueType(nodeWithOutput(0x4000).get()), 0u);

    // resolveValueType(word, first output type) -> type.
    const std::tuple<unsigned int, unsigned int, unsigned int> cases[] = {
        {256, 0, 256},      {2049, 1, 2048}, {2049, 2, 0},      {2304, 2, 256}, {0x8000, 1, 0},
        {0xFF4, 512, 512},  {0xFF4, 0x4000, 0}, {2304, 0, 0},   {258, 1024, 0},
    };
    // A single value type resolves without any output. A combined word needs an output whose value
    // type is among its bits: 2049 is 2048 | 1, so output 1, read as 2048, fits, while output 2,
    // read as 256, does not and gives 0.
    for (const auto& [word, output, expected] : cases)
        EXPECT_EQ(resolveValueType(word, nodeWithOutput(output).get()), expected) << word << " on " << output;
    EXPECT_EQ(resolveValueType(2304, nullptr), 0u);
}

TEST(ParameterValueDefaults, FunctionDrivenParametersAreThoseOfTheMainSet)
{
    Ptv::MVXData::Content::FilterParamsList list;
    using Ptv::MVXData::Desc::Parameter;
    Parameter single("a", 256, "A", "A");
    Parameter combined("b", 2304, "B", "B");
    // The property blocks driving even with the value "0", so its presence is what matters here.
    Parameter disabled("c", 256, "C", "C", {{"disableFunction", QStringLiteral("0")}});
    const auto box = ParameterController::ParameterListBox(&list);
    const auto color = nodeWithOutput(1);
    const auto gray = nodeWithOutput(2);
    const auto integer = nodeWithOutput(16);

    // Builds a controller for one call. A set kind of 1 is the main set and 0 the common one; the
    // descriptions outlive the controller, which is given their address.
    auto drivable = [&](const Parameter& description, int setKind, const Ptv::MVXData::Content::CompNode* node) {
        const ParameterController controller(&description, false, setKind, box);
        return canBeFunctionDriven(&controller, node);
    };
    EXPECT_FALSE(canBeFunctionDriven(nullptr, color.get()));
    // A single type needs no node to resolve it, so a null node is fine here but not for the
    // combined parameter below.
    EXPECT_TRUE(drivable(single, 1, nullptr));
    EXPECT_FALSE(drivable(single, 0, color.get())) << "common set";
    EXPECT_FALSE(drivable(disabled, 1, color.get()));
    // 2304 is 2048 | 256, so the colour output resolves to 2048 and the gray one to 256. The
    // integer output's 16 is not among those bits, which leaves nothing to drive.
    EXPECT_TRUE(drivable(combined, 1, color.get()));
    EXPECT_TRUE(drivable(combined, 1, gray.get()));
    EXPECT_FALSE(drivable(combined, 1, integer.get()));
    EXPECT_FALSE(drivable(combined, 1, nullptr));
}
