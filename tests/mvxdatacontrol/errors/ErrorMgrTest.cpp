// The error manager: its queue (children before ancestors, once per batch),
// its timer, the provider factories it installs in the data notifier, and
// the getter it chooses for parameters.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/Msg.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/errors/ErrorMessageProxy.h"
#include "mvxdatacontrol/errors/ErrorReports.h"
#include "mvxdatacontrol/errors/ResourceErrorProviderCheckLinkedFile.h"
#include "mvxdatacontrol/io/DataNotifier.h"

#include "ErrorsFixture.h"
#include "support/EmitterRowSlotEdits.h"
#include "../graph/GraphServicesFixture.h"

using Ptv::Core::Msg;
using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::Errors::ErrorMessageListener;
using Ptv::MVXDataControl::Errors::ErrorMgr;
using Ptv::MVXDataControl::Errors::reportProviderMessages;
using ErrorsFixture::message;
using ErrorsFixture::textsOf;

namespace {

/// A package with a graph of one "blend" node, and the order in which
/// listeners announce their changes.
class ErrorMgrTest : public testing::Test
{
protected:
    void SetUp() override
    {
        package = s.base.addPackage("pkg", s.path(QStringLiteral("pkg.mvx")));
        s.edit([&](Ptv::Data::ModificationContext& context) {
            graph = IoTest::makeFilterGraph("g", "blend", 1);
            // An output, so that the root check has nothing to say.
            graph->root.rootOutputs.pushBackNoHistory(new RootOutput());
            package->content.pushBack(context, graph);
            return true;
        });
        s.settle();
        node = graph->compNodes.itemAt(0);
    }

    void watch(BaseObject* object, const QString& name)
    {
        ErrorMessageListener* listener = ErrorMessageListener::getOrCreate(object);
        listener->messageChanged.connect([this, name](const ErrorMessageListener::ObjectBox&) { order.append(name); });
    }

    // Declared first: the listeners announce changes while the services go.
    QStringList order;
    ErrorsFixture::Services s;
    Package* package = nullptr;
    Graph* graph = nullptr;
    CompNode* node = nullptr;
};

} // namespace

TEST_F(ErrorMgrTest, ChildrenAreEvaluatedBeforeTheirAncestors)
{
    watch(s.base.packages->getRoot().get(), QStringLiteral("root"));
    reportProviderMessages(graph, message(QStringLiteral("graph"), 3), "P");
    reportProviderMessages(package, message(QStringLiteral("package"), 3), "P");
    reportProviderMessages(node, message(QStringLiteral("node"), 3), "P");
    // Nothing is evaluated before the batch.
    EXPECT_FALSE(ErrorMessageListener::find(node)->getErrorData().has_value());
    EXPECT_TRUE(s.manager->isQueueTimerRunning());
    watch(graph, QStringLiteral("graph"));
    watch(package, QStringLiteral("package"));
    watch(node, QStringLiteral("node"));

    s.settle();
    EXPECT_EQ(order, (QStringList{"node", "graph", "package", "root"}));
    EXPECT_EQ(s.manager->queuedCount(), 0u);
    EXPECT_FALSE(s.manager->isQueueTimerRunning());
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(package)), (QStringList{"package", "graph", "node"}));
}

TEST_F(ErrorMgrTest, ListenerQueuedTwiceIsEvaluatedOnce)
{
    reportProviderMessages(node, message(QStringLiteral("a"), 3), "P");
    s.settle();
    watch(node, QStringLiteral("node"));
    reportProviderMessages(node, message(QStringLiteral("b"), 3), "P");
    reportProviderMessages(node, message(QStringLiteral("c"), 3), "P");
    EXPECT_EQ(s.manager->queuedCount(), 1u);
    s.settle();
    EXPECT_EQ(order, QStringList{"node"});
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(node)), QStringList{"c"});
}

TEST_F(ErrorMgrTest, TheTimerRunsWhileThereIsWork)
{
    reportProviderMessages(node, message(QStringLiteral("a"), 3), "P");
    ASSERT_TRUE(s.manager->isQueueTimerRunning());
    EXPECT_TRUE(GraphServicesFixture::waitUntil([&] { return s.manager->queuedCount() == 0; }));
    EXPECT_FALSE(s.manager->isQueueTimerRunning());
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(node)), QStringList{"a"});
    reportProviderMessages(node, message(QStringLiteral("b"), 3), "P");
    EXPECT_TRUE(s.manager->isQueueTimerRunning()) << "a new batch, a new timer";
}

