// The per-object store of validation results without an error manager:
// storing, logging, the listener tree and its upkeep when objects come and
// go.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/Msg.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/errors/ErrorReports.h"

#include "ErrorsFixture.h"

using Ptv::Core::Msg;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::Errors::ErrorMessageListener;
using Ptv::MVXDataControl::Errors::reportProviderMessages;
using ErrorsFixture::message;
using ErrorsFixture::textsOf;

namespace {

/// A package in the list holding one graph of three filter nodes.
class ErrorMessageListenerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        package = s.base.addPackage("pkg", s.path(QStringLiteral("pkg.mvx")));
        graph = IoTest::makeFilterGraph("g", "blend", 1);
        for (unsigned i = 0; i < 2; ++i) {
            auto* node = new CompNode();
            node->uid.setValueNoHistory(300 + i);
            node->compImplementation.setNoHistory(new Ptv::MVXData::Content::CompFilter());
            graph->compNodes.pushBackNoHistory(node);
        }
        package->content.pushBackNoHistory(graph);
    }

    CompNode* node(std::size_t index) const { return graph->compNodes.itemAt(index); }
    ErrorMessageListener* rootListener() const { return ErrorMessageListener::find(s.base.packages->getRoot().get()); }

    ErrorsFixture::Services s{false};
    Package* package = nullptr;
    Graph* graph = nullptr;
};

} // namespace

TEST_F(ErrorMessageListenerTest, ListenerWithNothingHoldsNoResult)
{
    ErrorMessageListener* listener = ErrorMessageListener::getOrCreate(node(0));
    ASSERT_NE(listener, nullptr);
    EXPECT_FALSE(listener->getErrorData().has_value());
    EXPECT_EQ(listener->getChildrenMaxMsgType(), 0);
    EXPECT_FALSE(listener->hasMessages());
    EXPECT_EQ(ErrorMessageListener::getOrCreate(node(0)), listener) << "one listener per object";
    // The packages list's listener closes the tree.
    EXPECT_EQ(listener->getParent(), rootListener());
    EXPECT_EQ(rootListener()->getParent(), nullptr);
}

TEST_F(ErrorMessageListenerTest, NullMessagesCreateNothingAndChangeNothing)
{
    reportProviderMessages(node(0), {}, "P");
    EXPECT_EQ(ErrorMessageListener::find(node(0)), nullptr);

    ErrorMessageListener* listener = ErrorMessageListener::getOrCreate(node(0));
    int changes = 0;
    listener->messageChanged.connect([&](const ErrorMessageListener::ObjectBox&) { ++changes; });
    listener->setMessage({}, "never stored");
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(s.errorLog(1).isEmpty());

    // Outside the live tree nothing is stored and no listener is made.
    CompNode detached;
    reportProviderMessages(&detached, message(QStringLiteral("lost"), 3), "P");
    EXPECT_EQ(ErrorMessageListener::find(&detached), nullptr);
}

TEST_F(ErrorMessageListenerTest, WarningsAndErrorsAreLoggedEachTimeTheyAreStored)
{
    reportProviderMessages(node(0), message(QStringLiteral("only a note"), 2), "P");
    EXPECT_TRUE(s.errorLog(1).isEmpty());
    ErrorMessageListener* listener = ErrorMessageListener::find(node(0));
    ASSERT_NE(listener, nullptr);
    int changes = 0;
    listener->messageChanged.connect([&](const ErrorMessageListener::ObjectBox&) { ++changes; });

    reportProviderMessages(node(0), message(QStringLiteral("look"), 3), "P");
    reportProviderMessages(node(0), message(QStringLiteral("look"), 3), "P");
    EXPECT_EQ(changes, 1) << "the same result twice changes once";
    const QStringList warnings = s.errorLog(1);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("pkg://")));
    EXPECT_TRUE(warnings[0].endsWith(QStringLiteral(": look")));

    reportProviderMessages(node(0), message(QStringLiteral("broken"), 4), "Q");
    EXPECT_EQ(s.errorLog(2).size(), 1);
    EXPECT_TRUE(s.errorLog(2)[0].endsWith(QStringLiteral(": broken")));

    // A tree is one line; text from a package cannot start a line.
    auto tree = QSharedPointer<Msg>::create();
    tree->addChild(QStringLiteral("first\nsecond"), 3);
    tree->addChild(QStringLiteral("third"), 3);
    reportProviderMessages(node(0), tree, "R");
    EXPECT_TRUE(s.errorLog(1).last().endsWith(QStringLiteral(": first\\nsecond | third")))
        << s.errorLog(1).last().toStdString();
}

