// Function types follow their root nodes, and function-instance nodes follow
// the inputs of the functions they call.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/CommandDataModification.h"

#include "data/AttachedListener.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Function.h"
#include "mvxdatacontrol/behavior/SyncFunctionInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionType.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataStaticFactory.h"

#include "BehaviorFixture.h"
#include "HidingShape.h"

// A namespace of its own: the names it takes in stay out of the other tests
// compiled with it.
namespace SyncFunctionTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXDataControl::Behavior;
using Ptv::Data::ModificationContext;

namespace {

FuncGraph* bodyOf(Function* function)
{
    return static_cast<FuncGraph*>(function->paramValue.child());
}

FuncNode* nodeOf(Function* function, std::size_t index)
{
    return bodyOf(function)->paramNodes.itemAt(index);
}

} // namespace

TEST(SyncFunctionType, TypeFollowsTheRootNodeInTheEditsUndoStep)
{
    BehaviorTest::Services services;
    Package* package = BehaviorTest::newPackage("p");
    // Stored type out of step with its root node: loading leaves it.
    Function* function =
        BehaviorTest::addFunction(*package, "f", 40, 16, 1, {{1, 256, "add"}, {2, 16, "add"}});
    services.addPackage(package, 11, QStringLiteral("/tmp/functions/p.mvx"));
    EXPECT_EQ(function->type.value(), 16u);
    EXPECT_EQ(services.logged(0, QStringLiteral("MVXDataControl/SyncFunctionType")).size(), 1);
    // Any edit of the root brings it in step.
    services.edit([&](ModificationContext& context) { bodyOf(function)->rootNode.setValue(context, 1u); });
    EXPECT_EQ(function->type.value(), 256u);

    struct Row
    {
        std::uint32_t root;
        std::uint32_t type;
    };
    for (const Row& row : {Row{2, 16}, Row{1, 256}, Row{0, SyncFunctionType::NoRootType}, Row{99, 0}}) {
        SCOPED_TRACE(row.root);
        const std::uint32_t before = function->type.value();
        services.edit([&](ModificationContext& context) { bodyOf(function)->rootNode.setValue(context, row.root); });
        EXPECT_EQ(function->type.value(), row.type);
        ASSERT_TRUE(services.undoLast());
        EXPECT_EQ(function->type.value(), before);
        ASSERT_TRUE(services.redoLast());
        EXPECT_EQ(function->type.value(), row.type);
    }
}

// A function loaded with a type out of step with its root node, and an edit
// that leaves it out of step (another root of the stored type, the root
// node given the stored type), in every frame: an edit taken back (undone,
// rolled back after delivery) leaves the function's type as loaded, and
// one redone as the edit made it; the taking back writes nothing of its
// own.
TEST(SyncFunctionType, ATypeLoadedOutOfStepIsAsLoadedOnceAnEditIsTakenBack)
{
    BehaviorTest::Services services;
    Package* package = BehaviorTest::newPackage("p");
    Function* function = BehaviorTest::addFunction(*package, "f", 40, 16, 1, {{1, 256, "add"}, {2, 16, "add"}});
    services.addPackage(package, 11, QStringLiteral("/tmp/functions/p.mvx"));
    ASSERT_EQ(function->type.value(), 16u);
    struct Case
    {
        const char* name;
        std::function<void(ModificationContext&)> edit;
    };
    const std::vector<Case> cases{
        {"another root of the stored type",
         [&](ModificationContext& context) { bodyOf(function)->rootNode.setValue(context, 2u); }},
        {"the root node given the stored type",
         [&](ModificationContext& context) { nodeOf(function, 0)->type.setValue(context, 16u); }},
    };
    for (const Case& row : cases) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            const std::string step = std::string(row.name) + ", " + BehaviorTest::frameName(frame);
            if (BehaviorTest::runInFrame(services, frame, row.edit)) {
                EXPECT_EQ(function->type.value(), 16u) << step;
                ASSERT_TRUE(services.undoLast()) << step;
            }
            services.executed.clear();
            EXPECT_EQ(function->type.value(), 16u) << step;
            EXPECT_EQ(bodyOf(function)->rootNode.value(), 1u) << step;
            EXPECT_EQ(nodeOf(function, 0)->type.value(), 256u) << step;
        }
    }
}

