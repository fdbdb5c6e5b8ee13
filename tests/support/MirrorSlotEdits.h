// The edits a slot of a list mirror's announcement makes on the mirrored
// list while the mirror replays a change, for the tests of every mirror:
// each case runs once, from the first announcement of the step under test.
// The table ends with the actions every table shares
// (AnnouncementSlotEdits.h): announcing again (the step under test made
// again from inside the announcement), waiting for another thread (the
// mirrors belong to the data tree's thread, so that thread leaves them
// alone), throwing (the exception reaches the caller of the step's
// command, and the mirror stays in step through the undo and redo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QList>

#include "core/ICommand.h"
#include "core/IUndoableCommand.h"
#include "data/BaseObject.h"
#include "data/ContainerListBase.h"
#include "data/ModificationContext.h"
#include "support/AnnouncementSlotEdits.h"
#include "support/TestSupport.h"

namespace TestSupport {

/// One edit of a slot, made inside the running modification.
struct MirrorSlotEdit
{
    const char* name;
    /// Edits the list; `announced` is the child the announcement is about,
    /// `make` makes a new child for the list.
    std::function<void(Ptv::Data::ContainerListBase& list, Ptv::Data::ModificationContext& context,
                       Ptv::Data::BaseObject* announced, const std::function<Ptv::Data::BaseObject*()>& make)>
        edit;
    /// The slot listens to removals (the step under test takes children
    /// out); else to insertions.
    bool onRemoval = false;
    /// A shared action, made in place of `edit` (`mirrorSlotAct`).
    const SharedListenerAction* shared = nullptr;
    /// The action leaves the slot by an exception (`listenerFailureText`).
    bool throwsOut = false;
};

/// Removing what was announced, adding a child, removing another, moving
/// children; for a removal, adding a child in front; and the shared
/// actions.
inline const std::vector<MirrorSlotEdit>& mirrorListenerActions()
{
    using Ptv::Data::BaseObject;
    using Ptv::Data::ContainerListBase;
    using Ptv::Data::ModificationContext;
    using Make = std::function<BaseObject*()>;
    static const std::vector<MirrorSlotEdit> edits = withListenerActions(std::vector<MirrorSlotEdit>{
        {"removes what was announced",
         [](ContainerListBase& list, ModificationContext& context, BaseObject* announced, const Make&) {
             list.eraseObject(context, announced);
         }},
        {"adds a child",
         [](ContainerListBase& list, ModificationContext& context, BaseObject*, const Make& make) {
             list.pushBack(context, make());
         }},
        {"removes another child before it",
         [](ContainerListBase& list, ModificationContext& context, BaseObject* announced, const Make&) {
             for (BaseObject* child : list) {
                 if (child != announced) {
                     list.eraseObject(context, child);
                     return;
                 }
             }
         }},
        {"moves the first child to the end",
         [](ContainerListBase& list, ModificationContext& context, BaseObject*, const Make&) {
             if (list.size() > 1)
                 list.move(context, 0, std::int32_t(list.size() - 1));
         }},
        {"adds a child in front while one leaves",
         [](ContainerListBase& list, ModificationContext& context, BaseObject*, const Make& make) {
             list.insert(context, 0, make());
         },
         true},
        {"removes another child while one leaves",
         [](ContainerListBase& list, ModificationContext& context, BaseObject*, const Make&) {
             if (!list.empty())
                 list.eraseRange(context, 0, 1);
         },
         true},
    }, [](const SharedListenerAction& shared) {
        return MirrorSlotEdit{shared.name, {}, false, &shared, shared.throwsOut};
    });
    return edits;
}

/// The test name of a case of `mirrorListenerActions`.
inline std::string mirrorSlotEditName(const testing::TestParamInfo<std::size_t>& info)
{
    return tableCaseName(mirrorListenerActions().at(info.param).name);
}

/// The slot's act of a case: a shared action with `again` (the step under
/// test made again) and a wait for a thread that leaves the data tree
/// alone, or the table's edit, which `inCommand` makes in a command of the
/// test's.
inline void mirrorSlotAct(const MirrorSlotEdit& test, const std::function<void()>& again,
                          const std::function<void()>& inCommand)
{
    if (test.shared)
        test.shared->act({again, [] { waitForAnotherThread({}); }});
    else
        inCommand();
}

/// Runs the step under test of a case (`step`, which makes the one command
/// the slot hears): a throwing slot's exception reaches its caller.
inline void runMirrorStep(const MirrorSlotEdit& test, const std::function<void()>& step)
{
    runStepUnderAction(test.throwsOut, true, step);
}

/// After the step under test ran (the one command of `steps`, the slot's
/// edits being commands inside it), checks the mirror (`inStep`, told the
/// step) after it, its undo and its redo, and whether the slot acted
/// (`fired`, cleared before each step): on the command and the redo for a
/// slot of insertions, on the undo for one of removals. A slot that threw
/// acts once: the mirror is in step with the list the failed command left,
/// and through the undo and redo of a command kept all the same.
inline void expectInStepThroughUndoAndRedo(const QList<Ptv::Core::ICommand::SPtr>& steps, const MirrorSlotEdit& test,
                                           bool& fired, const std::function<void(const char* step)>& inStep)
{
    if (test.throwsOut) {
        // The process lived and the exception reached the caller; the slot,
        // which stays fired, does not act again.
        EXPECT_TRUE(fired) << "the step's slot acted";
        inStep("after the throw");
        for (const Ptv::Core::ICommand::SPtr& step : steps) {
            const auto command = step.dynamicCast<Ptv::Core::IUndoableCommand>();
            ASSERT_TRUE(command);
            ASSERT_TRUE(command->undo());
            inStep("after the undo");
            ASSERT_TRUE(command->redo());
            inStep("after the redo");
        }
        return;
    }
    ASSERT_EQ(steps.size(), 1);
    const auto command = steps.front().dynamicCast<Ptv::Core::IUndoableCommand>();
    ASSERT_TRUE(command);
    inStep("after the command");
    EXPECT_EQ(fired, !test.onRemoval) << "whether the command's slot acted";
    fired = false;
    ASSERT_TRUE(command->undo());
    inStep("after the undo");
    EXPECT_EQ(fired, test.onRemoval) << "whether the undo's slot acted";
    fired = false;
    ASSERT_TRUE(command->redo());
    inStep("after the redo");
    EXPECT_EQ(fired, !test.onRemoval) << "whether the redo's slot acted";
}

} // namespace TestSupport