TEST_F(ErrorMessageListenerTest, ProvidersOfOneObjectAreCombined)
{
    reportProviderMessages(node(0), message(QStringLiteral("from b"), 3), "B");
    reportProviderMessages(node(0), message(QStringLiteral("from a"), 2), "A");
    ErrorMessageListener* listener = ErrorMessageListener::find(node(0));
    const auto& data = listener->getErrorData();
    ASSERT_TRUE(data.has_value());
    // An empty root over the getter's empty root over the messages, in key
    // order.
    EXPECT_TRUE(data->message->text().isEmpty());
    ASSERT_EQ(data->message->children().size(), 1);
    EXPECT_EQ(textsOf(data->message), (QStringList{"from a", "from b"}));
    EXPECT_EQ(listener->getChildrenMaxMsgType(), 3);

    reportProviderMessages(node(0), {}, "B");
    EXPECT_EQ(textsOf(listener->getErrorData()->message), QStringList{"from a"});
    reportProviderMessages(node(0), {}, "A");
    EXPECT_FALSE(listener->getErrorData().has_value());
    EXPECT_FALSE(rootListener()->getErrorData().has_value()) << "the ancestors follow";
}

TEST_F(ErrorMessageListenerTest, ResultsReachEveryAncestor)
{
    reportProviderMessages(&node(1)->compOutputs, message(QStringLiteral("deep"), 4), "P");
    reportProviderMessages(package, message(QStringLiteral("top"), 3), "P");
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(package)), (QStringList{"top", "deep"}))
        << "own messages first, then the children's";
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(s.base.packages->getRoot().get())), (QStringList{"top", "deep"}));
    EXPECT_EQ(ErrorMessageListener::find(package)->getChildrenMaxMsgType(), 4) << "found in a child";

    // A type that changes under the same text changes the result.
    reportProviderMessages(&node(1)->compOutputs, message(QStringLiteral("deep"), 3), "P");
    EXPECT_EQ(ErrorMessageListener::find(package)->getChildrenMaxMsgType(), 3);
}

TEST_F(ErrorMessageListenerTest, ListenerPlacedInBetweenTakesChildrenOver)
{
    reportProviderMessages(package, message(QStringLiteral("package"), 2), "P");
    reportProviderMessages(node(0), message(QStringLiteral("first"), 2), "P");
    reportProviderMessages(node(2), message(QStringLiteral("third"), 2), "P");
    ErrorMessageListener* packageListener = ErrorMessageListener::find(package);
    EXPECT_EQ(packageListener->childCount(), 2u);

    ErrorMessageListener* graphListener = ErrorMessageListener::getOrCreate(graph);
    EXPECT_EQ(ErrorMessageListener::find(node(0))->getParent(), graphListener);
    EXPECT_EQ(ErrorMessageListener::find(node(2))->getParent(), graphListener);
    EXPECT_EQ(graphListener->getParent(), packageListener);
    EXPECT_EQ(packageListener->childCount(), 1u);
    std::vector<ErrorMessageListener*> children;
    graphListener->forEachChild([&](ErrorMessageListener* child) { children.push_back(child); });
    EXPECT_EQ(children, (std::vector<ErrorMessageListener*>{ErrorMessageListener::find(node(0)),
                                                            ErrorMessageListener::find(node(2))}))
        << "in the order they were attached";
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(package)), (QStringList{"package", "first", "third"}));
}

