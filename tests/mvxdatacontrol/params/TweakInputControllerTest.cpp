// The tweak input controller taken alone, over an input of no graph.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::ParamInput;

TEST(TweakInputControllerTest, DefaultValueSignalsKeepTheirOrderWhicheverConnectsFirst)
{
    ParamInput data;
    data.type.setValueNoHistory(256u);
    TweakInputController amount{TweakInputController::InputBox(&data)};
    std::vector<std::string> order;
    amount.defaultValueChanged.connect([&order](const boost::any&) { order.push_back("value"); });
    // Connecting to the value signal alone already sets defaultChanged listening, while
    // typeChanged stays idle.
    EXPECT_TRUE(amount.defaultValueChanged.isListening());
    EXPECT_TRUE(amount.defaultChanged.isListening());
    EXPECT_FALSE(amount.typeChanged.isListening());
    amount.defaultChanged.connect([&order] { order.push_back("default"); });
    // The later connect to defaultChanged leaves the data with two listeners in total.
    EXPECT_EQ(data.defaultValue.listenerCount(), 2u);
    {
        Ptv::Data::ModificationContext context(nullptr);
        ASSERT_TRUE(DataController::setConstantValue(context, data, Ptv::Data::Vec<float, 1>(0.25f)));
    }
    // One edit reaches both slots. "default" arrives first although the "value" slot was connected
    // first, so slots may rely on this order whatever the order of connection.
    EXPECT_EQ(order, (std::vector<std::string>{"default", "value"}));
}
