// The kept bridgings of an instance answer as a walk over its list does,
// after every step of random edits over many seeds: renames, new uids,
// insertions, removals and moves in one edit, edits cancelled before or
// after their delivery, nested edits kept or taken back, undos and redos,
// a listener of the list renaming a bridging while the edit is delivered
// (and asking the lookup there), bridgings put in or taken out without
// history, a lookup made in the middle of an edit, and enough fresh names
// for the tables to be read again; and with kept edits only, so that the
// stale entries pile up to the threshold at which they are read again
// (inside edits too).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/CommandDataModification.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdatacontrol/behavior/OutputBridgingLookup.h"

namespace OutputBridgingLookupTest {

using Ptv::Data::CommandDataModification;
using Ptv::Data::ModificationContext;
using Ptv::MVXData::Content::CompInstance;
using Ptv::MVXData::Content::OutputBridging;
using Ptv::MVXDataControl::Behavior::OutputBridgingLookup;

namespace {

struct RandomEdits
{
    /// Only kept edits, undos and redos when `onlyKept`: the lookup is
    /// then never read again for a count it does not expect, and its stale
    /// entries pile up to its threshold.
    RandomEdits(unsigned seed, bool onlyKept)
        : random(seed)
        , onlyKept(onlyKept)
    {
        for (int i = 0; i < 10; ++i)
            instance->outputBridgings.pushBackNoHistory(fresh());
        watcher.connect([this](const Ptv::Data::DataMessage& message) { onDelivered(message); });
        instance->outputBridgings.addListener(watcher);
    }
    ~RandomEdits() { instance->outputBridgings.removeListener(&watcher); }

    std::string name()
    {
        // Mostly a few shared names, so that bridgings carry the same one;
        // now and then a fresh one, so that entries pile up.
        if (random() % 6 == 0) {
            names.push_back("n" + std::to_string(names.size()));
            return names.back();
        }
        return names[random() % std::min<std::size_t>(names.size(), 6)];
    }
    std::uint32_t uid() { return 1 + random() % 14; }
    OutputBridging* fresh()
    {
        auto* bridging = new OutputBridging();
        bridging->uid.setValueNoHistory(uid());
        bridging->identifier.setValueNoHistory(name());
        return bridging;
    }
    OutputBridging* any()
    {
        auto& list = instance->outputBridgings;
        return list.empty() ? nullptr : list.itemAt(random() % list.size());
    }

    /// One random change, recorded in the context.
    void change(ModificationContext& context)
    {
        auto& list = instance->outputBridgings;
        switch (random() % 6) {
        case 0:
        case 1:
            if (OutputBridging* bridging = any())
                bridging->identifier.setValue(context, name());
            break;
        case 2:
            if (OutputBridging* bridging = any())
                bridging->uid.setValue(context, uid());
            break;
        case 3:
            list.insert(context, list.empty() ? 0 : random() % (list.size() + 1), fresh());
            break;
        case 4:
            if (list.size() > 2)
                list.eraseObject(context, any());
            break;
        default:
            if (list.size() > 1)
                list.move(context, random() % list.size(), 1);
            break;
        }
    }

    void onDelivered(const Ptv::Data::DataMessage& message)
    {
        expectAsWalked("during a delivery");
        ModificationContext* context = ModificationContext::ofCommand(message.context);
        if (!context || renamesInDelivery > 0 || random() % 3 != 0)
            return;
        ++renamesInDelivery;
        if (OutputBridging* bridging = any())
            bridging->identifier.setValue(*context, name());
        expectAsWalked("after a rename in a delivery");
    }

    /// The lookup's answers against a walk over the list, for every name
    /// and uid used so far.
    void expectAsWalked(const std::string& where)
    {
        SCOPED_TRACE(where);
        auto& list = instance->outputBridgings;
        for (const std::string& identifier : names) {
            OutputBridging* first = nullptr;
            for (OutputBridging* bridging : list.items()) {
                if (bridging->identifier.value() == identifier) {
                    first = bridging;
                    break;
                }
            }
            ASSERT_EQ(lookup->named(identifier), first) << identifier;
            const std::uint32_t other = uid();
            OutputBridging* firstOther = nullptr;
            for (OutputBridging* bridging : list.items()) {
                if (bridging->identifier.value() == identifier && bridging->uid.value() != other) {
                    firstOther = bridging;
                    break;
                }
            }
            ASSERT_EQ(lookup->named(identifier, &other), firstOther) << identifier << " not " << other;
        }
        for (std::uint32_t value = 1; value <= 14; ++value) {
            std::vector<OutputBridging*> walked;
            for (OutputBridging* bridging : list.items()) {
                if (bridging->uid.value() == value)
                    walked.push_back(bridging);
            }
            ASSERT_EQ(lookup->withUid(value), walked) << value;
            ASSERT_EQ(lookup->hasUid(value), !walked.empty()) << value;
        }
    }

