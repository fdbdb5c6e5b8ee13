#include "core/LazySignal.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/signals2/shared_connection_block.hpp>
#include <boost/signals2/trackable.hpp>

#include <gtest/gtest.h>

using Ptv::Core::LazySignal;

namespace {

/// A receiver that dies with its slots (trackable), recording its calls.
class LazySignalReceiver : public boost::signals2::trackable
{
public:
    explicit LazySignalReceiver(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    void onValue(int value) { m_log.push_back("receiver " + std::to_string(value)); }

private:
    std::vector<std::string>& m_log;
};

} // namespace

TEST(LazySignal, NothingIsMadeOrCalledWhileNobodyConnected)
{
    LazySignal<void(int)> signal;
    signal(1);
    EXPECT_FALSE(signal.isMade());
    EXPECT_TRUE(signal.empty());
    EXPECT_EQ(signal.num_slots(), 0u);
    signal.disconnect_all_slots();
    signal.disconnect(0);
    EXPECT_FALSE(signal.isMade());

    const LazySignal<void(int)>& constant = signal;
    constant(2);
    EXPECT_FALSE(signal.isMade());
}

TEST(LazySignal, ResultOfAnUnconnectedSignalIsEmpty)
{
    LazySignal<int()> signal;
    EXPECT_FALSE(signal());
    signal.connect([] { return 7; });
    ASSERT_TRUE(signal());
    EXPECT_EQ(*signal(), 7);
}

TEST(LazySignal, GroupsAndPositionsOrderTheSlots)
{
    LazySignal<void()> signal;
    std::vector<std::string> log;
    signal.connect(1, [&log] { log.push_back("group 1"); });
    signal.connect([&log] { log.push_back("ungrouped back"); });
    signal.connect(0, [&log] { log.push_back("group 0"); });
    signal.connect([&log] { log.push_back("ungrouped front"); }, boost::signals2::at_front);
    signal.connect(1, [&log] { log.push_back("group 1 front"); }, boost::signals2::at_front);
    EXPECT_EQ(signal.num_slots(), 5u);
    signal();
    EXPECT_EQ(log, (std::vector<std::string>{"ungrouped front", "group 0", "group 1 front", "group 1",
                                             "ungrouped back"}));

    log.clear();
    signal.disconnect(1);
    signal();
    EXPECT_EQ(log, (std::vector<std::string>{"ungrouped front", "group 0", "ungrouped back"}));
}

TEST(LazySignal, ConnectionsDisconnectAndBlock)
{
    LazySignal<void(int)> signal;
    int sum = 0;
    boost::signals2::connection connection = signal.connect([&sum](int value) { sum += value; });
    {
        boost::signals2::shared_connection_block block(connection);
        signal(5);
    }
    signal(1);
    {
        boost::signals2::scoped_connection scoped = signal.connect([&sum](int value) { sum += 10 * value; });
        signal(2);
    }
    connection.disconnect();
    signal(100);
    EXPECT_EQ(sum, 1 + 2 + 20);
    EXPECT_TRUE(signal.empty());
}

// Slots connected while the signals emit: to a lazy signal nobody had
// connected to yet, and to the emitting signal itself (the new slot waits
// for the next emission, as with boost::signals2::signal).
TEST(LazySignal, ConnectDuringEmission)
{
    struct Case
    {
        const char* name;
        bool selfConnect;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const std::vector<Case> cases = {
        {"to another signal, then emitted in the slot", false, {"outer", "inner"}, {"outer", "inner"}},
        {"to the emitting signal", true, {"outer"}, {"outer", "inner"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LazySignal<void()> outer;
        LazySignal<void()> inner;
        std::vector<std::string> log;
        bool connected = false;
        LazySignal<void()>& target = test.selfConnect ? outer : inner;
        outer.connect([&] {
            log.push_back("outer");
            if (!connected) {
                connected = true;
                if (!test.selfConnect) {
                    EXPECT_FALSE(inner.isMade());
                }
                target.connect([&log] { log.push_back("inner"); });
            }
            if (!test.selfConnect)
                inner();
        });
        outer();
        EXPECT_EQ(log, test.first);
        log.clear();
        outer();
        EXPECT_EQ(log, test.second);
    }
}

TEST(LazySignal, DisconnectAllDuringEmissionKeepsTheSignal)
{
    LazySignal<void()> signal;
    std::vector<std::string> log;
    signal.connect([&] {
        log.push_back("first");
        signal.disconnect_all_slots();
    });
    signal.connect([&log] { log.push_back("second"); });
    signal();
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_TRUE(signal.isMade());
    EXPECT_TRUE(signal.empty());
    signal();
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

// A slot bound to a trackable receiver goes with the receiver; a connection
// kept by its receiver stays harmless when the signal goes first.
TEST(LazySignal, SlotsFollowTheLifetimeOfTheirObjects)
{
    std::vector<std::string> log;
    LazySignal<void(int)> signal;
    auto receiver = std::make_unique<LazySignalReceiver>(log);
    signal.connect(boost::bind(&LazySignalReceiver::onValue, receiver.get(), boost::placeholders::_1));
    auto tracked = std::make_shared<int>(0);
    signal.connect(LazySignal<void(int)>::slot_type([&log](int value) {
                       log.push_back("tracked " + std::to_string(value));
                   }).track_foreign(std::weak_ptr<int>(tracked)));
    signal(1);
    receiver.reset();
    signal(2);
    tracked.reset();
    signal(3);
    EXPECT_EQ(log, (std::vector<std::string>{"receiver 1", "tracked 1", "tracked 2"}));
    EXPECT_EQ(signal.num_slots(), 0u);

    boost::signals2::connection kept;
    {
        auto owner = std::make_unique<LazySignal<void()>>();
        kept = owner->connect([] {});
        EXPECT_TRUE(kept.connected());
    }
    EXPECT_FALSE(kept.connected());
    kept.disconnect();
}

namespace {

/// An owner relaying the signal of an object it owns.
struct LazySignalRelayOwner
{
    std::vector<std::string>* log = nullptr;
    void onValue(int value) { log->push_back("relay " + std::to_string(value)); }
};

} // namespace

TEST(LazySignal, RelayRunsBeforeTheSlotsWithoutMakingTheSignal)
{
    std::vector<std::string> log;
    LazySignalRelayOwner owner{&log};
    LazySignal<void(int)> signal;
    signal.setRelay<&LazySignalRelayOwner::onValue>(&owner);
    signal(1);
    EXPECT_FALSE(signal.isMade());
    EXPECT_TRUE(signal.empty());

    signal.connect([&log](int value) { log.push_back("slot " + std::to_string(value)); });
    signal(2);
    signal.clearRelay();
    signal(3);
    EXPECT_EQ(log, (std::vector<std::string>{"relay 1", "relay 2", "slot 2", "slot 3"}));
}

namespace {

/// An owner whose relay may end the signal it runs for (an owner that
/// rebuilds what it owns), emit it again first, or throw.
struct LazySignalEndingOwner
{
    std::unique_ptr<LazySignal<void(int)>> signal;
    std::vector<std::string> log;
    /// A positive value is emitted again from inside its relay, with one
    /// less; the relay of `endAt` then destroys the signal.
    int endAt = 0;
    int throwAt = -1;

    void onValue(int value)
    {
        log.push_back("relay " + std::to_string(value));
        if (value == throwAt)
            throw std::runtime_error("relay failed");
        if (value > 0)
            (*signal)(value - 1);
        if (value == endAt) {
            signal.reset();
            return;
        }
        log.push_back("relay " + std::to_string(value) + " done");
    }

    void make()
    {
        signal = std::make_unique<LazySignal<void(int)>>();
        signal->setRelay<&LazySignalEndingOwner::onValue>(this);
    }
    void connect()
    {
        signal->connect([this](int value) { log.push_back("slot " + std::to_string(value)); });
    }
};

} // namespace

// The relay destroys the signal: neither the emission that ran it nor the
// emissions it runs in call a slot or touch the signal afterwards.
TEST(LazySignal, ARelayMayDestroyTheSignalItRunsFor)
{
    struct Case
    {
        const char* name;
        bool connected;
        int emitted;
        int endAt;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"no slot was ever connected", false, 0, 0, {"relay 0"}},
        {"the slots would come after the relay", true, 0, 0, {"relay 0"}},
        {"in a nested emission", true, 2, 0, {"relay 2", "relay 1", "relay 0", "relay 1 done", "relay 2 done"}},
        {"after a nested emission", true, 1, 1, {"relay 1", "relay 0", "relay 0 done", "slot 0"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LazySignalEndingOwner owner;
        owner.endAt = test.endAt;
        owner.make();
        if (test.connected)
            owner.connect();
        (*owner.signal)(test.emitted);
        EXPECT_EQ(owner.signal, nullptr);
        EXPECT_EQ(owner.log, test.log);
    }
}

// A relay that throws, in a nested emission or not, leaves no trace of its
// call in the signal: a later relay still ends it cleanly.
TEST(LazySignal, ARelayThatThrowsLeavesTheSignalAsItWas)
{
    for (const int emitted : {0, 1}) {
        SCOPED_TRACE(emitted == 0 ? "in the emission" : "in a nested emission");
        LazySignalEndingOwner owner;
        owner.endAt = -1;
        owner.throwAt = 0;
        owner.make();
        owner.connect();
        EXPECT_THROW((*owner.signal)(emitted), std::runtime_error);
        ASSERT_NE(owner.signal, nullptr);

        owner.log.clear();
        owner.throwAt = -1;
        (*owner.signal)(1);
        EXPECT_EQ(owner.log, (std::vector<std::string>{"relay 1", "relay 0", "relay 0 done", "slot 0",
                                                       "relay 1 done", "slot 1"}));
        owner.log.clear();
        owner.endAt = 0;
        (*owner.signal)(1);
        EXPECT_EQ(owner.signal, nullptr);
        EXPECT_EQ(owner.log, (std::vector<std::string>{"relay 1", "relay 0", "relay 1 done"}));
    }
}

// A slot destroys the signal's owner: the emission calls no slot after it,
// in a nested emission neither, and ends on the signal it holds (under the
// address sanitizer: no access to the signal freed).
TEST(LazySignal, ASlotMayDestroyTheSignalItRunsFor)
{
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "in a nested emission" : "in the emission");
        auto signal = std::make_unique<LazySignal<void(int)>>();
        std::vector<std::string> log;
        signal->connect([&](int value) {
            log.push_back("first " + std::to_string(value));
            if (nested && value == 0)
                (*signal)(1);
        });
        signal->connect([&](int value) {
            log.push_back("ending " + std::to_string(value));
            if (value == (nested ? 1 : 0))
                signal.reset();
        });
        for (int later = 0; later < 3; ++later)
            signal->connect([&](int value) { log.push_back("later " + std::to_string(value)); });
        (*signal)(0);
        EXPECT_EQ(signal, nullptr);
        const std::vector<std::string> expected = nested
                                                      ? std::vector<std::string>{"first 0", "first 1", "ending 1"}
                                                      : std::vector<std::string>{"first 0", "ending 0"};
        EXPECT_EQ(log, expected);
    }
}

// A slot that throws silences no later slot: each is called, and the first
// exception reaches the caller once the last one has returned; a signal with
// a value answers the last value given.
TEST(LazySignal, SlotsAfterOneThatThrowsAreCalledAndTheFirstExceptionReachesTheCaller)
{
    LazySignal<void(int)> signal;
    std::vector<std::string> log;
    signal.connect([&log](int) {
        log.push_back("first");
        throw std::runtime_error("first");
    });
    signal.connect([&log](int) {
        log.push_back("second");
        throw std::logic_error("second");
    });
    signal.connect([&log](int) { log.push_back("third"); });
    try {
        signal(1);
        ADD_FAILURE() << "nothing reached the caller";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));

    LazySignal<int()> valued;
    valued.connect([] { return 1; });
    valued.connect([]() -> int { throw std::runtime_error("none"); });
    valued.connect([] { return 3; });
    int heard = 0;
    valued.connect([&heard] { return ++heard; });
    EXPECT_THROW(valued(), std::runtime_error);
    EXPECT_EQ(heard, 1);
}
