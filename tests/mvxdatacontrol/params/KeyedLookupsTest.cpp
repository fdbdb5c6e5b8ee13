// Lookups of inputs, outputs and root outputs by uid and identifier, and the
// unique identifiers of new inputs and outputs, answered through kept
// indexes: the answers must be those of a search through the items as they
// stand (the first of a repeated key), whatever edits, undos and rolled-back
// modifications came before.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../graph/GraphControllerFixture.h"
#include "core/IUndoableCommand.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/params/InputIdentifier.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXData::Content::RootOutput;

namespace {

/// Value inputs "a" (uid 7), "b" (uid 7 again), "a" (uid 9); outputs "x"
/// (uid 40), "y" (uid 40 again), "z" (uid 42); root outputs for 40 (format
/// 1), 40 (format 2) and 42.
const char* const repeatedKeysContent = R"(
<graph>
  <identifier v="Repeated"/>
  <uid v="20"/>
  <paraminputs>
    <paraminput><identifier v="a"/><uid v="7"/><type v="256"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="b"/><uid v="7"/><type v="256"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="a"/><uid v="9"/><type v="256"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <graphOutputs>
    <graphoutput><identifier v="x"/><uid v="40"/></graphoutput>
    <graphoutput><identifier v="y"/><uid v="40"/></graphoutput>
    <graphoutput><identifier v="z"/><uid v="42"/></graphoutput>
  </graphOutputs>
  <compNodes/>
  <baseParameters/>
  <root><rootOutputs>
    <rootOutput><output v="40"/><format v="1"/><usertag v=""/></rootOutput>
    <rootOutput><output v="40"/><format v="2"/><usertag v=""/></rootOutput>
    <rootOutput><output v="42"/><format v="3"/><usertag v=""/></rootOutput>
  </rootOutputs></root>
</graph>
)";

class KeyedLookupsTest : public GraphFixture
{
protected:
    void SetUp() override { load(packageAround("repeated", repeatedKeysContent)); }

    bool edit(const GraphEdits::Edit& change) { return GraphEdits::run(change, QStringLiteral("Test Edit")); }

    ParamInput* inputAt(std::size_t position) const { return static_cast<ParamInput*>(graph->paramInputs.at(position)); }
    GraphOutput* outputAt(std::size_t position) const
    {
        return static_cast<GraphOutput*>(graph->graphOutputs.at(position));
    }

    /// The unique identifier of a new input for the text, as the rule reads
    /// every input: the text when free, else "stem_n" from the text's own
    /// number (or 1) upwards.
    std::string scannedInputIdentifier(const std::string& text) const
    {
        std::vector<std::string> held;
        for (Ptv::Data::BaseObject* child : graph->paramInputs)
            held.push_back(static_cast<ParamInput*>(child)->identifier.value());
        const auto taken = [&held](const std::string& candidate) {
            return std::find(held.begin(), held.end(), candidate) != held.end();
        };
        if (!taken(text))
            return text;
        std::string stem = text;
        unsigned long number = 1;
        const std::size_t separator = text.rfind('_');
        if (separator != std::string::npos && separator + 1 < text.size() &&
            text.find_first_not_of("0123456789", separator + 1) == std::string::npos) {
            stem = text.substr(0, separator);
            number = std::stoul(text.substr(separator + 1));
        }
        for (;; ++number) {
            const std::string candidate = stem + "_" + std::to_string(number);
            if (!taken(candidate))
                return candidate;
        }
    }

    /// The format of the first root output of the uid, read from the list.
    unsigned int firstRootFormat(std::uint32_t uid) const
    {
        for (Ptv::Data::BaseObject* child : graph->root.rootOutputs) {
            auto* root = static_cast<RootOutput*>(child);
            if (root->output.value() == uid)
                return root->format.value();
        }
        return 999u;
    }
    unsigned int foundRootFormat(OutputController* output) const
    {
        const OutputController::RootOutputBox root = output ? output->findRootOutput() : OutputController::RootOutputBox();
        return root ? root->format.value() : 999u;
    }

    std::string newInputIdentifier(const std::string& text) const
    {
        return getUniqueInputIdentifier(QString::fromStdString(text), QStringLiteral("input"),
                                        Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>>(&graph->paramInputs))
            .toStdString();
    }
};

} // namespace

