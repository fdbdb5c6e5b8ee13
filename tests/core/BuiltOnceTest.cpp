// Values built on first use, once and whole whichever threads ask first.
#include "core/BuiltOnce.h"
#include "core/BuiltOnceMap.h"
#include "support/FirstUseReads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using Ptv::Core::BuiltOnce;
using Ptv::Core::BuiltOnceMap;

namespace {

/// An owner of two values, one built from the other, that counts its
/// builds; the build takes a while, so that the other threads ask during
/// it.
struct Owner
{
    const std::shared_ptr<std::string>& first() const
    {
        return m_first.get(m_mutex, [this] {
            ++firstBuilds;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return std::make_shared<std::string>("first");
        });
    }
    const std::string& second() const
    {
        return m_second.get(m_mutex, [this] {
            ++secondBuilds;
            // Asks for the other value in the middle of this build, so get() is entered twice with
            // the same mutex on one thread.
            return *first() + " and second";
        });
    }
    const std::string& keyed(int key) const
    {
        return m_keyed.get(m_mutex, key, [this, key] {
            ++keyedBuilds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Each key builds the one below it first, down to 0: keyed(2) gives "2 after 1 after
            // 0" and counts three builds when none was there.
            return std::to_string(key) + (key > 0 ? " after " + keyed(key - 1) : "");
        });
    }

    mutable std::atomic<int> firstBuilds{0};
    mutable std::atomic<int> secondBuilds{0};
    mutable std::atomic<int> keyedBuilds{0};

private:
    // Has to be recursive: the builds of second() and keyed() call get() again with this mutex
    // while their own get() is under way.
    mutable std::recursive_mutex m_mutex;
    BuiltOnce<std::shared_ptr<std::string>> m_first;
    BuiltOnce<std::string> m_second;
    BuiltOnceMap<int, std::string> m_keyed;
};

} // namespace

TEST(BuiltOnce, FourThreadsAskingFirstGetOneValueBuiltOnce)
{
    for (int round = 0; round < 20; ++round) {
        const auto owner = std::make_shared<Owner>();
        std::atomic<const void*> seen{nullptr};
        std::atomic<int> others{0};
        const auto answers = TestSupport::readAtOnce([&] {
            const std::shared_ptr<std::string>& value = owner->first();
            const void* expected = nullptr;
            // The first thread stores its address. In the others the exchange fails and puts the
            // stored address into expected, so others counts only threads that got a different
            // string object.
            if (!seen.compare_exchange_strong(expected, value.get()) && expected != value.get())
                ++others;
            return *value + "|" + owner->second();
        });
        for (const auto& answer : answers)
            EXPECT_EQ(answer, "first|first and second");
        EXPECT_EQ(owner->firstBuilds, 1);
        EXPECT_EQ(owner->secondBuilds, 1);
        EXPECT_EQ(others, 0);
    }
}

TEST(BuiltOnce, AValueAskedFromItsOwnBuildIsEmptyThere)
{
    std::recursive_mutex mutex;
    BuiltOnce<std::string> value;
    std::string inner = "unset";
    const std::string& built = value.get(mutex, [&] {
        // The value is still being built here, so this request gets an empty string and "nested"
        // is not used. Starting inner at "unset" shows that it was really assigned.
        inner = value.get(mutex, [] { return std::string("nested"); });
        return std::string("outer");
    });
    EXPECT_EQ(inner, "");
    EXPECT_EQ(built, "outer");
    // Comparing addresses shows that the stored object itself comes back, not an equal copy.
    EXPECT_EQ(&value.get(mutex, [] { return std::string("again"); }), &built);
}

TEST(BuiltOnce, ABuildThatThrowsLeavesTheValueToTheNextRequest)
{
    std::recursive_mutex mutex;
    BuiltOnce<int> value;
    // The return type is spelled out because a lambda that only throws would otherwise return
    // void.
    EXPECT_THROW(value.get(mutex, []() -> int { throw std::runtime_error("no"); }), std::runtime_error);
    EXPECT_FALSE(value.isBuilt());
    EXPECT_EQ(value.get(mutex, [] { return 7; }), 7);
    EXPECT_TRUE(value.isBuilt());
    // The 7 is kept from the build before, so the 8 of this builder must not appear.
    EXPECT_EQ(value.get(mutex, [] { return 8; }), 7);
}

TEST(BuiltOnceMap, EachKeyIsBuiltOnceWhicheverThreadsAskFirst)
{
    for (int round = 0; round < 10; ++round) {
        const auto owner = std::make_shared<Owner>();
        const auto answers = TestSupport::readAtOnce([&] { return owner->keyed(3) + "|" + owner->keyed(1); });
        for (const auto& answer : answers)
            EXPECT_EQ(answer, "3 after 2 after 1 after 0|1 after 0");
        // Keys 3, 2, 1 and 0 make four builds; keyed(1) then finds its value there already.
        EXPECT_EQ(owner->keyedBuilds, 4);
    }
}

TEST(BuiltOnceMap, AKeyAskedFromItsOwnBuildIsEmptyThereAndAThrowLeavesItUnbuilt)
{
    std::recursive_mutex mutex;
    BuiltOnceMap<std::string, std::string> values;
    std::string inner = "unset";
    const std::string& built = values.get(mutex, "a", [&] {
        inner = values.get(mutex, "a", [] { return std::string("nested"); });
        // Another key can be built inside the build of "a": "b" is stored under its own key and
        // the outer value becomes "b" + "a".
        return values.get(mutex, "b", [] { return std::string("b"); }) + "a";
    });
    EXPECT_EQ(inner, "");
    EXPECT_EQ(built, "ba");
    EXPECT_THROW(values.get(mutex, "c", []() -> std::string { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(values.get(mutex, "c", [] { return std::string("c"); }), "c");
    // The references answered hold while the table grows.
    for (int i = 0; i < 1000; ++i)
        values.get(mutex, std::to_string(i), [i] { return std::to_string(i); });
    EXPECT_EQ(built, "ba");
    // The same address after 1000 more keys shows that growth has not moved the stored value.
    EXPECT_EQ(&values.get(mutex, "a", [] { return std::string(); }), &built);
}