TEST(SyncFunctionType, EachFunctionFollowsItsOwnRootNode)
{
    BehaviorTest::Services services;
    Package* package = BehaviorTest::newPackage("p");
    Function* first = BehaviorTest::addFunction(*package, "f1", 40, 256, 1, {{1, 256, "add"}, {2, 16, "add"}});
    Function* second = BehaviorTest::addFunction(*package, "f2", 50, 256, 1, {{1, 256, "add"}});
    services.addPackage(package, 11, QStringLiteral("/tmp/functions/p.mvx"));

    services.edit([&](ModificationContext& context) { nodeOf(first, 0)->type.setValue(context, 512u); });
    EXPECT_EQ(first->type.value(), 512u);
    services.edit([&](ModificationContext& context) { nodeOf(second, 0)->type.setValue(context, 1024u); });
    EXPECT_EQ(second->type.value(), 1024u);
    EXPECT_EQ(first->type.value(), 512u);
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(second->type.value(), 256u);

    // A former root node is no longer followed.
    services.edit([&](ModificationContext& context) { bodyOf(first)->rootNode.setValue(context, 2u); });
    EXPECT_EQ(first->type.value(), 16u);
    services.edit([&](ModificationContext& context) { nodeOf(first, 0)->type.setValue(context, 2048u); });
    EXPECT_EQ(first->type.value(), 16u);
}

namespace {

/// Package B (22) holds "fb" with inputs p, q, r; package A (11) holds "fa"
/// with a node calling fb, linked into p, q (twice) and r.
struct FunctionInstanceFixture : ::testing::Test
{
    /// With `twin`, b holds a second "fb" after the first, with inputs q, s.
    void build(bool calledFirst, bool twin = false)
    {
        b = BehaviorTest::newPackage("b");
        fb = BehaviorTest::addFunction(*b, "fb", 40, 256, 1, {{1, 256, "add"}}, {"p", "q", "r"});
        if (twin)
            other = BehaviorTest::addFunction(*b, "fb", 41, 256, 1, {{1, 256, "add"}}, {"q", "s"});
        a = BehaviorTest::newPackage("a");
        fa = BehaviorTest::addFunction(*a, "fa", 50, 256, 1, {{1, 256, "instance"}});
        caller = nodeOf(fa, 0);
        caller->funcDatas.pushBackNoHistory(
            DataController::makeFuncData(std::string("url"), std::string("pkg:///fb?dependency=22")));
        for (const char* input : {"p", "q", "q", "r"}) {
            auto* connection = new Connection();
            connection->identifier.setValueNoHistory(input);
            connection->connRef.setValueNoHistory(7);
            caller->connections.pushBackNoHistory(connection);
        }
        if (calledFirst)
            services.addPackage(b, 22, QStringLiteral("/tmp/calls/b.mvx"));
        services.addPackage(a, 11, QStringLiteral("/tmp/calls/a.mvx"));
        if (!calledFirst)
            services.addPackage(b, 22, QStringLiteral("/tmp/calls/b.mvx"));
    }

    std::vector<std::string> linkedInputs() const
    {
        std::vector<std::string> inputs;
        for (const Connection* connection : caller->connections.items())
            inputs.push_back(connection->identifier.value());
        return inputs;
    }

    BehaviorTest::Services services;
    Package* a = nullptr;
    Package* b = nullptr;
    Function* fa = nullptr;
    Function* fb = nullptr;
    Function* other = nullptr;
    FuncNode* caller = nullptr;
};

} // namespace

TEST_F(FunctionInstanceFixture, RemovedInputTakesTheCallersLinksAlong)
{
    build(true);
    SyncFunctionInstance* behaviour = services.functionInstances->behaviourOf(caller);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->function(), fb);

    services.edit([&](ModificationContext& context) { fb->paramInputs.eraseRange(context, 1, 1); });
    EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"p", "r"}));
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"p", "q", "q", "r"}));

    // Added inputs add nothing; after a move the input actually removed is
    // the one whose links go.
    services.edit([&](ModificationContext& context) {
        DataController::createParamInput(context, fb->paramInputs, 256, true, QStringLiteral("s"), 99,
                                         DataController::AppendIndex);
    });
    EXPECT_EQ(linkedInputs().size(), 4u);
    services.edit([&](ModificationContext& context) { fb->paramInputs.move(context, 3, -2); });
    EXPECT_EQ(behaviour->inputIdentifiers(), (std::vector<std::string>{"p", "s", "q", "r"}));
    services.edit([&](ModificationContext& context) { fb->paramInputs.eraseRange(context, 2, 1); });
    EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"p", "r"}));
}

