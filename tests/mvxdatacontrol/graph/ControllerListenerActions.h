// One listener action (ListenerSlotEdits.h) at one announcement of a graph's
// controllers, for the tables of the graph kinds whose fixtures build their
// controllers from the data: the listener acts in its first call, a
// listener connected after it watches whether it is called once the
// emitter ended (the view of the graph closed), an exception reaches the
// caller as the listener's own, a later ordinary edit is heard, and the
// controllers stay in step with the data.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include "support/ListenerSlotEdits.h"

namespace GraphTest {

/// One announcement and the ordinary edit that makes it, on the fixture
/// (`round` tells repeated ones apart: each makes a change of its own).
template <typename Fixture>
struct ControllerPoint
{
    const char* name;
    std::function<boost::signals2::connection(Fixture&, const std::function<void()>&)> listen;
    std::function<void(Fixture&, int round)> make;
    /// The emitter belongs to the data, not to the view: closing the view
    /// ends the controllers that made the announcement, and the emitter
    /// still calls the listeners after the acting one.
    bool outlivesView = false;
};

/// What the case needs of the fixture: closing the graph's view (its
/// controllers go), a read of the emitter for another thread, and the
/// check of the live controllers against the data.
struct ControllerWorld
{
    std::function<void()> closeView;
    std::function<void()> read;
    std::function<void()> expectInStepWithData;
};

template <typename Fixture>
void meetControllerListenerAction(std::type_identity_t<Fixture>& t, const ControllerPoint<Fixture>& point,
                                  const TestSupport::ListenerAction& action, const ControllerWorld& fixture)
{
    SCOPED_TRACE(point.name);
    SCOPED_TRACE(action.name);
    TestSupport::ListenerWorld world;
    bool ended = false;
    int acted = 0;
    int heardAfter = 0;
    int heardAfterEnd = 0;
    int heardAdded = 0;
    int round = 0;
    world.dropEmitter = [&] {
        ended = true;
        fixture.closeView();
    };
    world.closeOwner = world.dropEmitter;
    boost::signals2::connection own;
    boost::signals2::connection after;
    world.addSibling = [&] { point.listen(t, [&] { ++heardAdded; }); };
    world.removeSibling = [&] { after.disconnect(); };
    world.emitAgain = [&] { point.make(t, ++round); };
    world.useElsewhere = fixture.read;
    own = point.listen(t, [&] {
        if (acted++ == 0)
            action.act(world, [&] { own.disconnect(); });
    });
    after = point.listen(t, [&] {
        ++heardAfter;
        if (ended)
            ++heardAfterEnd;
    });

    try {
        point.make(t, round);
    } catch (const std::runtime_error& failure) {
        EXPECT_TRUE(action.throwsOut) << failure.what();
        EXPECT_EQ(std::string(failure.what()), TestSupport::listenerFailureText());
    }
    ASSERT_GE(acted, 1) << "the edit made no announcement";
    if (!point.outlivesView) {
        EXPECT_EQ(heardAfterEnd, 0) << "a listener was called after its emitter ended";
    }
    const std::string name = action.name;
    if ((!action.endsEmitter || point.outlivesView) && !action.throwsOut && name != "removes a sibling") {
        EXPECT_GE(heardAfter, 1) << "a later listener missed the announcement";
    }
    if (name == "removes a sibling") {
        EXPECT_EQ(heardAfter, 0) << "a listener removed before its turn was called";
    }

    const int actedBefore = acted;
    int heardLater = 0;
    point.listen(t, [&] { ++heardLater; });
    point.make(t, ++round + 10);
    EXPECT_GE(heardLater, 1) << "a later edit was not announced";
    if (!ended || point.outlivesView) {
        EXPECT_EQ(acted > actedBefore, name != "revokes itself") << "whether the acting listener heard it";
        EXPECT_EQ(heardAdded >= 1, name == "adds a sibling") << "whether an added listener heard it";
    }
    fixture.expectInStepWithData();
}

} // namespace GraphTest
