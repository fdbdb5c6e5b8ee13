// The edits a slot of an announcement makes on what announces, for the
// tests of emitters that are not list mirrors (setters that announce a
// change before and after it, managers that announce what they made): each
// case runs once, from the first announcement of the step under test. The
// listener actions add announcing again and throwing to them, for the tests
// of every emitter against what its listeners do.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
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
    /// Waits, from inside the announcement, for another thread that runs
    /// an operation of the emitter its header calls safe on any thread (for
    /// `listenerActions`; `waitForOtherThread` makes it from the operation).
    std::function<void()> waitForOther;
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

/// What a listener reaches for the actions every table of slot edits
/// shares: the emitter announcing again from inside the announcement, and
/// a wait for another thread that uses the emitter (`waitForOtherThread`).
/// A table's test gives both their meaning for its emitter; left empty,
/// the action does nothing.
struct ListenerReach
{
    std::function<void()> emitAgain;
    std::function<void()> waitForOther;
};

/// One of the actions every table shares.
struct SharedListenerAction
{
    const char* name;
    void (*act)(const ListenerReach& reach);
    /// The action leaves the listener by an exception (`listenerFailureText`).
    bool throwsOut = false;
};

/// Announcing again, waiting for another thread that uses the emitter, and
/// throwing: what every table of slot edits adds to its own edits
/// (`withListenerActions`). The process must live; a throwing listener's
/// exception stops where the emitter calls it, or reaches the emitting
/// caller with the emitter and its owner left usable, as the emitter's
/// header says; an announcement from inside one neither recurses for
/// ever, nor deadlocks, nor loses or doubles a delivery; a wait for another
/// thread closes no cycle unreported.
inline const std::vector<SharedListenerAction>& sharedListenerActions()
{
    static const std::vector<SharedListenerAction> actions = {
        {"emits again",
         [](const ListenerReach& reach) {
             if (reach.emitAgain)
                 reach.emitAgain();
         }},
        {"waits for another thread",
         [](const ListenerReach& reach) {
             if (reach.waitForOther)
                 reach.waitForOther();
         }},
        {"throws", [](const ListenerReach&) { throw std::runtime_error(listenerFailureText()); }, true},
    };
    return actions;
}

/// A table's own edits followed by the shared actions, each made an edit
/// of the table by `adapt` (a function of a `SharedListenerAction`).
template <typename Edit, typename Adapt>
std::vector<Edit> withListenerActions(std::vector<Edit> edits, Adapt adapt)
{
    for (const SharedListenerAction& action : sharedListenerActions())
        edits.push_back(adapt(action));
    return edits;
}

/// What a listener of any emitter may do from inside its call: each edit
/// of `announcementSlotEdits` and the shared actions. The emitter must
/// survive each (the process lives, the sanitizers and valgrind see no
/// invalid access) and stay usable; a throwing listener's exception stops
/// where the emitter calls it, unless the emitter's header says it reaches
/// the emitter's caller.
inline const std::vector<AnnouncementSlotEdit>& listenerActions()
{
    static const std::vector<AnnouncementSlotEdit> actions =
        withListenerActions(announcementSlotEdits(), [](const SharedListenerAction& shared) {
            return AnnouncementSlotEdit{shared.name,
                                        [&shared](AnnouncementWorld& world, const std::function<void()>&) {
                                            shared.act({world.emitAgain, world.waitForOther});
                                        },
                                        false, shared.throwsOut};
        });
    return actions;
}

/// Runs the step under test of a case whose listener acts (`throwsOut`:
/// it throws): a listener's exception reaches the step's caller when the
/// emitter's header says so (`reachesCaller`), and stops where the emitter
/// calls the listener otherwise. Answers whether the step ended by the
/// listener's exception.
inline bool runStepUnderAction(bool throwsOut, bool reachesCaller, const std::function<void()>& step)
{
    if (throwsOut && reachesCaller) {
        bool thrown = false;
        try {
            step();
        } catch (const std::runtime_error& error) {
            thrown = true;
            EXPECT_STREQ(error.what(), listenerFailureText());
        }
        EXPECT_TRUE(thrown) << "the listener's exception reaches the caller of the step";
        return thrown;
    }
    EXPECT_NO_THROW(step()) << "the emitter contains a listener's exception";
    return false;
}

/// A wait for another thread that runs `operation` (nothing when empty)
/// and may have to wait for the thread that waits: the emitter calling its
/// listeners under a lock the operation takes. Such a cycle fails the test
/// once the thread has not ended after a generous time, instead of hanging
/// it; the thread is joined in any case, by the time the announcement has
/// returned and released what it held (`join` of the answer).
class OtherThreadWait
{
public:
    void start(std::function<void()> operation);
    /// Waits for the thread (the cycle check); called from the listener.
    void wait();
    /// Joins the thread; called once the announcement has returned.
    void join();
    ~OtherThreadWait() { join(); }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
};

inline void OtherThreadWait::start(std::function<void()> operation)
{
    join();
    m_done = false;
    m_thread = std::thread([this, operation = std::move(operation)] {
        if (operation)
            operation();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_ended.notify_all();
    });
}

inline void OtherThreadWait::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_ended.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; }))
        ADD_FAILURE() << "a listener's wait for another thread closed a cycle: that thread waits for the "
                         "emitter, which waits for the listener";
}

inline void OtherThreadWait::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

/// The `waitForOther` of a world: starts a thread that runs `operation`
/// and waits for it.
inline std::function<void()> waitForOtherThread(const std::shared_ptr<OtherThreadWait>& wait,
                                                std::function<void()> operation)
{
    return [wait, operation = std::move(operation)] {
        wait->start(operation);
        wait->wait();
    };
}

/// Starts another thread that runs `operation` (nothing when empty), waits
/// for it as `OtherThreadWait` does, and joins it: the wait of a listener
/// whose emitter belongs to one thread, or whose test keeps no wait for
/// later.
inline void waitForAnotherThread(std::function<void()> operation)
{
    OtherThreadWait wait;
    wait.start(std::move(operation));
    wait.wait();
    wait.join();
}

/// The test name of a case of `listenerActions`.
inline std::string listenerActionName(const testing::TestParamInfo<std::size_t>& info)
{
    return tableCaseName(listenerActions().at(info.param).name);
}

} // namespace TestSupport
