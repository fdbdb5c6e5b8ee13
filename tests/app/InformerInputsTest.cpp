// The info report reads a graph's inputs without their controllers: it must
// sort them as the inputs controller does (image entries, value inputs,
// neither), in list order, for every kind of input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Informer_Impl.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace InformerInputsTest {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXDataControl::InputsController;

TEST(InformerInputs, SortedAsTheInputsControllerSortsThem)
{
    // Every single type bit, none, and a few mixes, each connectable or
    // not.
    std::vector<unsigned int> types = {0u, 0x3u, 0x4FF4u, 0x8000u, 0x10000u, 0x4001u, 0xFFFFFFFFu};
    for (unsigned int bit = 0; bit < 32; ++bit)
        types.push_back(1u << bit);
    Graph graph;
    std::vector<const ParamInput*> made;
    std::uint32_t uid = 1;
    for (const bool connectable : {false, true}) {
        for (const unsigned int type : types) {
            auto* input = new ParamInput();
            input->identifier.setValueNoHistory("input" + std::to_string(uid));
            input->uid.setValueNoHistory(uid++);
            input->type.setValueNoHistory(type);
            input->isConnectable.setValueNoHistory(connectable);
            graph.paramInputs.pushBackNoHistory(input);
            made.push_back(input);
        }
    }

    const InputsController controller(InputsController::InputsBox(&graph.paramInputs));
    std::vector<const ParamInput*> entries;
    for (const Ptv::MVXDataControl::EntryInputController* entry : controller.getEntryInputs())
        entries.push_back(entry->getInput().get());
    std::vector<const ParamInput*> values;
    for (const Ptv::MVXDataControl::TweakInputController* value : controller.getInputs())
        values.push_back(value->getInput().get());

    std::vector<const ParamInput*> reportEntries;
    std::vector<const ParamInput*> reportValues;
    for (const ParamInput* input : made) {
        const bool entry = ProgramCommand::Informer_Impl::isEntryInput(*input);
        const bool value = ProgramCommand::Informer_Impl::isValueInput(*input);
        EXPECT_FALSE(entry && value) << input->identifier.value();
        if (entry)
            reportEntries.push_back(input);
        if (value)
            reportValues.push_back(input);
    }
    EXPECT_EQ(reportEntries, entries);
    EXPECT_EQ(reportValues, values);
    // The table reaches all three sorts.
    EXPECT_FALSE(entries.empty());
    EXPECT_FALSE(values.empty());
    EXPECT_LT(entries.size() + values.size(), made.size());
}

} // namespace InformerInputsTest