TEST_F(ErrorMessageListenerTest, DeletedObjectHandsItsChildrenUp)
{
    reportProviderMessages(&node(1)->compOutputs, message(QStringLiteral("output"), 3), "P");
    ErrorMessageListener* nodeListener = ErrorMessageListener::getOrCreate(node(1));
    ErrorMessageListener* outputs = ErrorMessageListener::find(&node(1)->compOutputs);
    ASSERT_EQ(outputs->getParent(), nodeListener);
    ErrorMessageListener* parentOfNode = nodeListener->getParent();
    ErrorMessageListener* parentSeen = nullptr;
    nodeListener->aboutToBeDeleted.connect([&] { parentSeen = outputs->getParent(); });

    CompNode* doomed = node(1);
    s.edit([&](Ptv::Data::ModificationContext& context) { return graph->compNodes.eraseObject(context, doomed); });
    EXPECT_EQ(parentSeen, parentOfNode) << "moved up before the announcement";
    // The removed branch's listeners went with the commit (the branch waits
    // in the history without them).
    EXPECT_TRUE(textsOf(ErrorsFixture::errorState(s.base.packages->getRoot().get())).isEmpty())
        << "the removed branch shows no more";

    // Undone, the node comes back; its checks report again and the result
    // climbs the tree again.
    ASSERT_TRUE(s.base.undoLast());
    reportProviderMessages(&doomed->compOutputs, message(QStringLiteral("output"), 3), "P");
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(s.base.packages->getRoot().get())), QStringList{"output"});
}

TEST_F(ErrorMessageListenerTest, OwnErrorEndsTheSearchForTheWorstType)
{
    ErrorMessageListener* listener = ErrorMessageListener::getOrCreate(node(0));
    reportProviderMessages(&node(0)->compOutputs, message(QStringLiteral("child error"), 4), "P");
    reportProviderMessages(node(0), message(QStringLiteral("own warning"), 3), "A");
    int visitedChildren = 0;
    listener->visitMessages([&](const std::string& key, const QSharedPointer<const Msg>&) {
        if (key.empty())
            ++visitedChildren;
        return true;
    });
    EXPECT_EQ(visitedChildren, 1);
    EXPECT_EQ(listener->getChildrenMaxMsgType(), 4);

    reportProviderMessages(node(0), message(QStringLiteral("own error"), 4), "A");
    int calls = 0;
    listener->visitMessages([&](const std::string&, const QSharedPointer<const Msg>& m) {
        ++calls;
        return m->getMaxMsgType() != 4;
    });
    EXPECT_EQ(calls, 1) << "a false answer on an own message ends the visit";
}

TEST_F(ErrorMessageListenerTest, UnloadedPackagesLeaveTheTree)
{
    reportProviderMessages(&node(0)->compOutputs, message(QStringLiteral("a"), 3), "P");
    reportProviderMessages(package, message(QStringLiteral("b"), 3), "P");
    ErrorMessageListener* root = rootListener();
    ASSERT_NE(root, nullptr);
    // Unloading the packages takes their listeners out of the tree; the
    // packages list's listener stays, with nothing to show.
    s.base.packages->unregisterData(s.base.packages->getPackages());
    EXPECT_EQ(root->childCount(), 0u);
    EXPECT_FALSE(root->getErrorData().has_value());
}

namespace {

/// What a slot of a stale child's announcement, or the visitor, deletes
/// while a folder's listener visits its two graphs' listeners.
enum class Doomed { LaterGraph, AnnouncingGraph, VisitingFolder };

struct VisitDeletionCase
{
    const char* name;
    Doomed doomed;
    bool fromTheVisitor;
    QStringList packageTexts;
};

void PrintTo(const VisitDeletionCase& c, std::ostream* out)
{
    *out << c.name;
}

class ErrorMessageListenerVisitTest : public ErrorMessageListenerTest,
                                      public testing::WithParamInterface<VisitDeletionCase>
{
};

} // namespace

