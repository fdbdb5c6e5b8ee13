// The edits a slot of an announcement makes on what announces, for the
// tests of emitters that are not list mirrors (setters that announce a
// change before and after it, managers that announce what they made): each
// case runs once, from the first announcement of the step under test. The
// listener actions add announcing again and throwing to them, for the tests
// of every emitter against what its listeners do.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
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
    /// Makes the emitter announce again from inside the announcement (for
    /// `listenerActions`).
    std::function<void()> emitAgain;
};

/// One edit of a slot; `disconnect` takes the slot itself off the
/// announcement.
struct AnnouncementSlotEdit
{
    const char* name;
    std::function<void(AnnouncementWorld& world, const std::function<void()>& disconnect)> edit;
    /// The emitter is gone after the edit.
    bool endsEmitter = false;
    /// The edit leaves the slot by an exception (`listenerFailureText`).
    bool throwsOut = false;
};

/// The text of the exception a slot of `listenerActions` throws.
inline const char* listenerFailureText()
{
    return "a listener failed";
}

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

/// What a listener of any emitter may do from inside its call: each edit
/// of `announcementSlotEdits`, announcing again, and throwing. The emitter
/// must survive each (the process lives, the sanitizers and valgrind see no
/// invalid access) and stay usable; a throwing listener's exception stops
/// where the emitter calls it, unless the emitter's header says it reaches
/// the emitter's caller.
inline const std::vector<AnnouncementSlotEdit>& listenerActions()
{
    using Disconnect = std::function<void()>;
    static const std::vector<AnnouncementSlotEdit> actions = [] {
        std::vector<AnnouncementSlotEdit> all = announcementSlotEdits();
        all.push_back({"emits again", [](AnnouncementWorld& world, const Disconnect&) {
                           if (world.emitAgain)
                               world.emitAgain();
                       }});
        all.push_back({"throws",
                       [](AnnouncementWorld&, const Disconnect&) { throw std::runtime_error(listenerFailureText()); },
                       false, true});
        return all;
    }();
    return actions;
}

/// The test name of a case of `listenerActions`.
inline std::string listenerActionName(const testing::TestParamInfo<std::size_t>& info)
{
    return tableCaseName(listenerActions().at(info.param).name);
}

} // namespace TestSupport
