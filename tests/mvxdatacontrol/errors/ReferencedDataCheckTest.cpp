// The referenced-data checks: references announced by the dependencies
// dictionary, resolved on the checker's passes (driven here directly), with
// their messages on both ends, the proxy they forward through, and the
// delays of URLs that do not resolve.
#include <gtest/gtest.h>

#include "core/Msg.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/errors/DataUrlChecker.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/errors/ErrorMessageProxy.h"
#include "mvxdatacontrol/errors/ErrorReports.h"

#include "ErrorsFixture.h"

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::Errors::DataUrlChecker;
using Ptv::MVXDataControl::Errors::ErrorMessageListener;
using Ptv::MVXDataControl::Errors::ErrorMessageProxy;
using Ptv::MVXDataControl::Errors::reportProviderMessages;
using ErrorsFixture::message;
using ErrorsFixture::textsOf;

namespace {

// Adds and removes references by hand, runs the checker's passes directly and reads the messages
// back under two keys. The first key serves both ends: on the target it marks that something
// refers to it, on the referrer it sums up the worst problem below the target. The second key
// tells the referrer that its URL leads nowhere. The fixture's pass() looks the URLs up and then
// lets the listeners deliver, so tests that read messages without calling it show what happens at
// once. The last test covers the proxy alone.
const std::string referencedKey = "ResourceWatcherHasReferencers";
const std::string validKey = "ResourceWatcherIsReferenceValid";

/// Package 5 holds the graphs "target" and "user"; the nodes of "user" refer
/// to other data.
class ReferencedDataCheckTest : public testing::Test
{
protected:
    // The URL is built last because it needs the uid the packages list gave the package.
    void SetUp() override
    {
        package = s.base.addPackage("pkg", s.path(QStringLiteral("pkg.mvx")));
        target = addGraph("target");
        user = addGraph("user");
        referrer = user->compNodes.itemAt(0);
        s.settle();
        url = QStringLiteral("pkg:///target?dependency=%1").arg(s.base.packages->getPackageUid(package));
    }

    Graph* addGraph(const std::string& identifier)
    {
        Graph* graph = IoTest::makeFilterGraph(identifier, "blend", 1);
        // Set while the graph is still outside the package and without history, so the insertion
        // below is all that an undo has to take back.
        graph->root.disabled.setValueNoHistory(true);
        s.edit([&](Ptv::Data::ModificationContext& context) {
            package->content.pushBack(context, graph);
            return true;
        });
        return graph;
    }

    CompNode* addNode(Graph* graph)
    {
        auto* node = new CompNode();
        // The uid follows the number of nodes already there: in a graph with one node the new one
        // gets 901.
        node->uid.setValueNoHistory(900 + unsigned(graph->compNodes.size()));
        s.edit([&](Ptv::Data::ModificationContext& context) {
            graph->compNodes.pushBack(context, node);
            return true;
        });
        return node;
    }

    /// One pass of the checker, then the listeners' batch.
    void pass()
    {
        // Stands in for the checker's timer, so no test has to wait out a retry delay. It must
        // come before the settling, which delivers what the pass reported.
        s.manager->retryReferencesNow();
        s.settle();
    }

    // Gives an empty list when the object holds no message of the key, so isEmpty() in the tests
    // means "not reported".
    QStringList on(const BaseObject* object, const std::string& key) const
    {
        return textsOf(ErrorsFixture::providerMessage(object, key));
    }

    ErrorsFixture::Services s;
    Package* package = nullptr;
    Graph* target = nullptr;
    Graph* user = nullptr;
    CompNode* referrer = nullptr;
    QString url;
};

} // namespace

TEST_F(ReferencedDataCheckTest, ReferenceIsResolvedOnTheNextPass)
{
    // An old message is planted under the same key, so that finding none after addDependency()
    // proves it was cleared and not merely never there.
    reportProviderMessages(referrer, message(QStringLiteral("old"), 3), validKey);
    ASSERT_TRUE(s.dictionary->addDependency(referrer, url));
    // Not resolved yet, and not reported missing; what was there before goes.
    EXPECT_TRUE(on(referrer, validKey).isEmpty());
    EXPECT_TRUE(on(target, referencedKey).isEmpty());
    EXPECT_EQ(s.manager->referenceRetryInterval(url), DataUrlChecker::firstDelay);

    pass();
    EXPECT_EQ(on(target, referencedKey), QStringList{"Referenced by loaded data(s)"});
    EXPECT_EQ(ErrorsFixture::providerMessage(target, referencedKey)->type(), 2);
    EXPECT_TRUE(on(referrer, validKey).isEmpty());
    // The mark on the target is itself a message, of type 2. Were it forwarded like a warning,
    // every resolved reference would show a problem on its referrer.
    EXPECT_TRUE(on(referrer, referencedKey).isEmpty()) << "the target holds nothing worse than a note";
    EXPECT_EQ(s.manager->referenceRetryInterval(url), -1) << "resolved: not retried";
}

