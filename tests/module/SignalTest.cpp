#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "module/Signal.h"
#include "module/SignalTracker.h"

using Ptv::Module::Signal;

TEST(ModuleSignalTest, CallsLiveSlotsInOrderAndDropsExpired)
{
    Signal<> signal;
    signal.emit(); // nobody connected
    std::vector<char> calls;
    auto a = signal.connect([&calls] { calls.push_back('A'); });
    auto b = signal.connect([&calls] { calls.push_back('B'); });
    auto c = signal.connect([&calls] { calls.push_back('C'); });
    b.reset();
    EXPECT_EQ(signal.entryCount(), 2u) << "a dropped connection leaves the list at once";
    signal.emit();
    EXPECT_EQ(calls, (std::vector<char>{'A', 'C'}));
    EXPECT_EQ(signal.entryCount(), 2u);
}

// A dropped connection lets its slot and what the slot captured go at once
// when no emission holds it, and once the emissions holding it are past it
// otherwise; the list keeps the live connections alone, however rarely the
// signal emits.
TEST(ModuleSignalTest, ADroppedConnectionReleasesItsSlotWithoutAnEmission)
{
    Signal<> signal;
    auto captured = std::make_shared<std::vector<char>>(1 << 20);
    std::weak_ptr<std::vector<char>> watched = captured;
    auto handle = signal.connect([held = std::move(captured)] { (void)held->size(); });
    ASSERT_FALSE(watched.expired());
    handle.reset();
    EXPECT_TRUE(watched.expired()) << "the slot's captures stayed with the dropped connection";
    EXPECT_EQ(signal.entryCount(), 0u);

    // A weak reference to the handle outlives its last strong one: the
    // slot and its captures go all the same.
    auto weaklyWatched = std::make_shared<int>(0);
    std::weak_ptr<int> weakWatch = weaklyWatched;
    auto watchedHandle = signal.connect([held = std::move(weaklyWatched)] { ++*held; });
    const std::weak_ptr<Signal<>::Connection> weakHandle = watchedHandle;
    watchedHandle.reset();
    EXPECT_TRUE(weakHandle.expired());
    EXPECT_TRUE(weakWatch.expired()) << "a weak reference to the dropped handle kept its slot's captures";
    EXPECT_EQ(signal.entryCount(), 0u);

    // Many made and dropped: the list does not grow.
    auto kept = signal.connect([] {});
    for (int i = 0; i < 1000; ++i)
        signal.connect([] {}).reset();
    EXPECT_EQ(signal.entryCount(), 1u);

    // Dropped during an emission that has yet to reach it: that emission
    // skips it and lets it go as it passes.
    auto later = std::make_shared<int>(0);
    std::weak_ptr<int> laterWatched = later;
    std::shared_ptr<Signal<>::Connection> second;
    bool heldWhileSkipped = false;
    auto first = signal.connect([&] {
        second.reset();
        heldWhileSkipped = !laterWatched.expired();
    });
    second = signal.connect([held = std::move(later)] { ++*held; });
    signal.emit();
    EXPECT_TRUE(heldWhileSkipped) << "the emission under way still holds it";
    EXPECT_TRUE(laterWatched.expired());
    EXPECT_EQ(signal.entryCount(), 2u);
}

