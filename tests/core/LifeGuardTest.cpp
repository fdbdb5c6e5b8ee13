/*
 * Checks that a guard turns false once what it watches is destroyed, be it a QObject or an object
 * holding a mark, by building each on the heap, resetting its owner and asking the guard again.
 */
#include "core/LifeGuard.h"

#include <memory>

#include <QObject>

#include <gtest/gtest.h>

namespace {

using Ptv::Core::LifeGuard;
using Ptv::Core::LifeMark;

struct Marked
{
    LifeMark mark;
};

TEST(LifeGuard, FollowsAQtObjectToItsEnd)
{
    auto object = std::make_unique<QObject>();
    const LifeGuard guard(object.get());
    EXPECT_TRUE(guard);
    object.reset();
    EXPECT_FALSE(guard);
}

TEST(LifeGuard, FollowsAMarkedObjectToItsEnd)
{
    auto object = std::make_unique<Marked>();
    const LifeGuard guard(object->mark);
    EXPECT_TRUE(guard.alive());
    object.reset();
    EXPECT_FALSE(guard.alive());
}

TEST(LifeGuard, ACopiedOrAssignedMarkKeepsALifeOfItsOwn)
{
    auto original = std::make_unique<Marked>();
    auto copy = std::make_unique<Marked>(*original);
    auto assigned = std::make_unique<Marked>();
    *assigned = *original;
    const LifeGuard ofCopy(copy->mark);
    const LifeGuard ofAssigned(assigned->mark);
    // Only the original ends here, so a mark that shared its life with its copies would turn both
    // guards false.
    original.reset();
    EXPECT_TRUE(ofCopy);
    EXPECT_TRUE(ofAssigned);
    copy.reset();
    EXPECT_FALSE(ofCopy);
    EXPECT_TRUE(ofAssigned);
}

} // namespace
