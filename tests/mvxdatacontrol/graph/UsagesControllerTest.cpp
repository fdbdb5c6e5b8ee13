// The usages controller of an entry input under slots that act while it
// announces a change: a slot edits the usage list during the command, its
// undo and its redo, or destroys the controller; it announces again,
// waits for another thread or throws (the actions every table shares).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Usage.h"
#include "mvxdatacontrol/graph/UsageController.h"
#include "mvxdatacontrol/graph/UsagesController.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "support/MirrorSlotEdits.h"
#include "support/TestSupport.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Usage;

namespace {

// Keeps a UsagesController beside the usage list of one entry input and compares the names in both
// after edits. SetUp loads the graph, takes a pointer to the list inside it and appends "a" and
// "b". The table test connects a slot that acts once on an announcement, then has the shared
// helpers run the step and check through undo and redo. The last test resets the controller from
// inside its own signal. The list belongs to the loaded graph, while the controllers are made and
// dropped by the tests.
class UsagesControllerTest : public GraphFixture, public testing::WithParamInterface<std::size_t>
{
public:
    void SetUp() override
    {
        load();
        EntryInputController* entry = controller()->getInputsController()->findEntryInputByUid(30);
        ASSERT_NE(entry, nullptr);
        usages = &entry->getInput()->usages;
        // The tests below count on these two usages: inserting at position 1 needs one in front,
        // and erasing from 0 with 2 needs two.
        edit([this](Ptv::Data::ModificationContext& context) {
            for (const char* name : {"a", "b"})
                usages->pushBack(context, make(name));
        });
    }

    static Usage* make(const std::string& name)
    {
        auto* usage = new Usage;
        // The usage is in no list yet, so its fields need no modification context; the later
        // insertion is what the edit records.
        usage->name.setValueNoHistory(name);
        usage->components.setValueNoHistory("RGB");
        return usage;
    }

    Usage* usageNamed(const std::string& name) const
    {
        // Takes the first match in list order and answers null when the list no longer holds the
        // name, which a slot can meet after a removal.
        for (Ptv::Data::BaseObject* child : *usages) {
            if (static_cast<Usage*>(child)->name.value() == name)
                return static_cast<Usage*>(child);
        }
        return nullptr;
    }

    std::vector<std::string> listNames() const
    {
        std::vector<std::string> names;
        for (Ptv::Data::BaseObject* child : *usages)
            names.push_back(static_cast<Usage*>(child)->name.value());
        return names;
    }

    static std::vector<std::string> mirrorNames(const UsagesController& mirror)
    {
        std::vector<std::string> names;
        for (const UsageController* usage : mirror.getUsageControllers())
            names.push_back(usage->getName());
        return names;
    }

    /// The mirror follows the list, as one built from the list does.
    void expectInStep(const UsagesController& mirror, const char* step) const
    {
        EXPECT_EQ(mirrorNames(mirror), listNames()) << step;
        // A controller built now is the second reference: it would show a difference between
        // following edits and reading the list at once.
        const UsagesController rebuilt{Ptv::Data::DataPointerBox<UsagesController::UsageList>(usages)};
        EXPECT_EQ(mirrorNames(mirror), mirrorNames(rebuilt)) << step;
    }

    UsagesController::UsageList* usages = nullptr;
};

} // namespace

// Two usages come in with one command; a slot of the first announcement
// edits the list, during the command, its undo and its redo.
TEST_P(UsagesControllerTest, TheMirrorFollowsEditsOfSlotsDuringTheReplay)
{
    const TestSupport::MirrorSlotEdit& test = TestSupport::mirrorListenerActions().at(GetParam());
    SCOPED_TRACE(test.name);
    UsagesController mirror{Ptv::Data::DataPointerBox<UsagesController::UsageList>(usages)};
    bool fired = false;
    int made = 0;
    const auto act = [&](const UsageController* usage) {
        // A copy, because the name is used for the lookup after further edits, when the usage
        // behind the controller may be gone.
        const std::string name = usage->getName();
        // Names made by the step and by the repeated announcement begin with n; "a", "b" and the
        // "x1", "x2" of the table's edits do not start the action.
        if (fired || name.empty() || name.front() != 'n')
            return;
        // Set before acting: the insertion of "n3" is announced too, and its name would otherwise
        // start the action again without end.
        fired = true;
        const auto again = [this] {
            edit([this](Ptv::Data::ModificationContext& context) { usages->insert(context, 1, make("n3")); });
        };
        TestSupport::mirrorSlotAct(test, again, [&] {
            edit([&](Ptv::Data::ModificationContext& context) {
                test.edit(*usages, context, usageNamed(name),
                          [&made] { return make("x" + std::to_string(++made)); });
            });
        });
    };
    // The step itself inserts, so a slot on removals gets its first n usage when those insertions
    // are taken back.
    if (test.onRemoval)
        mirror.usageRemoved.connect([&](UsageController* usage, std::uint64_t) { act(usage); });
    else
        mirror.usageInserted.connect([&](UsageController* usage, std::uint64_t) { act(usage); });

    TestSupport::runMirrorStep(test, [this] {
        edit(
            [this](Ptv::Data::ModificationContext& context) {
                // With "a" and "b" in the list this gives a, n1, n2, b. A slot that then inserts
                // "n3" at 1 makes it a, n3, n1, n2, b.
                usages->insert(context, 1, make("n1"));
                usages->insert(context, 2, make("n2"));
            },
            QStringLiteral("Step"));
    });
    // The commands are picked by their text, which must stay equal to the one given to the edit
    // above.
    TestSupport::expectInStepThroughUndoAndRedo(services.commandsNamed(QStringLiteral("Step")), test, fired,
                                                [&](const char* step) { expectInStep(mirror, step); });
}

INSTANTIATE_TEST_SUITE_P(Slots, UsagesControllerTest,
                         testing::Range<std::size_t>(0, TestSupport::mirrorListenerActions().size()),
                         TestSupport::mirrorSlotEditName);

// A slot that destroys the controller while it announces a usage ends the
// replay; the list keeps the edit whole.
TEST_F(UsagesControllerTest, ASlotMayDestroyTheControllerWhileItAnnounces)
{
    // Insertion comes first and both rounds share the list: a, b grows to a, b, c, d, then the
    // removal leaves c, d.
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "removal" : "insertion");
        auto mirror = std::make_unique<UsagesController>(Ptv::Data::DataPointerBox<UsagesController::UsageList>(usages));
        int heard = 0;
        const auto destroy = [&](UsageController*, std::uint64_t) {
            // Counted before the reset, which destroys the controller whose signal is running this
            // slot; nothing is touched after it.
            ++heard;
            mirror.reset();
        };
        if (removal)
            mirror->usageRemoved.connect(destroy);
        else
            mirror->usageInserted.connect(destroy);
        const std::vector<std::string> before = listNames();
        edit([&](Ptv::Data::ModificationContext& context) {
            if (removal) {
                usages->eraseRange(context, 0, 2);
            } else {
                usages->pushBack(context, make("c"));
                usages->pushBack(context, make("d"));
            }
        });
        EXPECT_EQ(mirror, nullptr);
        // Two usages came or went, but the second is not announced once the controller is gone.
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(listNames().size(), removal ? before.size() - 2 : before.size() + 2);
    }
}
