#include "core/Singleton.h"

#include <gtest/gtest.h>

using Ptv::Core::Singleton;

namespace {

// One type per test: the singleton state is process-wide per type.
template <int N>
struct Counted : Singleton<Counted<N>>
{
    Counted() { ++constructed; }
    ~Counted() override { ++destroyed; }
    static inline int constructed = 0;
    static inline int destroyed = 0;
};

} // namespace

TEST(Singleton, CreatedOnFirstRequestOnly)
{
    using T = Counted<1>;
    EXPECT_FALSE(T::isCreated());
    EXPECT_EQ(T::access(2), nullptr); // asking without creating
    EXPECT_EQ(T::constructed, 0);

    T* first = T::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(T::isCreated());
    EXPECT_EQ(T::instance(), first);
    EXPECT_EQ(T::access(0), first);
    EXPECT_EQ(T::access(7), first);
    EXPECT_EQ(T::constructed, 1);
    T::destroy();
}

TEST(Singleton, DestroyDeletesOnceAndLeavesNull)
{
    using T = Counted<2>;
    T::instance();
    EXPECT_EQ(T::access(1), nullptr);
    EXPECT_EQ(T::destroyed, 1);

    T::destroy();
    EXPECT_EQ(T::destroyed, 1);
    EXPECT_TRUE(T::isCreated());
    EXPECT_EQ(T::instance(), nullptr);
    EXPECT_EQ(T::constructed, 1);
}

TEST(Singleton, DestroyBeforeCreationDoesNothing)
{
    using T = Counted<3>;
    T::destroy();
    EXPECT_FALSE(T::isCreated());
    EXPECT_NE(T::instance(), nullptr);
    EXPECT_EQ(T::constructed, 1);
    T::destroy();
}