// A slot of a listener's announcement deletes the listener's object, the
// listener with it: the announcement ends there (no slot after it is called
// on the listener that is gone), and the batch goes on without the
// listener.
TEST_F(ErrorMgrTest, AChangeSlotMayDeleteTheObjectOfTheAnnouncingListener)
{
    reportProviderMessages(node, message(QStringLiteral("node"), 3), "P");
    ErrorMessageListener* listener = ErrorMessageListener::find(node);
    ASSERT_NE(listener, nullptr);
    listener->messageChanged.connect([this](const ErrorMessageListener::ObjectBox&) {
        delete graph->compNodes.takeNoHistory(node);
        node = nullptr;
    });
    QStringList seen;
    listener->messageChanged.connect([&seen](const ErrorMessageListener::ObjectBox& object) {
        seen.append(object ? QStringLiteral("object") : QStringLiteral("gone"));
    });
    s.settle();
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(seen, QStringList{});
    EXPECT_EQ(s.manager->queuedCount(), 0u);
    EXPECT_TRUE(textsOf(ErrorsFixture::errorState(graph)).isEmpty());
}

// The same for a proxy: a slot of its announcement deletes the proxy, and
// the slots after it are not called.
TEST_F(ErrorMgrTest, AProxySlotMayDeleteTheProxy)
{
    auto proxy = std::make_unique<Ptv::MVXDataControl::Errors::ErrorMessageProxy>(
        Ptv::MVXDataControl::Errors::ErrorMessageProxy::ObjectBox(node));
    ASSERT_NE(proxy->getListener(), nullptr);
    proxy->messageChanged.connect([&proxy](const ErrorMessageListener::ObjectBox&) { proxy.reset(); });
    QStringList seen;
    proxy->messageChanged.connect([&seen](const ErrorMessageListener::ObjectBox& object) {
        seen.append(object ? QStringLiteral("object") : QStringLiteral("gone"));
    });
    reportProviderMessages(node, message(QStringLiteral("node"), 3), "P");
    s.settle();
    EXPECT_EQ(proxy, nullptr);
    EXPECT_EQ(seen, QStringList{});
}

TEST_F(ErrorMgrTest, FunctionDrivenParameterGetsItsSummaryInTheSameBatch)
{
    auto* parameter = new Parameter();
    parameter->name.setValueNoHistory("opacitymult");
    auto* function = new FuncGraph();
    parameter->paramValue.setNoHistory(function);
    auto* filter = node->compImplementation.childAs<CompFilter>();
    s.edit([&](Ptv::Data::ModificationContext& context) {
        filter->parameters.pushBack(context, parameter);
        return true;
    });
    // The function's check reported on its output attribute; the batch
    // gives the parameter a listener, which sums the function up.
    EXPECT_EQ(ErrorMessageListener::find(parameter), nullptr);
    s.settle();
    ASSERT_NE(ErrorMessageListener::find(parameter), nullptr);
    EXPECT_EQ(s.manager->queuedCount(), 0u);
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(parameter)),
              QStringList{"The <b>Blend[Opacity]</b> parameter has some warnings."});
    EXPECT_EQ(textsOf(ErrorsFixture::errorState(s.base.packages->getRoot().get())),
              QStringList{"The <b>Blend[Opacity]</b> parameter has some warnings."})
        << "the function's own message stays inside";

    // Mended: the summary goes.
    s.edit([&](Ptv::Data::ModificationContext& context) {
        function->rootNode.setValue(context, 9);
        return true;
    });
    s.settle();
    EXPECT_TRUE(textsOf(ErrorsFixture::errorState(s.base.packages->getRoot().get())).isEmpty());
}

