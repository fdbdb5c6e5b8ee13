// The edits a slot of a list mirror's announcement makes on the mirrored
// list while the mirror replays a change, for the tests of every mirror:
// each case runs once, from the first announcement of the step under test.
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
};

/// Removing what was announced, adding a child, removing another, moving
/// children; for a removal, adding a child in front.
inline const std::vector<MirrorSlotEdit>& mirrorSlotEdits()
{
    using Ptv::Data::BaseObject;
    using Ptv::Data::ContainerListBase;
    using Ptv::Data::ModificationContext;
    using Make = std::function<BaseObject*()>;
    static const std::vector<MirrorSlotEdit> edits = {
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
    };
    return edits;
}

/// The test name of a case of `mirrorSlotEdits`.
inline std::string mirrorSlotEditName(const testing::TestParamInfo<std::size_t>& info)
{
    return tableCaseName(mirrorSlotEdits().at(info.param).name);
}

/// After the step under test ran (the one command of `steps`, the slot's
/// edits being commands inside it), checks the mirror (`inStep`, told the
/// step) after it, its undo and its redo, and whether the slot acted
/// (`fired`, cleared before each step): on the command and the redo for a
/// slot of insertions, on the undo for one of removals.
inline void expectInStepThroughUndoAndRedo(const QList<Ptv::Core::ICommand::SPtr>& steps, const MirrorSlotEdit& test,
                                           bool& fired, const std::function<void(const char* step)>& inStep)
{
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
