/*
 * Checks the registry of plugin descriptions: adding, looking up, removing and walking, with the
 * signals that go with changes. Descriptions are keyed by identifier, and listeners connected to
 * the added and removed signals record what they are told, so the tests can tell a refused change
 * from one that was announced. The second test changes the registry from inside a listener and a
 * walk, where changes are refused, and then checks that it takes them again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"

namespace {

using namespace Ptv::Module;

std::shared_ptr<PluginDesc> registryDesc(const std::string& identifier)
{
    return std::make_shared<PluginDesc>(identifier, "compnode");
}

TEST(ModulePluginDescMgrTest, AddLookUpRemove)
{
    PluginDescMgr mgr;
    std::vector<std::shared_ptr<PluginDesc>> added;
    std::vector<std::string> removed;
    // The handle has to stay in a variable: the connection lasts only as long as it does, and a
    // discarded one would leave the list of additions empty.
    auto onAdded = mgr.signalPluginDescAdded.connect(
        [&](const std::shared_ptr<PluginDesc>& desc) {
            // Listeners see the table already changed.
            EXPECT_EQ(mgr.getPluginDesc(desc->getIdentifier()), desc);
            added.push_back(desc);
        });
    auto onRemoved = mgr.signalPluginDescRemoved.connect([&](const std::shared_ptr<PluginDesc>& desc) {
        EXPECT_EQ(mgr.getPluginDesc(desc->getIdentifier()), nullptr);
        removed.push_back(desc->getIdentifier()); // alive though the registry held the last reference
    });

    EXPECT_FALSE(mgr.addPluginDesc(nullptr));
    EXPECT_FALSE(mgr.addPluginDesc(registryDesc("")));
    EXPECT_TRUE(added.empty());

    const auto first = registryDesc("::m::a");
    EXPECT_TRUE(mgr.addPluginDesc(first));
    // The identifier decides, not the object: another description of the same identifier is
    // refused, and so is the very one already held. Neither attempt is announced, so the list
    // still has one entry.
    EXPECT_FALSE(mgr.addPluginDesc(registryDesc("::m::a")));
    EXPECT_FALSE(mgr.addPluginDesc(first));
    EXPECT_EQ(added, std::vector<std::shared_ptr<PluginDesc>>{first});
    EXPECT_EQ(mgr.getPluginDesc("::m::a"), first);
    EXPECT_EQ(mgr.getPluginDesc(""), nullptr);
    EXPECT_EQ(mgr.getPluginDesc("::m::A"), nullptr);

    EXPECT_FALSE(mgr.removePluginDesc(""));
    EXPECT_FALSE(mgr.removePluginDesc("::m::never"));
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(mgr.addPluginDesc(registryDesc("::m::b")));
    EXPECT_TRUE(mgr.removePluginDesc("::m::b")); // the registry held the last reference
    EXPECT_EQ(removed, std::vector<std::string>{"::m::b"});
    EXPECT_EQ(mgr.getPluginDesc("::m::b"), nullptr);
    EXPECT_TRUE(mgr.addPluginDesc(registryDesc("::m::b")));
    EXPECT_EQ(mgr.size(), 2u);

    int visits = 0;
    // The visitor's answer says whether to go on. With two entries, the first visit makes the
    // count 1, and 1 < 0 is false, so the walk stops there.
    mgr.forAllPluginDescs([&visits](const std::shared_ptr<PluginDesc>&) { return ++visits < 0; });
    EXPECT_EQ(visits, 1);
    PluginDescMgr empty;
    empty.forAllPluginDescs([&visits](const std::shared_ptr<PluginDesc>&) { return ++visits > 0; });
    EXPECT_EQ(visits, 1);
}

TEST(ModulePluginDescMgrTest, ChangesFromListenersAndWalksAreRefused)
{
    PluginDescMgr mgr;
    std::vector<bool> nested;
    int addedCalls = 0;
    auto onAdded = mgr.signalPluginDescAdded.connect([&](const std::shared_ptr<PluginDesc>& desc) {
        ++addedCalls;
        // Adding from the listener would re-enter the signal's lock.
        nested.push_back(mgr.addPluginDesc(registryDesc(desc->getIdentifier() + "::nested")));
        nested.push_back(mgr.removePluginDesc(desc->getIdentifier()));
    });
    EXPECT_TRUE(mgr.addPluginDesc(registryDesc("::m::a")));
    // Both attempts, the addition and the removal, were refused during the emission. The refused
    // addition was not announced either, or the listener would have been called again.
    EXPECT_EQ(nested, (std::vector<bool>{false, false}));
    EXPECT_EQ(addedCalls, 1);
    EXPECT_EQ(mgr.size(), 1u);
    EXPECT_EQ(mgr.getPluginDesc("::m::a::nested"), nullptr);

    // After the emission the registry takes changes again.
    onAdded.reset();
    EXPECT_TRUE(mgr.addPluginDesc(registryDesc("::m::b")));
    // Starts as true so that the false expected below can only come from the visitor having run
    // and been refused.
    bool addedInWalk = true;
    mgr.forAllPluginDescs([&](const std::shared_ptr<PluginDesc>&) {
        addedInWalk = mgr.addPluginDesc(registryDesc("::m::c"));
        return true;
    });
    EXPECT_FALSE(addedInWalk);
    EXPECT_EQ(mgr.size(), 2u);

    // A throwing listener leaves the change in place and the registry usable.
    auto throwing = mgr.signalPluginDescRemoved.connect(
        [](const std::shared_ptr<PluginDesc>&) { throw std::runtime_error("listener"); });
    // The exception passes through the removal to its caller, but the entry is already gone by
    // then.
    EXPECT_THROW(mgr.removePluginDesc("::m::b"), std::runtime_error);
    EXPECT_EQ(mgr.getPluginDesc("::m::b"), nullptr);
    // The listener has to go first, or the next removal would throw as well. That removal
    // succeeding shows that the exception did not leave the registry refusing changes.
    throwing.reset();
    EXPECT_TRUE(mgr.removePluginDesc("::m::a"));
}

} // namespace
