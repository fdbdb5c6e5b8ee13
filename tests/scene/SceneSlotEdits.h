// The edits a slot makes while an emitter of the scene layer announces (a
// scene, an entity or a component, the scene registry, a material manager,
// a stage watch), for the tests of every such emitter: each case runs once,
// from the first announcement of the step under test. The scene layer keeps
// no undo history, so it has no undoing case.
#pragma once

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
};

struct SceneSlotEdit
{
    const char* name;
    void (*edit)(SlotWorld& world);
};

inline const std::vector<SceneSlotEdit>& sceneSlotEdits()
{
    static const std::vector<SceneSlotEdit> edits = {
        {"drops the emitter", [](SlotWorld& world) { world.dropEmitter(); }},
        {"closes its owner", [](SlotWorld& world) { world.closeOwner(); }},
        {"removes a sibling", [](SlotWorld& world) { world.removeSibling(); }},
        {"adds a sibling", [](SlotWorld& world) { world.addSibling(); }},
        {"revokes itself", [](SlotWorld& world) { world.revokeSelf(); }},
    };
    return edits;
}

/// The cases of a table of steps crossed with `sceneSlotEdits`: the
/// parameter is step * edits + edit.
inline std::size_t sceneSlotCaseCount(std::size_t steps)
{
    return steps * sceneSlotEdits().size();
}

template <class Step>
const Step& sceneSlotStep(const std::vector<Step>& steps, std::size_t param)
{
    return steps.at(param / sceneSlotEdits().size());
}

inline const SceneSlotEdit& sceneSlotEdit(std::size_t param)
{
    return sceneSlotEdits().at(param % sceneSlotEdits().size());
}

/// The test name of a case: the step's `name`, then the edit's.
template <class Step>
std::string sceneSlotCaseName(const std::vector<Step>& steps, std::size_t param)
{
    return TestSupport::tableCaseName(std::string(sceneSlotStep(steps, param).name) + " " + sceneSlotEdit(param).name);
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
