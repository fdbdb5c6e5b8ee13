// The edits a slot makes while an emitter of the scene layer announces (a
// scene, an entity or a component, the scene registry, a material manager,
// a stage watch), for the tests of every such emitter: each case runs once,
// from the first announcement of the step under test. The scene layer keeps
// no undo history, so it has no undoing case. The table ends with the
// actions every table shares (AnnouncementSlotEdits.h): announcing again,
// waiting for another thread, throwing.
#pragma once

#include "support/AnnouncementSlotEdits.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace SceneTest {

/// What a slot can reach around the emitter; each family of emitters says
/// what the words mean for it.
class SlotWorld
{
public:
    virtual ~SlotWorld() = default;
    /// Lets go of the last holder of the emitter: it ends.
    virtual void dropEmitter() = 0;
    /// Ends what owns the emitter, or what the step works from (the scene
    /// holding it, the source of a copy, the registration of an id).
    virtual void closeOwner() = 0;
    /// Takes another element of the emitter out (an entity, a child, an
    /// id), or changes another of its values.
    virtual void removeSibling() = 0;
    /// Adds an element to the emitter, or changes another of its values.
    virtual void addSibling() = 0;
    /// Disconnects the slot that makes the edit.
    virtual void revokeSelf() = 0;

    /// The step under test made again from inside the announcement (the
    /// test sets it before the step).
    std::function<void()> stepAgain;
    /// What another thread does while a slot waits for it: what the
    /// emitter's header allows another thread meanwhile (empty for an
    /// emitter of one thread).
    std::function<void()> elsewhere;
};

struct SceneSlotEdit
{
    const char* name;
    std::function<void(SlotWorld& world)> edit;
    /// The edit leaves the slot by an exception (`listenerFailureText`).
    bool throwsOut = false;
};

/// Dropping the emitter, closing its owner, removing or adding a sibling,
/// revoking itself, and the shared actions.
inline const std::vector<SceneSlotEdit>& sceneListenerActions()
{
    static const std::vector<SceneSlotEdit> edits = TestSupport::withListenerActions(std::vector<SceneSlotEdit>{
        {"drops the emitter", [](SlotWorld& world) { world.dropEmitter(); }},
        {"closes its owner", [](SlotWorld& world) { world.closeOwner(); }},
        {"removes a sibling", [](SlotWorld& world) { world.removeSibling(); }},
        {"adds a sibling", [](SlotWorld& world) { world.addSibling(); }},
        {"revokes itself", [](SlotWorld& world) { world.revokeSelf(); }},
    }, [](const TestSupport::SharedListenerAction& shared) {
        return SceneSlotEdit{shared.name,
                             [&shared](SlotWorld& world) {
                                 EXPECT_TRUE(world.stepAgain) << "the test says how its emitter announces again";
                                 shared.act({world.stepAgain,
                                             [&world] { TestSupport::waitForAnotherThread(world.elsewhere); }});
                             },
                             shared.throwsOut};
    });
    return edits;
}

/// A case of a table of steps crossed with `sceneListenerActions` (as many
/// as steps times actions): the parameter is step * actions + action.
template <class Step>
const Step& sceneSlotStep(const std::vector<Step>& steps, std::size_t param)
{
    return steps.at(param / sceneListenerActions().size());
}

inline const SceneSlotEdit& sceneSlotEdit(std::size_t param)
{
    return sceneListenerActions().at(param % sceneListenerActions().size());
}

/// The test name of a case: the step's `name`, then the edit's.
template <class Step>
std::string sceneSlotCaseName(const std::vector<Step>& steps, std::size_t param)
{
    return TestSupport::tableCaseName(std::string(sceneSlotStep(steps, param).name) + " " + sceneSlotEdit(param).name);
}

/// Runs the step of a case: a slot's exception reaches the step's caller
/// when the emitter's header says so (`reachesCaller`; Qt's signals carry
/// it through the emission), and stops where the emitter calls the slot
/// otherwise. Answers whether the step ended by the slot's exception.
inline bool runSceneSlotStep(std::size_t param, bool reachesCaller, const std::function<void()>& step)
{
    return TestSupport::runStepUnderAction(sceneSlotEdit(param).throwsOut, reachesCaller, step);
}

/// A slot's action: the case's edit, made once, from the first
/// announcement on; `fired` tells whether it ran.
inline std::function<void()> sceneSlotOnce(std::size_t param, SlotWorld& world, bool& fired)
{
    return [param, &world, &fired] {
        if (fired)
            return;
        fired = true;
        sceneSlotEdit(param).edit(world);
    };
}

} // namespace SceneTest