TEST_F(ReferencedDataCheckTest, TargetsWorstProblemIsForwarded)
{
    ASSERT_TRUE(s.dictionary->addDependency(referrer, url));
    pass();
    // Reported on the graph's root, a child of the target, so the summary has to cover what lies
    // below the target as well. The same key is used each time, so each report replaces the one
    // before: 4, then 3, then 2.
    reportProviderMessages(&target->root, message(QStringLiteral("bad"), 4), "P");
    s.settle();
    EXPECT_EQ(on(referrer, referencedKey), QStringList{"The referenced data has some errors"});
    EXPECT_EQ(ErrorsFixture::providerMessage(referrer, referencedKey)->type(), 4);
    reportProviderMessages(&target->root, message(QStringLiteral("less bad"), 3), "P");
    s.settle();
    EXPECT_EQ(on(referrer, referencedKey), QStringList{"The referenced data has some warnings"});
    reportProviderMessages(&target->root, message(QStringLiteral("fine"), 2), "P");
    s.settle();
    EXPECT_TRUE(on(referrer, referencedKey).isEmpty());

    // A second referrer gets the current summary at once.
    reportProviderMessages(&target->root, message(QStringLiteral("bad"), 4), "P");
    s.settle();
    CompNode* second = addNode(user);
    ASSERT_TRUE(s.dictionary->addDependency(second, url));
    // No pass() in between: the URL is already resolved, so the new referrer need not wait for the
    // checker.
    EXPECT_EQ(on(second, referencedKey), QStringList{"The referenced data has some errors"});
}

TEST_F(ReferencedDataCheckTest, UnresolvedUrlIsRetriedLessAndLessOften)
{
    const QString nowhere = QStringLiteral("pkg:///nowhere?dependency=5");
    ASSERT_TRUE(s.dictionary->addDependency(referrer, nowhere));
    pass();
    EXPECT_EQ(on(referrer, validKey), QStringList{"Referenced resource not found: pkg:///nowhere"});
    // The first failed pass is already behind, and ten more follow. Each delay may equal the one
    // before, since it stops growing at longestDelay; the check after the loop wants that ceiling
    // reached by then.
    int previous = DataUrlChecker::firstDelay;
    for (int i = 0; i < 10; ++i) {
        const int delay = s.manager->referenceRetryInterval(nowhere);
        EXPECT_GE(delay, previous);
        EXPECT_LE(delay, DataUrlChecker::longestDelay);
        previous = delay;
        pass();
    }
    EXPECT_EQ(s.manager->referenceRetryInterval(nowhere), DataUrlChecker::longestDelay);
    EXPECT_EQ(on(referrer, validKey), QStringList{"Referenced resource not found: pkg:///nowhere"});

    // A package that comes may hold it: tried again soon.
    s.load(QStringLiteral("other.mvx"), ErrorsFixture::packageFile({}, {}), 77);
    // The load alone brings the delay back from the longest to the first, with no pass in between.
    EXPECT_EQ(s.manager->referenceRetryInterval(nowhere), DataUrlChecker::firstDelay);

    // Removing the referrer's reference withdraws its message and the watch.
    s.dictionary->removeDependency(referrer);
    EXPECT_TRUE(on(referrer, validKey).isEmpty());
    EXPECT_EQ(s.manager->watchedReferenceCount(), 0u);
}

TEST_F(ReferencedDataCheckTest, EachUrlOfAnObjectKeepsItsMessages)
{
    const QString first = QStringLiteral("pkg:///first?dependency=5");
    const QString second = QStringLiteral("pkg:///second?dependency=5");
    ASSERT_TRUE(s.dictionary->addDependency(referrer, first));
    ASSERT_TRUE(s.dictionary->addDependency(referrer, second));
    pass();
    // Both messages share one object and one key, so they are merged into one list, ordered by
    // URL.
    EXPECT_EQ(on(referrer, validKey), (QStringList{"Referenced resource not found: pkg:///first",
                                                   "Referenced resource not found: pkg:///second"}));
    // One call takes away one reference, so the other URL's message must survive it.
    s.dictionary->removeDependency(referrer); // the first, in URL order
    EXPECT_EQ(on(referrer, validKey), QStringList{"Referenced resource not found: pkg:///second"});
}

