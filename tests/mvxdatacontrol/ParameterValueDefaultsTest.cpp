#include <gtest/gtest.h>

#include "data/Vec.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/params/ParameterValueDefaults.h"

using namespace Ptv::MVXDataControl;
using Ptv::Data::Vec;

namespace {

/// The value as text: its held type and components.
std::string describe(const boost::any& value)
{
    if (value.empty())
        return "empty";
    if (const auto* text = boost::any_cast<std::string>(&value))
        return "string:" + *text;
    if (const auto* flag = boost::any_cast<bool>(&value))
        return *flag ? "bool:true" : "bool:false";
    auto join = [](const auto& vector, const char* kind) {
        std::string out = kind;
        for (const auto component : vector) {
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
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(describe(getDefaultValueForType(type)), expected) << type;
}

TEST(ParameterValueDefaults, InputValueOrNeutralValue)
{
    Ptv::MVXData::Content::ParamInput input;
    input.type.setValueNoHistory(512);
    EXPECT_EQ(describe(getParameterValueOrDefault(input)), "f2 1.0 1.0");
    ASSERT_TRUE(DataController::setConstantValueNoHistory(input, Vec<float, 2>(0.5f, 2.f)));
    EXPECT_EQ(describe(getParameterValueOrDefault(input)), "f2 0.5 2.0");
}
