// What a slot of an emitter's announcement does to the emitter and its
// surroundings, for the tests of every emitter: each case runs once, from
// the first announcement of the step under test. The test gives each case
// its meaning for the emitter at hand (what owns it, what its siblings
// are); the emitter must survive it (ASan) and leave a state equal to one
// rebuilt fresh. The table ends with the actions every table shares
// (AnnouncementSlotEdits.h): announcing again, waiting for another thread,
// throwing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/AnnouncementSlotEdits.h"
#include "support/TestSupport.h"

namespace TestSupport {

/// The actions a slot may take, as the emitter's test makes them.
struct EmitterSurroundings
{
    virtual ~EmitterSurroundings() = default;
    /// Lets go of the emitter (its last owner drops it).
    virtual void dropEmitter() = 0;
    /// Closes what owns the emitter.
    virtual void closeOwner() = 0;
    /// Removes, or adds, a sibling of what was announced.
    virtual void removeSibling() = 0;
    virtual void addSibling() = 0;
    /// Undoes the last command run before the step under test.
    virtual void undoPrevious() = 0;
    /// Drops the slot's own connection.
    virtual void revokeSelf() = 0;
    /// Makes the emitter announce again from inside the announcement.
    virtual void emitAgain() = 0;
    /// Waits for another thread that does what the emitter's header allows
    /// another thread meanwhile (nothing, for an emitter of one thread).
    virtual void waitForOther() = 0;
};

/// One thing a slot does, once.
struct EmitterSlotEdit
{
    const char* name;
    std::function<void(EmitterSurroundings&)> act;
    /// The act leaves the slot by an exception (`listenerFailureText`).
    bool throwsOut = false;
};

/// Dropping the emitter, closing its owner, removing or adding a sibling,
/// undoing, revoking itself, and the shared actions.
inline const std::vector<EmitterSlotEdit>& emitterListenerActions()
{
    static const std::vector<EmitterSlotEdit> edits = withListenerActions(std::vector<EmitterSlotEdit>{
        {"drops the emitter", [](EmitterSurroundings& s) { s.dropEmitter(); }},
        {"closes its owner", [](EmitterSurroundings& s) { s.closeOwner(); }},
        {"removes a sibling", [](EmitterSurroundings& s) { s.removeSibling(); }},
        {"adds a sibling", [](EmitterSurroundings& s) { s.addSibling(); }},
        {"undoes", [](EmitterSurroundings& s) { s.undoPrevious(); }},
        {"revokes itself", [](EmitterSurroundings& s) { s.revokeSelf(); }},
    }, [](const SharedListenerAction& shared) {
        return EmitterSlotEdit{shared.name,
                               [&shared](EmitterSurroundings& s) {
                                   shared.act({[&s] { s.emitAgain(); }, [&s] { s.waitForOther(); }});
                               },
                               shared.throwsOut};
    });
    return edits;
}

/// The test name of a case of `emitterListenerActions`.
inline std::string emitterSlotEditName(const testing::TestParamInfo<std::size_t>& info)
{
    return tableCaseName(emitterListenerActions().at(info.param).name);
}

} // namespace TestSupport
