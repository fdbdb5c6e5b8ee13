// Deletion of data objects and of everything they own: each object after
// what it owns, and branches deeper than the call stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestClasses.h"
#include "data/BranchDeletion.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

/// Owned listener that writes its name into a shared list when it dies
/// with its object.
class DeathNote : public ListenerBase
{
public:
    DeathNote(std::vector<std::string>& deaths, std::string name)
        : m_deaths(deaths)
        , m_name(std::move(name))
    {
    }
    ~DeathNote() override { m_deaths.push_back(m_name); }
    bool isOwnedByObject() const override { return true; }
    ListenerPriority priority() const override { return 1; }
    std::int32_t interest() const override { return 0; }
    void notify(const DataMessage&) override {}

private:
    std::vector<std::string>& m_deaths;
    std::string m_name;
};

Nest* noted(std::vector<std::string>& deaths, const std::string& name)
{
    auto* nest = new Nest();
    nest->addListener(*new DeathNote(deaths, name));
    return nest;
}

} // namespace

// An object dies after what it owns; the members' children die in the
// order members are destroyed (the last declared first), each list's in
// its order.
TEST(BranchDeletion, EachObjectDiesAfterWhatItOwns)
{
    std::vector<std::string> deaths;
    {
        auto root = std::unique_ptr<Nest>(noted(deaths, "root"));
        Nest* a = noted(deaths, "a");
        Nest* b = noted(deaths, "b");
        root->nests.pushBackNoHistory(a);
        root->nests.pushBackNoHistory(b);
        a->nests.pushBackNoHistory(noted(deaths, "a1"));
        a->nests.pushBackNoHistory(noted(deaths, "a2"));
        a->inner.setNoHistory(noted(deaths, "a-inner"));
        Nest* bInner = noted(deaths, "b-inner");
        b->inner.setNoHistory(bInner);
        bInner->nests.pushBackNoHistory(noted(deaths, "b-inner1"));
    }
    EXPECT_EQ(deaths, (std::vector<std::string>{"a-inner", "a1", "a2", "a", "b-inner1", "b-inner", "b", "root"}));

    // A union's replaced child goes the same way.
    deaths.clear();
    Nest holder;
    Nest* replaced = noted(deaths, "replaced");
    replaced->nests.pushBackNoHistory(noted(deaths, "below"));
    holder.inner.setNoHistory(replaced);
    holder.inner.setNoHistory(noted(deaths, "new"));
    EXPECT_EQ(deaths, (std::vector<std::string>{"below", "replaced"}));
}

// A chain of nests deeper than the call stack goes, held through lists or
// through unions, is deleted whole.
TEST(BranchDeletion, BranchesDeeperThanTheCallStackAreDeleted)
{
    constexpr int depth = 100'000;
    for (const bool throughUnions : {false, true}) {
        SCOPED_TRACE(throughUnions ? "through unions" : "through lists");
        std::vector<std::string> deaths;
        auto top = std::make_unique<Nest>();
        Nest* innermost = top.get();
        for (int i = 0; i < depth; ++i) {
            auto* next = new Nest();
            if (throughUnions)
                innermost->inner.setNoHistory(next);
            else
                innermost->nests.pushBackNoHistory(next);
            innermost = next;
        }
        innermost->addListener(*new DeathNote(deaths, "innermost"));
        top->addListener(*new DeathNote(deaths, "top"));
        top.reset();
        EXPECT_EQ(deaths, (std::vector<std::string>{"innermost", "top"}));
    }

    // Deleted by the function itself, several at once, in order.
    std::vector<std::string> deaths;
    std::vector<BaseObject*> objects;
    for (const char* name : {"first", "second"}) {
        Nest* nest = noted(deaths, name);
        Nest* innermost = nest;
        for (int i = 0; i < depth; ++i) {
            auto* next = new Nest();
            innermost->nests.pushBackNoHistory(next);
            innermost = next;
        }
        objects.push_back(nest);
    }
    BranchDeletion::deleteAll(objects);
    EXPECT_EQ(deaths, (std::vector<std::string>{"first", "second"}));
}