// A nested edit removes an input and fails: once it is taken back the
// caller's links at it are all there; a removal that holds still takes them.
TEST_F(FunctionInstanceFixture, FailedNestedRemovalOfAnInputKeepsTheCallersLinks)
{
    build(true);
    services.edit([&](ModificationContext& context) {
        fb->identifier.setValue(context, "fb");
        Ptv::Data::CommandDataModification nested(
            [&](ModificationContext& inner) {
                fb->paramInputs.eraseRange(inner, 1, 1);
                return false;
            },
            QStringLiteral("Nested"));
        EXPECT_FALSE(nested.execute());
    });
    EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"p", "q", "q", "r"}));
    services.edit([&](ModificationContext& context) { fb->paramInputs.eraseRange(context, 1, 1); });
    EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"p", "r"}));
}

TEST_F(FunctionInstanceFixture, FunctionLoadedAfterTheCallerIsFollowed)
{
    build(false);
    SyncFunctionInstance* behaviour = services.functionInstances->behaviourOf(caller);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->function(), fb);
    services.edit([&](ModificationContext& context) { fb->paramInputs.eraseRange(context, 0, 1); });
    EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"q", "q", "r"}));
}

// The caller node, or the function it calls, is removed in every frame an
// edit can have: where the removal does not hold, and once a removal that
// holds is undone, the caller follows the function's inputs as a fresh
// synchronisation does.
TEST_F(FunctionInstanceFixture, CallerOrCalledFunctionRemovedInEveryFrame)
{
    build(true);
    const std::vector<std::string> all{"p", "q", "q", "r"};
    for (const bool function : {false, true}) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            SCOPED_TRACE(std::string(function ? "function " : "caller ") + BehaviorTest::frameName(frame));
            const bool holds = BehaviorTest::runInFrame(
                services, frame,
                [&](ModificationContext& context) {
                    if (function)
                        b->content.eraseObject(context, fb);
                    else
                        bodyOf(fa)->paramNodes.eraseObject(context, caller);
                },
                &fa->attributes.description);
            if (holds) {
                ASSERT_TRUE(services.undoLast());
            }
            ASSERT_TRUE(fb->isAttachedToRoot());
            ASSERT_TRUE(caller->isAttachedToRoot());
            SyncFunctionInstance* behaviour = services.functionInstances->behaviourOf(caller);
            ASSERT_NE(behaviour, nullptr);
            EXPECT_EQ(behaviour->function(), fb);
            EXPECT_EQ(behaviour->inputIdentifiers(), (std::vector<std::string>{"p", "q", "r"}));
            EXPECT_EQ(linkedInputs(), all);
            services.edit([&](ModificationContext& context) { fb->paramInputs.eraseRange(context, 1, 1); });
            EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"p", "r"}));
            ASSERT_TRUE(services.undoLast());
            services.executed.removeLast();
            EXPECT_EQ(linkedInputs(), all);
        }
    }
}

// The URL names the first function of its name: the called one removed,
// moved after a second of its name, or the second moved before it, in every
// frame, makes the caller follow the one named then, as a fresh
// synchronisation does, and an edit of that one is followed.
TEST_F(FunctionInstanceFixture, AnotherFunctionOfTheCalledOnesNameBecomingTheNamedOneIsFollowed)
{
    build(true, true);
    const std::vector<std::string> all{"p", "q", "q", "r"};
    enum class Edit { Removed, MovedAfter, OtherMovedBefore };
    for (const Edit edit : {Edit::Removed, Edit::MovedAfter, Edit::OtherMovedBefore}) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            SCOPED_TRACE(std::to_string(int(edit)) + " " + BehaviorTest::frameName(frame));
            const bool holds = BehaviorTest::runInFrame(
                services, frame,
                [&](ModificationContext& context) {
                    if (edit == Edit::Removed)
                        b->content.eraseObject(context, fb);
                    else if (edit == Edit::MovedAfter)
                        b->content.move(context, 0, 1);
                    else
                        b->content.move(context, 1, -1);
                },
                &fa->attributes.description);
            SyncFunctionInstance* behaviour = services.functionInstances->behaviourOf(caller);
            ASSERT_NE(behaviour, nullptr);
            Function* named = holds ? other : fb;
            SyncFunctionInstance fresh;
            fresh.attach(caller, nullptr);
            EXPECT_EQ(fresh.function(), named);
            EXPECT_EQ(behaviour->function(), fresh.function());
            EXPECT_EQ(behaviour->inputIdentifiers(), fresh.inputIdentifiers());
            EXPECT_EQ(linkedInputs(), all);
            services.edit([&](ModificationContext& context) { named->paramInputs.eraseRange(context, 0, 1); });
            EXPECT_EQ(linkedInputs(), holds ? (std::vector<std::string>{"p", "r"}) : (std::vector<std::string>{"q", "q", "r"}));
            ASSERT_TRUE(services.undoLast());
            services.executed.removeLast();
            EXPECT_EQ(linkedInputs(), all);
            if (holds) {
                ASSERT_TRUE(services.undoLast());
            }
            EXPECT_EQ(behaviour->function(), fb);
            EXPECT_EQ(behaviour->inputIdentifiers(), (std::vector<std::string>{"p", "q", "r"}));
        }
    }
}

