// The edits a slot of an announcement makes on what announces, for the
// tests of emitters that are not list mirrors (setters that announce a
// change before and after it, managers that announce what they made): each
// case runs once, from the first announcement of the step under test.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace TestSupport {

/// What a slot may reach of the emitter's world; a test leaves empty what
/// its emitter does not have (the case then checks only that the step
/// survives the announcement).
struct AnnouncementWorld
{
    /// Lets go of the last reference to the emitter (or deletes it).
    std::function<void()> dropEmitter;
    /// Ends what the emitter belongs to (its context, its manager).
    std::function<void()> closeOwner;
    /// Makes another emitter of the same kind beside it.
    std::function<void()> addSibling;
    /// Ends another emitter of the same kind.
    std::function<void()> removeSibling;
};

/// One edit of a slot; `disconnect` takes the slot itself off the
/// announcement.
struct AnnouncementSlotEdit
{
    const char* name;
    std::function<void(AnnouncementWorld& world, const std::function<void()>& disconnect)> edit;
    /// The emitter is gone after the edit.
    bool endsEmitter = false;
};

/// Dropping the emitter, closing its owner, adding or removing a sibling,
/// and the slot revoking itself.
inline const std::vector<AnnouncementSlotEdit>& announcementSlotEdits()
{
    using Disconnect = std::function<void()>;
    static const std::vector<AnnouncementSlotEdit> edits = {
        {"drops the emitter",
         [](AnnouncementWorld& world, const Disconnect&) {
             if (world.dropEmitter)
                 world.dropEmitter();
         },
         true},
        {"closes its owner",
         [](AnnouncementWorld& world, const Disconnect&) {
             if (world.closeOwner)
                 world.closeOwner();
         },
         true},
        {"adds a sibling",
         [](AnnouncementWorld& world, const Disconnect&) {
             if (world.addSibling)
                 world.addSibling();
         }},
        {"removes a sibling",
         [](AnnouncementWorld& world, const Disconnect&) {
             if (world.removeSibling)
                 world.removeSibling();
         }},
        {"revokes itself", [](AnnouncementWorld&, const Disconnect& disconnect) { disconnect(); }},
    };
    return edits;
}

/// The test name of a case of `announcementSlotEdits`.
inline std::string announcementSlotEditName(const testing::TestParamInfo<std::size_t>& info)
{
    return tableCaseName(announcementSlotEdits().at(info.param).name);
}

} // namespace TestSupport