TEST_F(KeyedLookupsTest, RepeatedUidsAndIdentifiersAnswerTheFirstHolder)
{
    InputsController* inputs = controller()->getInputsController();
    ASSERT_EQ(inputs->getInputCount(), 3);
    // Asked twice: the second answer comes through what the first kept.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(inputs->findInputByUid(7), inputs->getInput(0));
        EXPECT_EQ(inputs->findInputByUid(9), inputs->getInput(2));
        EXPECT_EQ(inputs->findInputByUid(8), nullptr);
        EXPECT_EQ(controller()->getOutputControllerByUid(40), controller()->getOutputController(0));
        EXPECT_EQ(controller()->getOutputControllerByUid(42), controller()->getOutputController(2));
        EXPECT_EQ(controller()->getOutputControllerByUid(41), nullptr);
        // The root output of an output is the first with its uid.
        EXPECT_EQ(foundRootFormat(controller()->getOutputController(1)), 1u);
        EXPECT_EQ(foundRootFormat(controller()->getOutputController(2)), 3u);
    }

    const InputsController::TweakIndex index(*inputs);
    EXPECT_EQ(index.findByUid(7), inputs->getInput(0));
    EXPECT_EQ(index.findByUid(9), inputs->getInput(2));
    EXPECT_EQ(index.findByUid(8), nullptr);
    EXPECT_EQ(index.findByIdentifier("a"), inputs->getInput(0));
    EXPECT_EQ(index.findByIdentifierText(QStringLiteral("b")), inputs->getInput(1));
    EXPECT_EQ(index.findByIdentifierText(QStringLiteral("c")), nullptr);

    // Once the first holder of a uid leaves, the next one answers.
    ASSERT_TRUE(edit([this](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.eraseObject(context, inputAt(0));
        graph->graphOutputs.eraseObject(context, outputAt(0));
        graph->root.rootOutputs.eraseObject(context, graph->root.rootOutputs.at(0));
        return true;
    }));
    EXPECT_EQ(inputs->findInputByUid(7), inputs->getInput(0));
    EXPECT_EQ(inputs->getInput(0)->getIdentifierStdString(), "b");
    EXPECT_EQ(controller()->getOutputControllerByUid(40)->getIdentifier(), QStringLiteral("y"));
    EXPECT_EQ(foundRootFormat(controller()->getOutputControllerByUid(40)), firstRootFormat(40));
    // The undo brings the first holders back in front.
    ASSERT_TRUE(undo());
    EXPECT_EQ(inputs->findInputByUid(7)->getIdentifierStdString(), "a");
    EXPECT_EQ(controller()->getOutputControllerByUid(40)->getIdentifier(), QStringLiteral("x"));
    EXPECT_EQ(foundRootFormat(controller()->getOutputControllerByUid(40)), firstRootFormat(40));
    EXPECT_EQ(foundRootFormat(controller()->getOutputControllerByUid(42)), firstRootFormat(42));
}

TEST_F(KeyedLookupsTest, UidsChangedByAnEditAreFoundAsTheyNowStand)
{
    InputsController* inputs = controller()->getInputsController();
    ASSERT_EQ(inputs->findInputByUid(9), inputs->getInput(2));
    ASSERT_TRUE(edit([this](Ptv::Data::ModificationContext& context) {
        inputAt(2)->uid.setValue(context, 11u);
        outputAt(2)->uid.setValue(context, 43u);
        static_cast<RootOutput*>(graph->root.rootOutputs.at(2))->output.setValue(context, 43u);
        return true;
    }));
    EXPECT_EQ(inputs->findInputByUid(9), nullptr);
    EXPECT_EQ(inputs->findInputByUid(11), inputs->getInput(2));
    EXPECT_EQ(controller()->getOutputControllerByUid(42), nullptr);
    ASSERT_NE(controller()->getOutputControllerByUid(43), nullptr);
    EXPECT_EQ(foundRootFormat(controller()->getOutputControllerByUid(43)), firstRootFormat(43));

    // A uid changed in the running modification, before its messages are
    // delivered, is read where it stands.
    ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
        inputAt(1)->uid.setValue(context, 12u);
        EXPECT_EQ(inputs->findInputByUid(7), inputs->getInput(0));
        EXPECT_EQ(inputs->findInputByUid(12), inputs->getInput(1));
        inputAt(0)->uid.setValue(context, 13u);
        EXPECT_EQ(inputs->findInputByUid(7), nullptr);
        return true;
    }));
    EXPECT_EQ(inputs->findInputByUid(12), inputs->getInput(1));
    EXPECT_EQ(inputs->findInputByUid(13), inputs->getInput(0));
}