// The caller has a link at an input the function has not (an old package):
// an input of that name added in every frame, and undone where it held,
// leaves the link (an undo, a redo or a rollback writes nothing of its
// own: what the edit wrote, it brings back).
TEST_F(FunctionInstanceFixture, InputAddedAtAStaleLinkAndTakenBackLeavesTheLink)
{
    build(true);
    auto* stale = new Connection();
    stale->identifier.setValueNoHistory("s");
    stale->connRef.setValueNoHistory(7);
    caller->connections.pushBackNoHistory(stale);
    const std::vector<std::string> all{"p", "q", "q", "r", "s"};
    for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
        SCOPED_TRACE(BehaviorTest::frameName(frame));
        const bool holds = BehaviorTest::runInFrame(
            services, frame,
            [&](ModificationContext& context) {
                DataController::createParamInput(context, fb->paramInputs, 256, true, QStringLiteral("s"), 99,
                                                 DataController::AppendIndex);
            },
            &fa->attributes.description);
        if (holds) {
            ASSERT_TRUE(services.undoLast());
        }
        services.executed.clear();
        EXPECT_EQ(fb->paramInputs.size(), 3u);
        EXPECT_EQ(linkedInputs(), all);
    }
}

// One edit renames an input of the called function and then runs a nested
// removal of it that fails: the caller keeps every link, and the
// synchronisation is as after the rename alone (which it does not follow);
// a removal that holds takes the links of the input removed.
TEST_F(FunctionInstanceFixture, RenameThenFailedNestedRemovalOfTheSameInput)
{
    build(true);
    services.edit([&](ModificationContext& context) {
        fb->paramInputs.itemAt(1)->identifier.setValue(context, "q2");
        Ptv::Data::CommandDataModification nested(
            [&](ModificationContext& inner) {
                fb->paramInputs.eraseRange(inner, 1, 1);
                return false;
            },
            QStringLiteral("Nested"));
        EXPECT_FALSE(nested.execute());
    });
    EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"p", "q", "q", "r"}));
    SyncFunctionInstance* behaviour = services.functionInstances->behaviourOf(caller);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->inputIdentifiers(), (std::vector<std::string>{"p", "q", "r"}));
    services.edit([&](ModificationContext& context) { fb->paramInputs.eraseRange(context, 0, 1); });
    EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"q", "q", "r"}));
}

} // namespace SyncFunctionTest