// `disconnect` revokes whoever else holds the handle, and answers whether
// no call of the slot is left on another thread: of two slots on two
// threads disconnecting each other, the one whose wait would close the
// cycle answers false, the other waits for it and answers true.
TEST(ModuleSignalTest, DisconnectRevokesAtOnceAndTellsACallLeftRunning)
{
    Signal<> signal;
    int calls = 0;
    auto handle = signal.connect([&calls] { ++calls; });
    const auto copy = handle;
    EXPECT_TRUE(Signal<>::disconnect(handle));
    signal.emit();
    EXPECT_EQ(calls, 0) << "revoked although a copy of the handle lives";
    EXPECT_EQ(signal.entryCount(), 0u);
    EXPECT_TRUE(Signal<>::disconnect(copy)) << "revoked before";
    EXPECT_TRUE(Signal<>::disconnect(nullptr));

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        struct Pair
        {
            Signal<> first;
            Signal<> second;
            std::shared_ptr<Signal<>::Connection> firstHandle;
            std::shared_ptr<Signal<>::Connection> secondHandle;
            std::atomic<int> inside{0};
            std::atomic<int> waited{0};
            std::atomic<int> refused{0};
            std::atomic<int> returned{0};

            void meet()
            {
                inside.fetch_add(1);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (inside.load() < 2 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            }
            void count(bool answer) { (answer ? waited : refused).fetch_add(1); }
        };
        auto shared = std::make_shared<Pair>();
        Pair* p = shared.get();
        p->firstHandle = p->first.connect([p] {
            p->meet();
            p->count(Signal<>::disconnect(p->secondHandle));
        });
        p->secondHandle = p->second.connect([p] {
            p->meet();
            p->count(Signal<>::disconnect(p->firstHandle));
        });
        std::thread firstEmitter([shared] {
            shared->first.emit();
            shared->returned.fetch_add(1);
        });
        std::thread secondEmitter([shared] {
            shared->second.emit();
            shared->returned.fetch_add(1);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (p->returned.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (p->returned.load() < 2) {
            ADD_FAILURE() << p->returned.load() << " of 2 emissions returned";
            firstEmitter.detach();
            secondEmitter.detach();
            new std::shared_ptr<Pair>(std::move(shared)); // kept for the stuck threads
            return;
        }
        firstEmitter.join();
        secondEmitter.join();
        EXPECT_EQ(p->waited.load(), 1);
        EXPECT_EQ(p->refused.load(), 1);
    }
}

TEST(ModuleSignalTest, SlotDroppingItsOwnHandle)
{
    Signal<> signal;
    int calls = 0;
    std::shared_ptr<Signal<>::Connection> self;
    bool stillAlive = false;
    self = signal.connect([&] {
        ++calls;
        auto keep = self.get();
        self.reset();
        stillAlive = keep->slot != nullptr; // the emission keeps it alive
    });
    signal.emit();
    signal.emit();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(stillAlive);
}

TEST(ModuleSignalTest, ArgumentsAndLifetime)
{
    std::shared_ptr<Signal<const std::string&, const std::string&>::Connection> handle;
    std::vector<std::string> seen;
    {
        Signal<const std::string&, const std::string&> renamed;
        handle = renamed.connect([&seen](const std::string& from, const std::string& to) {
            seen.push_back(from);
            seen.push_back(to);
        });
        renamed.emit("old", "new");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"old", "new"}));
    handle.reset(); // the signal is gone: harmless
}

// Slots are called outside the signal's lock: a slot may emit the signal
// that calls it (a nested emission of the slots live then) and connect to
// it (the new slot is called from the next emission on).
TEST(ModuleSignalTest, ASlotMayEmitAndConnectToItsOwnSignal)
{
    Signal<int> signal;
    std::vector<std::string> calls;
    auto reentrant = signal.connect([&](int depth) {
        calls.push_back("outer " + std::to_string(depth));
        if (depth == 0)
            signal.emit(1);
    });
    std::shared_ptr<Signal<int>::Connection> inner;
    auto connecting = signal.connect([&](int depth) {
        calls.push_back("connecting " + std::to_string(depth));
        if (!inner)
            inner = signal.connect([&calls](int n) { calls.push_back("inner " + std::to_string(n)); });
    });
    signal.emit(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer 0", "outer 1", "connecting 1", "connecting 0"}));
    ASSERT_NE(inner, nullptr);
    calls.clear();
    signal.emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer 2", "connecting 2", "inner 2"}));
    // Another thread emits alongside.
    reentrant.reset();
    connecting.reset();
    inner.reset();
    std::atomic<int> sum{0};
    auto counted = signal.connect([&sum](int n) { sum += n; });
    std::thread other([&signal] { signal.emit(2); });
    signal.emit(1);
    other.join();
    EXPECT_EQ(sum.load(), 3);
    EXPECT_EQ(signal.entryCount(), 1u);
}

TEST(ModuleSignalTest, EmptySlotsAreRefusedAndAThrowingSlotSilencesNoOther)
{
    Signal<> signal;
    // An empty callable is refused: it would throw in every emission and
    // keep the later slots from being called.
    int after = 0;
    auto empty = signal.connect(std::function<void()>());
    EXPECT_EQ(empty, nullptr);
    auto later = signal.connect([&after] { ++after; });
    signal.emit();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(signal.entryCount(), 1u);

    // A throwing slot leaves `emit` with the lock released, once the later
    // slots of that emission are called; the first exception reaches the
    // caller.
    auto throwing = signal.connect([] { throw std::runtime_error("slot"); });
    auto second = signal.connect([] { throw std::logic_error("second slot"); });
    auto last = signal.connect([&after] { ++after; });
    try {
        signal.emit();
        ADD_FAILURE() << "the slot's exception did not reach the caller";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "slot");
    }
    EXPECT_EQ(after, 3);
    throwing.reset();
    second.reset();
    signal.emit();
    EXPECT_EQ(after, 5);
}

// A slot dropping the handle of a later slot of the same emission: that
// slot is not called, in this emission nor later.
TEST(ModuleSignalTest, ASlotDisconnectedDuringAnEmissionIsNotCalledAfterwards)
{
    Signal<> signal;
    std::vector<char> calls;
    std::shared_ptr<Signal<>::Connection> second;
    auto first = signal.connect([&] {
        calls.push_back('A');
        second.reset();
    });
    second = signal.connect([&calls] { calls.push_back('B'); });
    auto third = signal.connect([&calls] { calls.push_back('C'); });
    signal.emit();
    signal.emit();
    EXPECT_EQ(calls, (std::vector<char>{'A', 'C', 'A', 'C'}));
    EXPECT_EQ(signal.entryCount(), 2u);
}

// Two signals emitted on two threads whose slots emit the other signal:
// nested in opposite orders, with a lock held across the slots each thread
// would wait for the lock the other holds. Both emissions return. Bounded
// by a time-out: threads that have not returned by then are left running
// (what they use is kept for them) and the test fails.
TEST(ModuleSignalTest, SlotsEmittingTheOtherSignalOnTwoThreadsBothReturn)
{
    struct Round
    {
        Signal<int> first;
        Signal<int> second;
        std::shared_ptr<Signal<int>::Connection> firstHandle;
        std::shared_ptr<Signal<int>::Connection> secondHandle;
        std::atomic<int> inside{0};
        std::atomic<int> nested{0};
        std::atomic<int> returned{0};

        void meet()
        {
            inside.fetch_add(1);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (inside.load() < 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto shared = std::make_shared<Round>();
        Round* r = shared.get();
        r->firstHandle = r->first.connect([r](int depth) {
            if (depth > 0) {
                r->nested.fetch_add(1);
                return;
            }
            r->meet();
            r->second.emit(1);
        });
        r->secondHandle = r->second.connect([r](int depth) {
            if (depth > 0) {
                r->nested.fetch_add(1);
                return;
            }
            r->meet();
            r->first.emit(1);
        });
        std::thread firstEmitter([shared] {
            shared->first.emit(0);
            shared->returned.fetch_add(1);
        });
        std::thread secondEmitter([shared] {
            shared->second.emit(0);
            shared->returned.fetch_add(1);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (r->returned.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (r->returned.load() < 2) {
            ADD_FAILURE() << r->returned.load() << " of 2 emissions returned";
            firstEmitter.detach();
            secondEmitter.detach();
            new std::shared_ptr<Round>(std::move(shared)); // kept for the stuck threads
            return;
        }
        firstEmitter.join();
        secondEmitter.join();
        EXPECT_EQ(r->nested.load(), 2);
    }
}

TEST(ModuleSignalTest, ASlotMayDestroyTheSignalItIsCalledBy)
{
    // The slot destroys the signal (as dropping the last owner of the
    // object that holds it would): the emission ends after that slot, the
    // later slot is not called, and nothing throws from the destructor.
    auto signal = std::make_unique<Signal<int>>();
    std::vector<std::string> calls;
    auto first = signal->connect([&calls](int n) { calls.push_back("first " + std::to_string(n)); });
    auto killer = signal->connect([&](int n) {
        calls.push_back("killer " + std::to_string(n));
        signal.reset();
    });
    auto last = signal->connect([&calls](int n) { calls.push_back("last " + std::to_string(n)); });
    EXPECT_NO_THROW(signal->emit(7));
    EXPECT_EQ(signal, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "killer 7"}));
    // The handles outlive the signal harmlessly.
    first.reset();
    killer.reset();
    last.reset();

    // The last slot destroys it: the walk ends there as well.
    auto alone = std::make_unique<Signal<>>();
    int called = 0;
    auto only = alone->connect([&] {
        ++called;
        alone.reset();
    });
    alone->emit();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(alone, nullptr);
}

// A connection made and revoked during an emission is held by the list
// alone; the emission drops it as it takes the revoked ones out, and with
// it the slot's captures, which here hold the last owner of the signal.
// Dropped under the signal's lock, the signal's destruction took the lock
// again on the same thread (a resource-deadlock error out of a destructor).
TEST(ModuleSignalTest, ASlotCaptureOwningTheSignalMayGoAtTheEndOfAnEmission)
{
    struct Owner
    {
        Signal<> signal;
    };
    auto owner = std::make_shared<Owner>();
    Signal<>* signal = &owner->signal;
    std::weak_ptr<Owner> watched = owner;
    std::shared_ptr<Signal<>::Connection> second;
    std::shared_ptr<Signal<>::Connection> late;
    int calls = 0;
    auto first = signal->connect([&] {
        ++calls;
        late = signal->connect([keep = owner] {});
        late.reset();
        second.reset(); // revoked in this emission: the list is swept at its end
        owner.reset();
    });
    second = signal->connect([] {});
    EXPECT_NO_THROW(signal->emit());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watched.expired());
    first.reset(); // the signal is gone: harmless
}

TEST(ModuleSignalTest, TrackerDisconnectsEverything)
{
    Signal<> changed;
    Signal<const std::string&, const std::string&> renamed;
    int calls = 0;
    {
        Ptv::Module::SignalTracker tracker;
        tracker.track(changed.connect([&calls] { ++calls; }));
        tracker.track(renamed.connect([&calls](const std::string&, const std::string&) { ++calls; }));
        EXPECT_EQ(tracker.size(), 2u);
        changed.emit();
        renamed.emit("a", "b");
        EXPECT_EQ(calls, 2);
    }
    changed.emit();
    renamed.emit("a", "b");
    EXPECT_EQ(calls, 2);
}

// A handle dropped on another thread than the one running its slot waits
// for that run to end: whatever the slot uses may go once the handle is
// dropped. A slot dropping its own handle is not waited for (above).
TEST(ModuleSignalTest, DroppingAHandleWaitsForItsSlotRunningOnAnotherThread)
{
    for (int round = 0; round < 20; ++round) {
        Signal<> signal;
        struct Listener
        {
            std::atomic<int> runs{0};
        };
        auto listener = std::make_unique<Listener>();
        std::atomic<bool> inSlot{false};
        std::atomic<bool> dropping{false};
        std::atomic<bool> returned{false};
        Listener* used = listener.get();
        auto handle = signal.connect([&, used] {
            inSlot.store(true);
            while (!dropping.load())
                std::this_thread::yield();
            // Still running after the other thread asked to drop the
            // handle: the listener must still be there.
            for (int i = 0; i < 2000; ++i)
                std::this_thread::yield();
            used->runs.fetch_add(1);
            returned.store(true);
        });
        std::thread emitter([&signal] { signal.emit(); });
        while (!inSlot.load())
            std::this_thread::yield();
        dropping.store(true);
        handle.reset();
        EXPECT_TRUE(returned.load()) << "round " << round;
        listener.reset();
        emitter.join();
        signal.emit(); // revoked: nothing runs
    }
}

// The signal destroyed while another thread's emission runs one of its
// slots: the destruction waits for that slot to return, and the emission
// calls no later slot.
TEST(ModuleSignalTest, DestroyingTheSignalWaitsForItsSlotRunningOnAnotherThread)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto signal = std::make_unique<Signal<>>();
        std::atomic<bool> inSlot{false};
        std::atomic<bool> destroying{false};
        std::atomic<bool> returned{false};
        std::atomic<int> later{0};
        auto first = signal->connect([&] {
            inSlot.store(true);
            while (!destroying.load())
                std::this_thread::yield();
            for (int i = 0; i < 2000; ++i)
                std::this_thread::yield();
            returned.store(true);
        });
        auto second = signal->connect([&later] { later.fetch_add(1); });
        Signal<>* emitted = signal.get();
        std::thread emitter([emitted] { emitted->emit(); });
        while (!inSlot.load())
            std::this_thread::yield();
        destroying.store(true);
        signal.reset();
        EXPECT_TRUE(returned.load());
        emitter.join();
        EXPECT_EQ(later.load(), 0);
    }
}

// Two signals emitted on two threads; the slot of each, running while the
// other runs, drops the other's handle. Neither drop may wait for the slot
// that waits for it: both emissions return. Bounded by a time-out: threads
// that have not returned by then are left running (what they use is kept
// for them) and the test fails.
TEST(ModuleSignalTest, SlotsDroppingEachOthersHandleOnTwoThreadsBothReturn)
{
    struct Round
    {
        Signal<> first;
        Signal<> second;
        std::shared_ptr<Signal<>::Connection> firstHandle;
        std::shared_ptr<Signal<>::Connection> secondHandle;
        std::atomic<int> inside{0};
        std::atomic<int> returned{0};

        void meet()
        {
            inside.fetch_add(1);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (inside.load() < 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto shared = std::make_shared<Round>();
        Round* r = shared.get();
        r->firstHandle = r->first.connect([r] {
            r->meet();
            r->secondHandle.reset();
        });
        r->secondHandle = r->second.connect([r] {
            r->meet();
            r->firstHandle.reset();
        });
        std::thread firstEmitter([shared] {
            shared->first.emit();
            shared->returned.fetch_add(1);
        });
        std::thread secondEmitter([shared] {
            shared->second.emit();
            shared->returned.fetch_add(1);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (r->returned.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (r->returned.load() < 2) {
            ADD_FAILURE() << r->returned.load() << " of 2 emissions returned";
            firstEmitter.detach();
            secondEmitter.detach();
            new std::shared_ptr<Round>(std::move(shared)); // kept for the stuck threads
            return;
        }
        firstEmitter.join();
        secondEmitter.join();
        EXPECT_EQ(r->first.entryCount() + r->second.entryCount(), 0u) << "both revoked";
    }
}