TEST_F(ReferencedDataCheckTest, DeletedTargetIsMissingAtOnce)
{
    ASSERT_TRUE(s.dictionary->addDependency(referrer, url));
    pass();
    // The referrer is told by the edit itself; no pass() runs before the message is read.
    s.edit([&](Ptv::Data::ModificationContext& context) { return package->content.eraseObject(context, target); });
    EXPECT_EQ(on(referrer, validKey), QStringList{"Referenced resource not found: pkg:///target"});
    // A resolved URL has no retry (-1); losing its target puts it back in the queue with the
    // shortest delay.
    EXPECT_EQ(s.manager->referenceRetryInterval(url), DataUrlChecker::firstDelay);

    // Brought back, the next pass finds it again.
    ASSERT_TRUE(s.base.undoLast());
    pass();
    EXPECT_TRUE(on(referrer, validKey).isEmpty());
    // The pointer still serves because the undo puts the same graph back, not a copy.
    EXPECT_EQ(on(target, referencedKey), QStringList{"Referenced by loaded data(s)"});
}

TEST_F(ReferencedDataCheckTest, RenamedTargetIsLookedUpAgain)
{
    ASSERT_TRUE(s.dictionary->addDependency(referrer, url));
    pass();
    s.edit([&](Ptv::Data::ModificationContext& context) {
        // The URL names an identifier, not an object, so a rename breaks the reference although
        // the graph stays in the package.
        target->identifier.setValue(context, "renamed");
        return true;
    });
    EXPECT_EQ(on(referrer, validKey), QStringList{"Referenced resource not found: pkg:///target"});
    EXPECT_TRUE(on(target, referencedKey).isEmpty()) << "the object no longer designated loses the mark";

    // Another object takes the name: it becomes the target.
    Graph* successor = addGraph("target");
    // The new graph bears the name the URL asks for; the pass resolves to it, and the renamed
    // graph plays no further part.
    pass();
    EXPECT_TRUE(on(referrer, validKey).isEmpty());
    EXPECT_EQ(on(successor, referencedKey), QStringList{"Referenced by loaded data(s)"});
    s.dictionary->removeDependency(referrer);
    EXPECT_TRUE(on(successor, referencedKey).isEmpty()) << "nothing refers to it any more";
}

TEST_F(ReferencedDataCheckTest, ProxyFollowsItsObject)
{
    // Outside the tree: nothing, and no listener.
    CompNode detached;
    // Asking an unattached object must not create a listener as a side effect, which the last
    // check of this group looks at.
    ErrorMessageProxy outside(&detached);
    EXPECT_FALSE(outside.getErrorData());
    EXPECT_FALSE(outside.getMessage());
    EXPECT_FALSE(outside.hasMessages());
    EXPECT_EQ(ErrorMessageListener::find(&detached), nullptr);

    CompNode* node = addNode(user);
    // Attaching a node creates no listener by itself; the proxy made on the next line does.
    EXPECT_EQ(ErrorMessageListener::find(node), nullptr);
    auto proxy = std::make_shared<ErrorMessageProxy>(node);
    EXPECT_NE(ErrorMessageListener::find(node), nullptr) << "made at once on an attached object";
    int changes = 0;
    BaseObject* announced = nullptr;
    proxy->messageChanged.connect([&](const ErrorMessageProxy::ObjectBox& object) {
        ++changes;
        announced = object.get();
    });
    reportProviderMessages(node, message(QStringLiteral("x"), 3), "P");
    s.settle();
    // One report, once settled, is announced exactly once.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(proxy->hasMessages());
    EXPECT_EQ(textsOf(proxy->getMessage()), QStringList{"x"});

    s.edit([&](Ptv::Data::ModificationContext& context) { return user->compNodes.eraseObject(context, node); });
    // The second announcement comes from the removal; the proxy then lets go of its listener, so
    // it does not keep pointing at one whose object has left the tree.
    EXPECT_EQ(changes, 2) << "its listener's object is about to go";
    EXPECT_EQ(announced, node);
    EXPECT_EQ(proxy->getListener(), nullptr);
}
