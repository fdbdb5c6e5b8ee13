// Every action of a listener from inside its call, for the tests of every
// emitter: the actions of AnnouncementSlotEdits.h (dropping the emitter,
// closing its owner, adding and removing listeners, the listener revoking
// itself, announcing again, throwing) and waiting for another thread that
// uses the emitter, as a listener waiting for a worker would. The emitter
// must survive each, stay usable, and hold no lock across the call that the
// other thread's use would wait for: such a wait closes a cycle, and the
// action reports it instead of hanging (AnnouncementSlotEdits.h's
// OtherThreadWait).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/AnnouncementSlotEdits.h"
#include "support/TestSupport.h"

namespace TestSupport {

/// What a listener may reach: the announcement's world, and a use of the
/// emitter (a read of what it answers) that another thread makes while the
/// listener waits; left empty, the other thread does nothing.
struct ListenerWorld : AnnouncementWorld
{
    std::function<void()> useElsewhere;
};

/// One thing a listener does, once.
struct ListenerAction
{
    const char* name;
    std::function<void(ListenerWorld& world, const std::function<void()>& disconnect)> act;
    /// The emitter is gone after the action.
    bool endsEmitter = false;
    /// The action leaves the listener by an exception (`listenerFailureText`).
    bool throwsOut = false;
};

/// Each action of `listenerActions`, its wait for another thread made
/// from the world's `useElsewhere`.
inline const std::vector<ListenerAction>& everyListenerAction()
{
    using Disconnect = std::function<void()>;
    static const std::vector<ListenerAction> actions = [] {
        std::vector<ListenerAction> all;
        for (const AnnouncementSlotEdit& edit : listenerActions()) {
            all.push_back({edit.name, [&edit](ListenerWorld& world, const Disconnect& disconnect) {
                               if (!world.waitForOther && world.useElsewhere)
                                   world.waitForOther =
                                       waitForOtherThread(std::make_shared<OtherThreadWait>(), world.useElsewhere);
                               edit.edit(world, disconnect);
                           },
                           edit.endsEmitter, edit.throwsOut});
        }
        return all;
    }();
    return actions;
}

/// The test name of a case of `everyListenerAction`.
inline std::string everyListenerActionName(std::size_t index)
{
    return tableCaseName(everyListenerAction().at(index).name);
}

} // namespace TestSupport