TEST_F(KeyedLookupsTest, UniqueIdentifiersFollowEditsUndosAndRollbacks)
{
    // The answers of the rule asked through the list's index, against the
    // rule reading every input, after each step.
    const std::vector<std::string> texts{"a", "b", "c", "a_1", "input"};
    const auto expectRule = [this, &texts](const char* step) {
        SCOPED_TRACE(step);
        for (const std::string& text : texts)
            EXPECT_EQ(newInputIdentifier(text), scannedInputIdentifier(text)) << text;
    };
    expectRule("as read");
    EXPECT_EQ(newInputIdentifier("a"), "a_1");

    const auto rename = [this](std::size_t position, const char* identifier) {
        return [this, position, identifier](Ptv::Data::ModificationContext& context) {
            inputAt(position)->identifier.setValue(context, identifier);
            return true;
        };
    };
    ASSERT_TRUE(edit(rename(1, "a_1")));
    expectRule("renamed");
    EXPECT_EQ(newInputIdentifier("a"), "a_2");
    ASSERT_TRUE(edit([this](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.move(context, 0, 2);
        DataController::createParamInput(context, graph->paramInputs, 256, false, QStringLiteral("c"), 0,
                                         DataController::AppendIndex);
        return true;
    }));
    expectRule("moved and added");
    ASSERT_TRUE(undo());
    expectRule("undone");
    ASSERT_TRUE(redo());
    expectRule("redone");

    // Inside a modification, before its messages are delivered: the rename
    // is seen at once.
    ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
        inputAt(0)->identifier.setValue(context, "c_1");
        expectRule("renamed, not yet delivered");
        return true;
    }));
    expectRule("delivered");

    // A nested edit delivers its rename, then the outer modification is
    // rolled back: the rename is gone again, and the rule knows it.
    EXPECT_FALSE(edit([&](Ptv::Data::ModificationContext&) {
        EXPECT_TRUE(edit(rename(2, "d")));
        expectRule("nested rename delivered");
        EXPECT_EQ(newInputIdentifier("d"), "d_1");
        return false;
    }));
    expectRule("rolled back");
    EXPECT_EQ(newInputIdentifier("d"), "d");

    // The same for outputs, whose rule reads every output's identifier.
    const auto newOutputIdentifier = [this](const char* text) {
        return getUniqueOutputIdentifier(QString::fromLatin1(text), QString::fromLatin1(text),
                                         Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(&graph->graphOutputs))
            .toStdString();
    };
    EXPECT_EQ(newOutputIdentifier("x"), "x_1");
    EXPECT_FALSE(edit([&](Ptv::Data::ModificationContext&) {
        EXPECT_TRUE(edit([this](Ptv::Data::ModificationContext& context) {
            outputAt(0)->identifier.setValue(context, "w");
            return true;
        }));
        EXPECT_EQ(newOutputIdentifier("x"), "x");
        EXPECT_EQ(newOutputIdentifier("w"), "w_1");
        return false;
    }));
    EXPECT_EQ(newOutputIdentifier("x"), "x_1");
    EXPECT_EQ(newOutputIdentifier("w"), "w");
}

TEST_F(KeyedLookupsTest, ItemsAddedWithoutMessagesAreSeen)
{
    // Readers fill lists item by item without messages, asking for a free
    // identifier before each: the answer must count every item held, in the
    // tree (after the index was made) and outside it.
    const auto addBare = [](Ptv::Data::ContainerList<ParamInput>& list, const char* identifier, std::uint32_t uid) {
        auto* input = new ParamInput;
        input->identifier.setValueNoHistory(identifier);
        input->uid.setValueNoHistory(uid);
        list.pushBackNoHistory(input);
    };
    EXPECT_EQ(newInputIdentifier("e"), "e");
    addBare(graph->paramInputs, "e", 30);
    EXPECT_EQ(newInputIdentifier("e"), "e_1");
    EXPECT_EQ(newInputIdentifier("e"), scannedInputIdentifier("e"));

    // A graph being read, not yet in the tree.
    Ptv::MVXData::Content::Graph building;
    Ptv::Data::ContainerList<ParamInput>& loose = building.paramInputs;
    const auto looseIdentifier = [&loose](const char* text) {
        return getUniqueInputIdentifier(QString::fromLatin1(text), QStringLiteral("input"),
                                        Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>>(&loose))
            .toStdString();
    };
    EXPECT_EQ(looseIdentifier("f"), "f");
    addBare(loose, "f", 1);
    EXPECT_EQ(looseIdentifier("f"), "f_1");
    addBare(loose, "f_1", 2);
    EXPECT_EQ(looseIdentifier("f"), "f_2");
}