TEST_F(ErrorMgrTest, FactoriesAreInstalledAndTakenOutAgain)
{
    const std::size_t before = s.notifier->functorCount();
    EXPECT_EQ(before, 9u);
    s.manager->unregisterFactories();
    EXPECT_EQ(s.notifier->functorCount(), 0u);
    // Objects arriving now get no checks.
    auto* graphWithoutOutput = new Graph();
    graphWithoutOutput->identifier.setValueNoHistory("bare");
    s.edit([&](Ptv::Data::ModificationContext& context) {
        package->content.pushBack(context, graphWithoutOutput);
        return true;
    });
    s.settle();
    EXPECT_FALSE(ErrorsFixture::providerMessage(&graphWithoutOutput->root, "GraphRootErrorProvider"));
}

TEST(ErrorMgrAlone, ManagerWithoutNotifierRegistersNothing)
{
    auto notifier = QSharedPointer<Ptv::MVXDataControl::DataNotifier>::create();
    QWeakPointer<Ptv::MVXDataControl::DataNotifier> weak = notifier;
    {
        ErrorMgr manager(notifier, {});
        EXPECT_EQ(notifier->functorCount(), 9u);
        notifier.reset(); // the notifier goes first, with the factories it held
        EXPECT_FALSE(weak);
    }
    ErrorMgr late({}, {});
    EXPECT_EQ(late.queuedCount(), 0u);
}