namespace SyncFunctionTest {

namespace {

/// The caller's node controller as text: its label, each input connector
/// with its label and the links at it (open ones marked).
std::string describeCaller(Ptv::MVXDataControl::FuncGraphController& graph, std::uint32_t uid)
{
    auto* node = dynamic_cast<FuncNodeController*>(graph.findNodeController(uid));
    if (!node)
        return "no controller";
    std::string text = node->getLabel().toStdString() + ":";
    for (InputConnectorController* input : node->getInputConnectorControllers())
        text += " " + input->getIdentifier() + "/" + input->getLabel().toStdString();
    std::vector<std::string> links;
    for (ConnectionController* link : graph.getLinks())
        links.push_back(link->getIdentifier() + (link->isValid() ? "" : "(open)"));
    std::sort(links.begin(), links.end());
    for (const std::string& link : links)
        text += " " + link;
    return text;
}

} // namespace

// The caller's node controller follows the function its URL names: the
// called one removed, moved after a second of its name, or the second moved
// before it, in every frame, gives it the description and connectors of a
// controller built afresh, and it follows the edits of the function named
// then; after the taking back it is the first function's again.
TEST_F(FunctionInstanceFixture, TheCallersControllerFollowsAnotherFunctionOfItsNameBecomingTheNamedOne)
{
    build(true, true);
    FuncGraph* body = bodyOf(fa);
    const auto live = [&] {
        return describeCaller(*FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(body)), 1);
    };
    // A controller built afresh from the data.
    const auto fresh = [&] {
        const std::string before = live();
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(body)) {
            body->removeListener(listener);
            delete listener;
        }
        const std::string rebuilt = live();
        EXPECT_EQ(before, rebuilt);
        return rebuilt;
    };
    const std::string first = fresh();
    enum class Edit { Removed, MovedAfter, OtherMovedBefore };
    for (const Edit edit : {Edit::Removed, Edit::MovedAfter, Edit::OtherMovedBefore}) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            SCOPED_TRACE(std::to_string(int(edit)) + " " + BehaviorTest::frameName(frame));
            const bool holds = BehaviorTest::runInFrame(
                services, frame,
                [&](ModificationContext& context) {
                    if (edit == Edit::Removed)
                        b->content.eraseObject(context, fb);
                    else if (edit == Edit::MovedAfter)
                        b->content.move(context, 0, 1);
                    else
                        b->content.move(context, 1, -1);
                },
                &fa->attributes.description);
            Function* named = holds ? other : fb;
            const std::string now = live();
            EXPECT_EQ(now, fresh());
            EXPECT_NE(now.find(holds ? " q/q s/s" : " p/p q/q r/r"), std::string::npos) << now;
            // An edit of the function named now is followed.
            services.edit([&](ModificationContext& context) { named->paramInputs.itemAt(0)->identifier.setValue(context, "z"); });
            EXPECT_NE(live().find(" z/z"), std::string::npos) << live();
            EXPECT_EQ(live(), fresh());
            ASSERT_TRUE(services.undoLast());
            services.executed.removeLast();
            if (holds) {
                ASSERT_TRUE(services.undoLast());
            }
            services.executed.clear();
            EXPECT_EQ(live(), first);
            EXPECT_EQ(live(), fresh());
        }
    }
}

// The called function, the only one of its name, removed in every frame
// that takes the removal back: the caller's node controller follows its
// input renames afterwards, as one built afresh.
TEST_F(FunctionInstanceFixture, TheCallersControllerFollowsTheFunctionBroughtBack)
{
    build(true);
    FuncGraph* body = bodyOf(fa);
    const auto live = [&] {
        return describeCaller(*FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(body)), 1);
    };
    const std::string first = live();
    for (const BehaviorTest::Frame frame :
         {BehaviorTest::Frame::NestedFailing, BehaviorTest::Frame::CancelledAfterDelivery, BehaviorTest::Frame::Undone}) {
        SCOPED_TRACE(BehaviorTest::frameName(frame));
        EXPECT_FALSE(BehaviorTest::runInFrame(
            services, frame, [&](ModificationContext& context) { b->content.eraseObject(context, fb); },
            &fa->attributes.description));
        if (frame == BehaviorTest::Frame::NestedFailing) {
            ASSERT_TRUE(services.undoLast());
        }
        services.executed.clear();
        EXPECT_EQ(live(), first);
        services.edit([&](ModificationContext& context) { fb->paramInputs.itemAt(0)->identifier.setValue(context, "z"); });
        EXPECT_NE(live().find(" z/z q/q r/r"), std::string::npos) << live();
        ASSERT_TRUE(services.undoLast());
        services.executed.clear();
        EXPECT_EQ(live(), first);
    }
}

// The caller's controller is asked for while the function holding the
// caller is out of the tree (deleted, the deletion not yet undone): once
// the undo brings the function back, the controller follows the called
// function as one built afresh does, and its later edits.
TEST_F(FunctionInstanceFixture, TheCallersControllerAskedForWhileItsFunctionIsDeletedFollowsOnceItIsBack)
{
    build(true);
    FuncGraph* body = bodyOf(fa);
    const auto live = [&] {
        return describeCaller(*FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(body)), 1);
    };
    const auto forget = [&] {
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(body)) {
            body->removeListener(listener);
            delete listener;
        }
    };
    const std::string first = live();
    forget();
    services.edit([&](ModificationContext& context) { a->content.eraseObject(context, fa); });
    ASSERT_FALSE(fa->isAttachedToRoot());
    EXPECT_EQ(live(), first);
    const auto* off = dynamic_cast<FuncNodeController*>(
        FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(body))->findNodeController(1));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->getInstancedFunction().get(), nullptr);
    ASSERT_TRUE(services.undoLast());
    services.executed.clear();
    EXPECT_EQ(live(), first);
    services.edit([&](ModificationContext& context) { fb->paramInputs.itemAt(0)->identifier.setValue(context, "z"); });
    EXPECT_NE(live().find(" z/z q/q r/r"), std::string::npos) << live();
    const std::string renamed = live();
    forget();
    EXPECT_EQ(live(), renamed);
}

