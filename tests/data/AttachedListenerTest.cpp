// Finding or attaching the one listener of a kind an object carries.
#include <gtest/gtest.h>

#include "TestClasses.h"
#include "data/AttachedListener.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

/// The kind of listener looked for: owned by its object.
class Attached : public Probe
{
public:
    Attached()
        : Probe(nullptr, "attached", 1, 0, true)
    {
    }
};

} // namespace

TEST(AttachedListener, OneListenerOfAKindPerObject)
{
    Nest nest;
    int attachedCalls = 0;
    const auto create = [] { return new Attached(); };
    const auto attached = [&](Attached&) { ++attachedCalls; };
    Attached* first = findOrAttachListener<Attached>(&nest, create, attached);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(findOrAttachListener<Attached>(&nest, create, attached), first);
    EXPECT_EQ(findAttachedListener<Attached>(&nest), first);
    EXPECT_EQ(attachedCalls, 1);
    EXPECT_EQ(findOrAttachListener<Attached>(nullptr, create, attached), nullptr);
}

// The work the new listener starts deletes its object, and the listener with
// it: the caller gets null, not the dead listener.
TEST(AttachedListener, WorkThatEndsTheNewListenerGivesNull)
{
    Nest root;
    auto* nest = new Nest();
    root.nests.pushBackNoHistory(nest);
    bool deleted = false;
    Attached* result = findOrAttachListener<Attached>(
        nest, [] { return new Attached(); },
        [&](Attached&) {
            delete root.nests.takeNoHistory(nest);
            deleted = true;
        });
    ASSERT_TRUE(deleted);
    EXPECT_EQ(result, nullptr);
}
