/*
 * Checks the listener that remembers whether a package was modified and carries its state flags.
 * The fixture puts a package in a list, fetches its listener and records what modifiedChanged
 * emits. Changes then arrive through modification contexts, undo, redo or direct setter calls,
 * with setModified(false) standing for a save in between. The tests compare the current state and
 * also the sequence of announcements, because setting a state again must stay silent. Later tests
 * use the shared Services for file checks and undo, and the closing table feeds the listener's
 * signals to the common listener-action tests.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "data/DataMessage.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/resources/PackageStateListener.h"

#include "LazySignalRows.h"
#include "PackagesListFixture.h"
#include "support/EmitterRowSlotEdits.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;
using Ptv::Data::DataPointerBox;
using PackagesListFixture::Services;

namespace {

/// A package in a live packages list, with its state listener and the
/// states it announced.
class PackageStateListenerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        package = new Package();
        // The package hangs in the list from here on and the fixture does not delete it.
        // Connecting comes last, so nothing that happens during setup can end up in announced.
        root.content.pushBackNoHistory(package);
        listener = PackageStateListener::getOrCreate(DataPointerBox<Package>(package));
        ASSERT_NE(listener, nullptr);
        listener->modifiedChanged.connect([this](bool modified) { announced.push_back(modified); });
    }

    /// One committed change below the package.
    void commitChange()
    {
        auto history = std::make_shared<Ptv::Data::HistoryScratch>();
        // There is no explicit commit: the change goes through when context leaves scope at the
        // end of the function, so callers can check the listener right after the call. The counter
        // gives a new identifier each time (pkg1, pkg2), so no call writes the value already
        // there.
        Ptv::Data::ModificationContext context(history);
        package->identifier.setValue(context, "pkg" + std::to_string(++changes));
    }

    PackagesList root;
    Package* package = nullptr;
    PackageStateListener* listener = nullptr;
    std::vector<bool> announced;
    int changes = 0;
};

} // namespace

TEST_F(PackageStateListenerTest, OneListenerPerPackage)
{
    // Raw pointer, box and find must all lead to the listener made in SetUp; the count of 1 shows
    // that no second one was attached along the way.
    EXPECT_EQ(PackageStateListener::getOrCreate(package), listener);
    EXPECT_EQ(PackageStateListener::getOrCreate(DataPointerBox<Package>(package)), listener);
    EXPECT_EQ(PackageStateListener::find(package), listener);
    EXPECT_EQ(package->listenerCount(), 1u);
    EXPECT_TRUE(listener->isOwnedByObject());

    Package other;
    // Looking for a listener attaches none, as the final count of 0 confirms. An empty box or a
    // null pointer gives null.
    EXPECT_EQ(PackageStateListener::find(&other), nullptr);
    EXPECT_EQ(PackageStateListener::getOrCreate(DataPointerBox<Package>()), nullptr);
    EXPECT_EQ(PackageStateListener::getOrCreate(nullptr), nullptr);
    EXPECT_EQ(other.listenerCount(), 0u);
}

TEST_F(PackageStateListenerTest, StartsUnmodifiedWithClearFlags)
{
    EXPECT_FALSE(listener->isModified());
    EXPECT_EQ(listener->stateFlags(), 0);
    EXPECT_TRUE(announced.empty());
}

TEST_F(PackageStateListenerTest, ModifiedStateChangesAreAnnouncedOnce)
{
    commitChange();
    commitChange();
    EXPECT_TRUE(listener->isModified());
    // Two commits but one entry: the second commit finds the state already true.
    EXPECT_EQ(announced, std::vector<bool>{true});

    listener->setModified(true);
    EXPECT_EQ(announced, std::vector<bool>{true});
    listener->setModified(false);
    EXPECT_FALSE(listener->isModified());
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
    // The state is already false, so this adds no entry; the third one comes from the commit that
    // follows.
    listener->setModified(false);
    commitChange();
    EXPECT_EQ(announced, (std::vector<bool>{true, false, true}));
}

TEST_F(PackageStateListenerTest, CancelledChangeLeavesThePackageUnmodified)
{
    {
        auto history = std::make_shared<Ptv::Data::HistoryScratch>();
        Ptv::Data::ModificationContext context(history);
        package->identifier.setValue(context, "cancelled");
        // Has to happen before context leaves scope, where the change would otherwise be
        // committed.
        context.cancel();
    }
    EXPECT_FALSE(listener->isModified());
    EXPECT_TRUE(announced.empty());
}

TEST(PackageStateCheckTest, ReadOnlyWhenThePackageFileIsNotWritable)
{
    Services s;
    const QString writable = s.folder.filePath("writable.mvx");
    ASSERT_TRUE(TestSupport::writeFile(writable, "<package/>"));
    Package* onDisk = s.addPackage("on_disk", writable);
    Package* missing = s.addPackage("missing", s.folder.filePath("missing.mvx"));
    Package* unsaved = s.addPackage("unsaved", QString());
    auto* graph = new Graph();
    // The graph has no file of its own, so its expected answer comes from the package that
    // contains it.
    missing->content.pushBackNoHistory(graph);
    Package detached;

    // True means read-only. Having no file path at all gives false, while a path to a file that
    // does not exist gives true, so the two must not be treated alike.
    const struct
    {
        const char* name;
        BaseObject* object;
        bool expected;
    } cases[] = {
        {"empty box", nullptr, false},
        {"detached package", &detached, false},
        {"packages-list root", s.packages->getRoot().get(), false},
        {"writable file", onDisk, false},
        {"package without file", unsaved, false},
        {"missing file", missing, true},
        {"item of a package with a missing file", graph, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataTools::checkPackageState(DataPointerBox<BaseObject>(c.object)), c.expected) << c.name;

    // The check attaches the state listener of the package it looked at.
    EXPECT_NE(PackageStateListener::find(onDisk), nullptr);
    // A package outside any list is answered without a listener being attached to it.
    EXPECT_EQ(PackageStateListener::find(&detached), nullptr);
}

TEST(PackageStateUndoTest, UndoAndRedoAreChangesToo)
{
    Services s;
    Package* package = s.addPackage("undone", s.folder.filePath("undone.mvx"));
    PackageStateListener* state = PackageStateListener::getOrCreate(package);
    std::vector<bool> announced;
    state->modifiedChanged.connect([&announced](bool modified) { announced.push_back(modified); });
    s.modifier->executeModification(
        [package](Ptv::Data::ModificationContext& context) {
            package->desc.setValue(context, "new text");
            return true;
        },
        QStringLiteral("Edit"));
    EXPECT_TRUE(state->isModified());
    // Without this reset the undo would find the state already true, and there would be no
    // announcement to record.
    state->setModified(false);

    ASSERT_TRUE(s.undoLast());
    EXPECT_TRUE(state->isModified()) << "the package differs from what was saved";
    state->setModified(false);
    ASSERT_TRUE(s.redoLast());
    EXPECT_TRUE(state->isModified());
    // Edit, reset, undo, reset, redo: five changes of state, hence five entries.
    EXPECT_EQ(announced, (std::vector<bool>{true, false, true, false, true}));

    // A listener of the modified state that edits the package during the
    // commit joins the same modification.
    state->setModified(false);
    // The current context can be null, so the test guards the dereference and also keeps the extra
    // edit to announcements made while a modification is running.
    state->modifiedChanged.connect([package](bool modified) {
        if (modified && Ptv::Data::ModificationContext::current())
            package->identifier.setValue(*Ptv::Data::ModificationContext::current(), "touched");
    });
    const auto commands = s.executed.size();
    s.modifier->executeModification(
        [package](Ptv::Data::ModificationContext& context) {
            package->desc.setValue(context, "again");
            return true;
        },
        QStringLiteral("Edit"));
    // Two values were written but one command was recorded, so a single undo has to restore both.
    EXPECT_EQ(s.executed.size(), commands + 1);
    EXPECT_EQ(package->identifier.value(), "touched");
    // The state is still modified at this point, so the undo announces nothing and the listener
    // above does not write its identifier again.
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(package->identifier.value(), "undone") << "undone with the edit that triggered it";
    EXPECT_EQ(package->desc.value(), "new text");
}

TEST(PackageStateFlagsTest, FlagChangesAreAnnounced)
{
    // Attached to no package: the flags can be set and announced without one.
    PackageStateListener listener;
    int announced = 0;
    listener.stateFlagsChanged.connect([&announced] { ++announced; });
    listener.setStateFlags(PackageStateListener::ReadOnly);
    // Setting the flags to the value they already have is silent, which keeps the count at 1.
    listener.setStateFlags(PackageStateListener::ReadOnly);
    EXPECT_EQ(listener.stateFlags(), PackageStateListener::ReadOnly);
    EXPECT_EQ(announced, 1);
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

// Each row pairs a signal with an action meant to fire it. The action gets a call number, and
// consecutive numbers differ in parity and in value, so each call sets something other than the
// call before. Repeating a value would emit nothing.
const std::vector<TestSupport::EmitterRow>& packageStateRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<TestSupport::EmitterRow> rows = {
        MVXTest::lazySignalRow<PackageStateListener>(
            "PackageStateListener modifiedChanged",
            [](PackageStateListener& state) -> auto& { return state.modifiedChanged; },
            [](PackageStateListener& state, int call) { state.setModified(call % 2 == 1); }),
        MVXTest::lazySignalRow<PackageStateListener>(
            "PackageStateListener stateFlagsChanged",
            [](PackageStateListener& state) -> auto& { return state.stateFlagsChanged; },
            [](PackageStateListener& state, int call) { state.setStateFlags(quint8(call)); }),
        // A change below the package marks it modified; every other call
        // saves it (modified no more), so that the next change is told.
        MVXTest::lazySignalRow<PackageStateListener>(
            "PackageStateListener modified by a data message",
            [](PackageStateListener& state) -> auto& { return state.modifiedChanged; },
            [](PackageStateListener& state, int call) {
                if (call % 2 == 1)
                    state.onDataMessage(Ptv::Data::DataMessage());
                else
                    state.setModified(false);
            }),
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(PackageStateListenerActionsTest, packageStateRows);