namespace {

/// The shapes of a folder or a resource named as the called function.
struct FunctionHidingFixture : FunctionInstanceFixture, ::testing::WithParamInterface<std::size_t>
{
    /// The caller's controller as text, with the label of its description
    /// (the function's identifier, or a ghost's).
    std::string live() const
    {
        auto* graph = FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(bodyOf(fa)));
        const auto* node = dynamic_cast<FuncNodeController*>(graph->findNodeController(1));
        const auto description = node ? node->getFunctionDesc() : nullptr;
        return (description ? description->label : std::string("none")) + " " + describeCaller(*graph, 1);
    }
    /// The caller's synchronisation and controller against fresh builds,
    /// which follow fb when the URL names it, else no function.
    void expectFollowing(bool named, const std::string& step)
    {
        SCOPED_TRACE(step);
        SyncFunctionInstance* behaviour = services.functionInstances->behaviourOf(caller);
        ASSERT_NE(behaviour, nullptr);
        SyncFunctionInstance fresh;
        fresh.attach(caller, nullptr);
        EXPECT_EQ(fresh.function(), named ? fb : nullptr);
        EXPECT_EQ(behaviour->function(), fresh.function());
        EXPECT_EQ(behaviour->inputIdentifiers(), fresh.inputIdentifiers());
        const std::string before = live();
        FuncGraph* body = bodyOf(fa);
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(body)) {
            body->removeListener(listener);
            delete listener;
        }
        EXPECT_EQ(before, live());
        EXPECT_EQ(before.rfind("fb :", 0) == 0, named) << before;
    }
};

} // namespace

// The URL names b's first item named "fb", whatever its kind: a folder or
// a resource of that name before the function hides it, and the caller
// calls none, as fresh builds do. Each shape's edit, undone and redone,
// leaves the caller's synchronisation and controller as fresh builds give;
// an input of the function removed then takes the caller's links at it
// only while the function is named.
TEST_P(FunctionHidingFixture, ACallerFollowsItsFunctionWhileNoOtherItemOfItsNameStandsBefore)
{
    const BehaviorTest::HidingShape& shape = BehaviorTest::HidingShape::all()[GetParam()];
    SCOPED_TRACE(shape.name);
    build(true);
    Ptv::Data::BaseObject* hider = nullptr;
    services.edit([&](ModificationContext& context) { hider = shape.prepare(context, *b, *fb); });
    services.executed.clear();
    expectFollowing(shape.namedBefore(), "at the start");
    services.edit([&](ModificationContext& context) { shape.run(context, *b, *fb, hider); });
    shape.expectThroughUndoAndRedo([&] { return services.undoLast(); }, [&] { return services.redoLast(); }, [this](bool named, const char* when) { expectFollowing(named, when); });
    services.edit([&](ModificationContext& context) { fb->paramInputs.eraseRange(context, 0, 1); });
    EXPECT_EQ(linkedInputs(), shape.namedAfter() ? (std::vector<std::string>{"q", "q", "r"})
                                                 : (std::vector<std::string>{"p", "q", "q", "r"}));
}

INSTANTIATE_TEST_SUITE_P(Shapes, FunctionHidingFixture,
                         ::testing::Range<std::size_t>(0, BehaviorTest::HidingShape::all().size()));

} // namespace SyncFunctionTest