// Without an error manager a listener brings its stale children up to date
// while it visits them, and each of them announces its new result at once.
// Whatever a slot of that announcement, or the visitor itself, deletes (a
// later child's object, the announcing child's own object, the object of the
// listener that visits), the visit and the update around it go on with what
// is left, and the results above show what remains.
TEST_P(ErrorMessageListenerVisitTest, SlotsAndVisitorsMayDeleteWhatTheVisitStillHasToReach)
{
    const VisitDeletionCase& c = GetParam();
    auto* folder = new Ptv::MVXData::Content::Group();
    package->content.pushBackNoHistory(folder);
    Graph* first = IoTest::makeFilterGraph("g1", "blend", 1);
    Graph* other = IoTest::makeFilterGraph("g2", "blend", 1);
    folder->content.pushBackNoHistory(first);
    folder->content.pushBackNoHistory(other);
    CompNode* kept = first->compNodes.itemAt(0);
    auto* dropped = new CompNode();
    dropped->compImplementation.setNoHistory(new Ptv::MVXData::Content::CompFilter());
    first->compNodes.pushBackNoHistory(dropped);

    // The folder's listener holds the two graphs' listeners, in order.
    ASSERT_NE(ErrorMessageListener::getOrCreate(package), nullptr);
    ErrorMessageListener* folderListener = ErrorMessageListener::getOrCreate(folder);
    ErrorMessageListener* firstListener = ErrorMessageListener::getOrCreate(first);
    reportProviderMessages(other, message(QStringLiteral("other"), 3), "P");
    reportProviderMessages(kept, message(QStringLiteral("first"), 3), "P");
    reportProviderMessages(dropped, message(QStringLiteral("dropped"), 3), "P");
    ASSERT_EQ(folderListener->childCount(), 2u);

    // A node deleted without a message leaves the first graph's listener
    // stale, quietly.
    delete first->compNodes.takeNoHistory(dropped);
    ASSERT_FALSE(firstListener->isUpToDate());

    bool done = false;
    const auto doom = [&] {
        if (done)
            return;
        done = true;
        if (c.doomed == Doomed::VisitingFolder)
            delete package->content.takeNoHistory(folder);
        else
            delete folder->content.takeNoHistory(c.doomed == Doomed::LaterGraph ? other : first);
    };
    if (c.fromTheVisitor) {
        int visited = 0;
        folderListener->visitMessages([&](const std::string& key, const QSharedPointer<const Msg>&) {
            if (key.empty() && ++visited == 1)
                doom();
            return true;
        });
        EXPECT_EQ(visited, 1) << "the deleted child is not visited";
    } else {
        firstListener->messageChanged.connect([&](const ErrorMessageListener::ObjectBox&) { doom(); });
    }
    // The folder's update visits the stale graph listener first.
    reportProviderMessages(folder, message(QStringLiteral("top"), 3), "P");
    ASSERT_TRUE(done);
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(package)), c.packageTexts);
}

INSTANTIATE_TEST_SUITE_P(
    Deletions, ErrorMessageListenerVisitTest,
    testing::Values(VisitDeletionCase{"SlotDeletesALaterChild", Doomed::LaterGraph, false, {"top", "first"}},
                    VisitDeletionCase{"SlotDeletesTheAnnouncingChild", Doomed::AnnouncingGraph, false, {"top", "other"}},
                    VisitDeletionCase{"SlotDeletesTheVisitingListenersObject", Doomed::VisitingFolder, false, {}},
                    VisitDeletionCase{"VisitorDeletesALaterChild", Doomed::LaterGraph, true, {"top", "first"}}),
    [](const testing::TestParamInfo<VisitDeletionCase>& info) { return std::string(info.param.name); });
