// Every action of a listener from inside its call, for the tests of every
// emitter: the actions of AnnouncementSlotEdits.h (dropping the emitter,
// closing its owner, adding and removing listeners, the listener revoking
// itself, announcing again, throwing) and waiting for another thread that
// uses the emitter, as a listener waiting for a worker would. The emitter
// must survive each, stay usable, and hold no lock across the call that the
// other thread's use would wait for: such a wait closes a cycle, and the
// action reports it instead of hanging.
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

/// Runs `use` on another thread and waits for it; false when it did not
/// return within ten seconds (the thread is then left to its end, with what
/// `use` holds).
inline bool waitForAnotherThread(std::function<void()> use)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread other([use = std::move(use), done] {
        if (use)
            use();
        done->store(true);
    });
    if (!waitUntil([&done] { return done->load(); }, 10000)) {
        other.detach();
        return false;
    }
    other.join();
    return true;
}

/// Each action of `listenerActions`, and waiting for another thread.
inline const std::vector<ListenerAction>& everyListenerAction()
{
    using Disconnect = std::function<void()>;
    static const std::vector<ListenerAction> actions = [] {
        std::vector<ListenerAction> all;
        for (const AnnouncementSlotEdit& edit : listenerActions()) {
            all.push_back({edit.name, [&edit](ListenerWorld& world, const Disconnect& disconnect) {
                               edit.edit(world, disconnect);
                           },
                           edit.endsEmitter, edit.throwsOut});
        }
        all.push_back({"waits for another thread", [](ListenerWorld& world, const Disconnect&) {
                           EXPECT_TRUE(waitForAnotherThread(world.useElsewhere))
                               << "the other thread waited for the emitter's thread: a cycle nothing reported";
                       }});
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