namespace SyncFunctionTest {

// An input of the called function renamed, then taken away and brought
// back by an undo (the input itself, the whole function, or the caller's
// node), and the rename undone: a removal of the input that holds takes the
// caller's links at it, as it does for an input never renamed; links made
// at the input's new name go with it too.
TEST_F(FunctionInstanceFixture, ARenamedInputBroughtBackByAnUndoTakesTheCallersLinksWhenRemoved)
{
    struct Case
    {
        const char* name;
        /// The edit taking the input away, undone; none with `linkAtNewName`.
        std::function<void(FunctionInstanceFixture&, ModificationContext&)> away;
        /// A link made at the input's new name, the rename kept.
        bool linkAtNewName;
    };
    const Case cases[] = {
        {"input", [](FunctionInstanceFixture& f, ModificationContext& c) { f.fb->paramInputs.eraseRange(c, 1, 1); },
         false},
        {"function", [](FunctionInstanceFixture& f, ModificationContext& c) { f.b->content.eraseObject(c, f.fb); },
         false},
        {"caller",
         [](FunctionInstanceFixture& f, ModificationContext& c) { bodyOf(f.fa)->paramNodes.eraseObject(c, f.caller); },
         false},
        {"link at the new name", nullptr, true},
    };
    // A fixture of its own for each case.
    struct Fresh : FunctionInstanceFixture
    {
        void TestBody() override {}
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh f;
        f.build(true);
        f.services.edit(
            [&](ModificationContext& context) { f.fb->paramInputs.itemAt(1)->identifier.setValue(context, "q2"); });
        if (c.away) {
            f.services.edit([&](ModificationContext& context) { c.away(f, context); });
            ASSERT_TRUE(f.services.undoLast());
            f.services.executed.removeLast();
            ASSERT_TRUE(f.services.undoLast());
            f.services.executed.removeLast();
            ASSERT_EQ(f.fb->paramInputs.itemAt(1)->identifier.value(), "q");
        }
        if (c.linkAtNewName) {
            f.services.edit([&](ModificationContext& context) {
                auto* connection = new Connection();
                connection->identifier.setValueNoHistory("q2");
                connection->connRef.setValueNoHistory(7);
                f.caller->connections.pushBack(context, connection);
            });
        }
        f.services.edit([&](ModificationContext& context) { f.fb->paramInputs.eraseRange(context, 1, 1); });
        EXPECT_EQ(f.linkedInputs(), (std::vector<std::string>{"p", "r"}));
        ASSERT_TRUE(f.services.undoLast());
        EXPECT_EQ(f.linkedInputs(), c.linkAtNewName ? (std::vector<std::string>{"p", "q", "q", "r", "q2"})
                                                    : (std::vector<std::string>{"p", "q", "q", "r"}));
    }
}

// A node made for a function that is gone holds no URL and calls nothing,
// and one made for another function calls that: neither loses its links
// when the function of the caller beside it loses an input of their name.
TEST_F(FunctionInstanceFixture, ANodeNotCallingTheFunctionKeepsItsLinksWhenTheFunctionLosesAnInput)
{
    build(true);
    const std::unique_ptr<Package> unloaded(BehaviorTest::newPackage("c"));
    Function* gone = BehaviorTest::addFunction(*unloaded, "fb", 60, 256, 1, {{1, 256, "add"}}, {"p"});
    struct Case
    {
        const char* name;
        Function* called;
        /// The function the node's synchronisation follows.
        Function* followed;
    };
    for (const Case& row : {Case{"a function gone", gone, nullptr}, Case{"another function", fa, fa}}) {
        SCOPED_TRACE(row.name);
        FuncNode* node = nullptr;
        services.edit([&](ModificationContext& context) {
            node = DataController::createFuncInstanceNode(context, *bodyOf(fa),
                                                          Ptv::Data::DataPointerBox<Function>(row.called));
            auto* connection = new Connection();
            connection->identifier.setValueNoHistory("p");
            connection->connRef.setValueNoHistory(7);
            node->connections.pushBack(context, connection);
        });
        ASSERT_NE(node, nullptr);
        SyncFunctionInstance* behaviour = services.functionInstances->behaviourOf(node);
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(behaviour->function(), row.followed);
        services.edit([&](ModificationContext& context) { fb->paramInputs.eraseRange(context, 0, 1); });
        EXPECT_EQ(linkedInputs(), (std::vector<std::string>{"q", "q", "r"}));
        ASSERT_EQ(node->connections.size(), 1u);
        EXPECT_EQ(node->connections.itemAt(0)->identifier.value(), "p");
        ASSERT_TRUE(services.undoLast());
        ASSERT_TRUE(services.undoLast());
        services.executed.removeLast();
        services.executed.removeLast();
    }
}

} // namespace SyncFunctionTest