TEST_F(KeyedLookupsTest, LongListsFollowRemovalsAndUndosInTheMiddle)
{
    // Enough inputs for the index's entries to span many blocks, removed one
    // edit at a time away from either end, then put back by the undos one by
    // one (each in the middle of what stands): after every step the index
    // answers as a read of the list does.
    const std::size_t added = 1500;
    ASSERT_TRUE(edit([this, added](Ptv::Data::ModificationContext& context) {
        for (std::size_t i = 0; i < added; ++i)
            DataController::createParamInput(context, graph->paramInputs, 256, false,
                                             QStringLiteral("n_%1").arg(i), std::uint32_t(1000 + i),
                                             DataController::AppendIndex);
        return true;
    }));
    InputsController* inputs = controller()->getInputsController();
    const auto expectFound = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(inputs->getInputCount(), int(graph->paramInputs.size()));
        // The first input of each uid, against the controller the index names.
        for (std::size_t position = 0; position < graph->paramInputs.size(); position += 37) {
            const std::uint32_t uid = inputAt(position)->uid.value();
            auto* found = inputs->findInputByUid(uid);
            ASSERT_NE(found, nullptr) << uid;
            EXPECT_EQ(found->getIdentifierStdString(), inputAt(position)->identifier.value()) << uid;
        }
        for (const std::string text : {"n_0", "n_749", "n_1499", "n", "a"})
            EXPECT_EQ(newInputIdentifier(text), scannedInputIdentifier(text)) << text;
    };
    expectFound("added");

    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < added; i += 3)
        order.push_back(std::uint32_t(1000 + i));
    std::mt19937 random(11);
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t step = 0; step < order.size(); ++step) {
        const std::uint32_t uid = order[step];
        ASSERT_TRUE(edit([this, uid](Ptv::Data::ModificationContext& context) {
            for (Ptv::Data::BaseObject* child : graph->paramInputs) {
                auto* input = static_cast<ParamInput*>(child);
                if (input->uid.value() == uid)
                    return graph->paramInputs.eraseObject(context, input);
            }
            return false;
        }));
        EXPECT_EQ(inputs->findInputByUid(uid), nullptr) << uid;
        if (step % 97 == 0)
            expectFound("removing");
    }
    expectFound("removed");
    // The removals' commands, undone last first and redone first first.
    ASSERT_GE(std::size_t(services.executed.size()), order.size());
    const QList<Ptv::Core::ICommand::SPtr> removals = services.executed.mid(services.executed.size() - qsizetype(order.size()));
    const auto undoable = [&removals](std::size_t at) {
        return removals.at(qsizetype(at)).dynamicCast<Ptv::Core::IUndoableCommand>();
    };
    for (std::size_t step = 0; step < order.size(); ++step) {
        const auto command = undoable(order.size() - 1 - step);
        ASSERT_TRUE(command && command->undo());
        const std::uint32_t uid = order[order.size() - 1 - step];
        auto* back = inputs->findInputByUid(uid);
        ASSERT_NE(back, nullptr) << uid;
        EXPECT_EQ(back->getIdentifierStdString(), "n_" + std::to_string(uid - 1000));
        if (step % 97 == 0)
            expectFound("undoing");
    }
    expectFound("undone");
    ASSERT_EQ(graph->paramInputs.size(), 3 + added);
    for (std::size_t step = 0; step < order.size(); ++step) {
        const auto command = undoable(step);
        ASSERT_TRUE(command && command->redo());
        if (step % 97 == 0)
            expectFound("redoing");
    }
    expectFound("redone");
    EXPECT_EQ(graph->paramInputs.size(), 3 + added - order.size());
}