    /// A command of a few changes, looked up between them; cancelled (after
    /// its delivery or not) or with a nested command now and then.
    void command()
    {
        const unsigned shape = random() % 6;
        renamesInDelivery = 0;
        auto edit = std::make_shared<CommandDataModification>(
            [this, shape](ModificationContext& context) {
                const int changes = 1 + int(random() % 4);
                for (int i = 0; i < changes; ++i) {
                    change(context);
                    // A lookup made in the middle of an edit reads what
                    // the edit did so far.
                    if (!onlyKept && random() % 8 == 0)
                        lookup = std::make_unique<OutputBridgingLookup>(&instance->outputBridgings);
                    if (random() % 3 == 0)
                        expectAsWalked("inside an edit");
                }
                if (shape == 3) {
                    // Nested: kept or taken back.
                    const bool keep = random() % 2 == 0;
                    CommandDataModification nested(
                        [this, keep](ModificationContext& inner) {
                            change(inner);
                            change(inner);
                            expectAsWalked("inside a nested edit");
                            return keep;
                        },
                        QStringLiteral("nested"));
                    nested.execute();
                    expectAsWalked("after a nested edit");
                    change(context);
                }
                if (!onlyKept && (shape == 1 || shape == 2)) {
                    if (shape == 2)
                        context.deliverDataMessages();
                    return false;
                }
                return true;
            },
            QStringLiteral("edit"));
        if (edit->execute()) {
            done.push_back(edit);
            undone.clear();
        }
    }

    void step()
    {
        switch (random() % 10) {
        case 0:
            if (!done.empty()) {
                ASSERT_TRUE(done.back()->undo());
                undone.push_back(done.back());
                done.pop_back();
            }
            break;
        case 1:
            if (!undone.empty()) {
                ASSERT_TRUE(undone.back()->redo());
                done.push_back(undone.back());
                undone.pop_back();
            }
            break;
        case 2: {
            if (onlyKept) {
                command();
                break;
            }
            // Without history: the edits kept for undo would no longer
            // find the list as they left it.
            done.clear();
            undone.clear();
            auto& list = instance->outputBridgings;
            if (random() % 2 == 0 || list.size() < 3)
                list.insertNoHistory(random() % (list.size() + 1), fresh());
            else
                delete list.takeNoHistory(any());
            break;
        }
        default:
            command();
            break;
        }
    }

    std::mt19937 random;
    bool onlyKept = false;
    std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
    std::unique_ptr<CompInstance> instance = std::make_unique<CompInstance>();
    std::unique_ptr<OutputBridgingLookup> lookup = std::make_unique<OutputBridgingLookup>(&instance->outputBridgings);
    Ptv::Data::ListenerBridge<0, 1 | 8 | 16 | 128> watcher;
    int renamesInDelivery = 0;
    std::vector<std::shared_ptr<CommandDataModification>> done;
    std::vector<std::shared_ptr<CommandDataModification>> undone;
};

} // namespace

class OutputBridgingLookupRandom : public ::testing::TestWithParam<bool>
{
};

TEST_P(OutputBridgingLookupRandom, AnswersAsAWalkAfterEveryRandomStep)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomEdits edits(seed, GetParam());
        for (int step = 0; step < 150; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            edits.step();
            edits.expectAsWalked("after the step");
            if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AnyEdits, OutputBridgingLookupRandom, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(OnlyKeptEdits, OutputBridgingLookupRandom, ::testing::Values(true));

// The lookup outlives its list, and the list outlives a lookup that was
// watching it.
TEST(OutputBridgingLookup, EitherMayEndFirst)
{
    auto instance = std::make_unique<CompInstance>();
    auto* bridging = new OutputBridging();
    bridging->uid.setValueNoHistory(5);
    bridging->identifier.setValueNoHistory("x");
    instance->outputBridgings.pushBackNoHistory(bridging);
    {
        OutputBridgingLookup early(&instance->outputBridgings);
        EXPECT_EQ(early.named("x"), bridging);
    }
    OutputBridgingLookup lookup(&instance->outputBridgings);
    EXPECT_TRUE(lookup.hasUid(5));
    CommandDataModification rename(
        [bridging](ModificationContext& context) {
            bridging->identifier.setValue(context, std::string("y"));
            return true;
        },
        QStringLiteral("rename"));
    ASSERT_TRUE(rename.execute());
    EXPECT_EQ(lookup.named("y"), bridging);
    EXPECT_EQ(lookup.named("x"), nullptr);
    instance.reset();
    EXPECT_EQ(lookup.named("y"), nullptr);
    EXPECT_FALSE(lookup.hasUid(5));
}

} // namespace OutputBridgingLookupTest