TEST_F(ErrorMgrTest, AResourceHasOneLinkedFileCheck)
{
    auto* resource = new Resource();
    resource->filepath.setValueNoHistory(s.path(QStringLiteral("missing.png")).toStdString());
    s.edit([&](Ptv::Data::ModificationContext& context) {
        package->content.pushBack(context, resource);
        return true;
    });
    // A second walk of the tree hands the resource over once more: it keeps
    // its one check (a second would check, and report, everything twice).
    s.notifier->setRoot(s.base.packages->getRoot());
    GraphServicesFixture::settle(900);
    const std::string other = s.path(QStringLiteral("other.png")).toStdString();
    s.edit([&](Ptv::Data::ModificationContext& context) {
        resource->filepath.setValue(context, other);
        return true;
    });
    GraphServicesFixture::settle(900);
    EXPECT_EQ(s.errorLog(1).filter(QStringLiteral("other.png")).size(), 1);

    // Removed and brought back: a new check, still one.
    s.edit([&](Ptv::Data::ModificationContext& context) { return package->content.eraseObject(context, resource); });
    ASSERT_TRUE(s.base.undoLast());
    const std::string third = s.path(QStringLiteral("third.png")).toStdString();
    s.edit([&](Ptv::Data::ModificationContext& context) {
        resource->filepath.setValue(context, third);
        return true;
    });
    GraphServicesFixture::settle(900);
    EXPECT_EQ(s.errorLog(1).filter(QStringLiteral("third.png")).size(), 1);
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// The services and the package of the fixture, and a point of the blend
/// node's error state: its listener's `messageChanged`, or a proxy's,
/// reached by a new provider message and the queue's evaluation.
/// (SingleDataErrorProvider, a listener of data fields, hands its results
/// to these listeners and calls no listener of its own.)
class ErrorStatePoint : public TestSupport::EmitterPoint
{
public:
    explicit ErrorStatePoint(bool proxyPoint)
    {
        Package* package = m_services.base.addPackage("pkg", m_services.path(QStringLiteral("pkg.mvx")));
        m_services.edit([&](Ptv::Data::ModificationContext& context) {
            m_graph = IoTest::makeFilterGraph("g", "blend", 1);
            m_graph->root.rootOutputs.pushBackNoHistory(new RootOutput());
            package->content.pushBack(context, m_graph);
            return true;
        });
        m_services.settle();
        m_node = m_graph->compNodes.itemAt(0);
        if (proxyPoint) {
            m_proxy = std::make_unique<Ptv::MVXDataControl::Errors::ErrorMessageProxy>(
                Ptv::MVXDataControl::Errors::ErrorMessageProxy::ObjectBox(m_node));
            drop = [this] { m_proxy.reset(); };
        } else {
            // The listener goes with its object.
            drop = [this] {
                delete m_graph->compNodes.takeNoHistory(m_node);
                m_node = nullptr;
            };
        }
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        auto& signal = m_proxy ? m_proxy->messageChanged : ErrorMessageListener::getOrCreate(m_node)->messageChanged;
        boost::signals2::connection connection =
            signal.connect([heard](const ErrorMessageListener::ObjectBox&) { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override
    {
        reachAgain();
        m_services.settle();
    }
    void reachAgain() override
    {
        reportProviderMessages(m_node, message(QStringLiteral("node %1").arg(++m_calls), 3), "P");
    }

private:
    ErrorsFixture::Services m_services;
    Graph* m_graph = nullptr;
    CompNode* m_node = nullptr;
    std::unique_ptr<Ptv::MVXDataControl::Errors::ErrorMessageProxy> m_proxy;
    int m_calls = 0;
};

/// The listener tree's upkeep without an error manager, where every change
/// is evaluated and announced at once: a graph of eight nodes with an
/// output each (node 0 with eight), reported on as the step needs, and a
/// point on the graph's listener (node 0's for a visit, or a proxy of the
/// graph). A listener that drops the emitter deletes its object quietly
/// (no edit: its listener leaves the tree without evaluating).
class ListenerTreePoint : public TestSupport::EmitterPoint
{
public:
    enum class Step {
        /// A node's first message: its new listener joins the graph's.
        Join,
        /// A node deleted quietly marks the graph's listener stale; its
        /// error data is then asked for.
        AskAfterQuietDetach,
        /// The same through a proxy of the graph.
        ProxyAskAfterQuietDetach,
        /// A node deleted through an edit: its listener's children go to
        /// the graph's, which evaluates.
        EditDeletion,
        /// An output of node 0 deleted quietly marks node 0 stale; a visit
        /// of the graph's children brings it up to date.
        Visit,
        /// A node's listener taken out of the graph's children.
        RemoveChild,
    };
    static constexpr int nodeCount = 8;

    explicit ListenerTreePoint(Step step) : m_step(step)
    {
        laterListenersHearAThrow = true;
        Package* package = m_services.base.addPackage("pkg", m_services.path(QStringLiteral("pkg.mvx")));
        m_graph = IoTest::makeFilterGraph("g", "blend", 1);
        for (int i = 1; i < nodeCount; ++i) {
            auto* node = new CompNode();
            node->uid.setValueNoHistory(300 + unsigned(i));
            node->compOutputs.pushBackNoHistory(new CompOutput());
            m_graph->compNodes.pushBackNoHistory(node);
        }
        m_services.edit([&](Ptv::Data::ModificationContext& context) {
            package->content.pushBack(context, m_graph);
            return true;
        });
        m_package = package;
        // Node 0's outputs beyond the filter's first, for the visits.
        for (int i = 1; i < nodeCount; ++i)
            m_graph->compNodes.itemAt(0)->compOutputs.pushBackNoHistory(new CompOutput());
        ErrorMessageListener::getOrCreate(m_graph);
        if (step != Step::Join) {
            for (int i = 0; i < nodeCount; ++i) {
                reportProviderMessages(m_graph->compNodes.itemAt(std::size_t(i)), message(QStringLiteral("node %1").arg(i), 3), "P");
                CompNode* each = m_graph->compNodes.itemAt(std::size_t(i));
                for (std::size_t j = 0; j < each->compOutputs.size(); ++j)
                    reportProviderMessages(each->compOutputs.itemAt(j),
                                           message(QStringLiteral("output %1 %2").arg(i).arg(j), 3), "P");
            }
        }
        if (step == Step::ProxyAskAfterQuietDetach) {
            m_proxy = std::make_unique<Ptv::MVXDataControl::Errors::ErrorMessageProxy>(
                Ptv::MVXDataControl::Errors::ErrorMessageProxy::ObjectBox(m_graph));
            drop = [this] { m_proxy.reset(); };
        } else if (step == Step::Visit) {
            m_nodeZero = m_graph->compNodes.itemAt(0);
            drop = [this] {
                delete m_graph->compNodes.takeNoHistory(m_nodeZero);
                m_nodeZero = nullptr;
            };
        } else {
            drop = [this] {
                delete m_package->content.takeNoHistory(m_graph);
                m_graph = nullptr;
            };
        }
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        auto& signal = m_proxy ? m_proxy->messageChanged
                               : ErrorMessageListener::find(m_step == Step::Visit ? static_cast<BaseObject*>(m_nodeZero) : m_graph)->messageChanged;
        boost::signals2::connection connection =
            signal.connect([heard](const ErrorMessageListener::ObjectBox&) { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override
    {
        ASSERT_LT(m_calls, nodeCount - 1) << "the point has no node left to change";
        const int k = ++m_calls;
        switch (m_step) {
        case Step::Join:
            reportProviderMessages(node(k), message(QStringLiteral("node %1").arg(k), 3), "P");
            break;
        case Step::AskAfterQuietDetach: {
            ErrorMessageListener* listener = ErrorMessageListener::find(m_graph);
            delete m_graph->compNodes.takeNoHistory(node(k));
            const std::optional<Ptv::MVXDataControl::Errors::ErrorData> data = listener->getErrorData();
            // A listener that ended the graph leaves an answer without data.
            EXPECT_EQ(data.has_value(), m_graph != nullptr);
            break;
        }
        case Step::ProxyAskAfterQuietDetach:
            delete m_graph->compNodes.takeNoHistory(node(k));
            if (const auto proxy = m_proxy.get()) {
                EXPECT_TRUE(proxy->getMessage());
            }
            break;
        case Step::EditDeletion:
            m_services.edit([&](Ptv::Data::ModificationContext& context) {
                return m_graph->compNodes.eraseObject(context, node(k));
            });
            break;
        case Step::RemoveChild:
            ErrorMessageListener::find(m_graph)->removeChild(ErrorMessageListener::find(node(k)));
            break;
        case Step::Visit:
            delete m_nodeZero->compOutputs.takeNoHistory(m_nodeZero->compOutputs.itemAt(0));
            EXPECT_EQ(ErrorMessageListener::find(m_graph)->getChildrenMaxMsgType(), 3);
            break;
        }
    }

private:
    /// The node a step changes: the k-th for a join, else the last whose
    /// error listener stands under the graph's (the ones after it are gone,
    /// taken out, or came back without one: a deletion a listener's
    /// exception took back brings its node back unvalidated).
    CompNode* node(int k) const
    {
        if (m_step == Step::Join)
            return m_graph->compNodes.itemAt(std::size_t(k));
        for (std::size_t i = m_graph->compNodes.size(); i-- > 1;) {
            const ErrorMessageListener* listener = ErrorMessageListener::find(m_graph->compNodes.itemAt(i));
            if (listener && listener->getParent() == ErrorMessageListener::find(m_graph))
                return m_graph->compNodes.itemAt(i);
        }
        return nullptr;
    }

    Step m_step;
    ErrorsFixture::Services m_services{false};
    Package* m_package = nullptr;
    Graph* m_graph = nullptr;
    CompNode* m_nodeZero = nullptr;
    std::unique_ptr<Ptv::MVXDataControl::Errors::ErrorMessageProxy> m_proxy;
    int m_calls = 0;
};

TestSupport::EmitterRow treeRow(const char* name, ListenerTreePoint::Step step)
{
    return {name, [step] { return std::make_unique<ListenerTreePoint>(step); }};
}

const std::vector<TestSupport::EmitterRow>& errorStateRows()
{
    using Step = ListenerTreePoint::Step;
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"ErrorMessageListener messageChanged of a SingleDataErrorProvider result", [] { return std::make_unique<ErrorStatePoint>(false); }},
        {"ErrorMessageProxy messageChanged of a SingleDataErrorProvider result", [] { return std::make_unique<ErrorStatePoint>(true); }},
        treeRow("ErrorMessageListener a child listener joins", Step::Join),
        treeRow("ErrorMessageListener error data asked after a quiet detach", Step::AskAfterQuietDetach),
        treeRow("ErrorMessageProxy message asked after a quiet detach", Step::ProxyAskAfterQuietDetach),
        treeRow("ErrorMessageListener a child deleted through an edit", Step::EditDeletion),
        treeRow("ErrorMessageListener a stale child brought up to date by a visit", Step::Visit),
        treeRow("ErrorMessageListener a child taken out", Step::RemoveChild),
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(ErrorStateListenerActionsTest, errorStateRows);
