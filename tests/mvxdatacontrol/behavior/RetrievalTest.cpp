// The retrieval behaviours: resource paths of filter and input nodes,
// instance paths and function calls recorded in the dependencies
// dictionary, and kept in step with edits.
#include <gtest/gtest.h>

#include "core/IUndoableCommand.h"
#include "data/CommandDataModification.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/behavior/RetrieveCompFilterDependency.h"
#include "mvxdatacontrol/behavior/RetrieveCompInputBridgeDependency.h"
#include "mvxdatacontrol/behavior/RetrieveFunctionInstanceDependency.h"
#include "mvxdatacontrol/data/DataController.h"

#include "BehaviorFixture.h"

// A namespace of its own: the names it takes in stay out of the other tests
// compiled with it.
namespace RetrievalTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXDataControl::Behavior;
using Ptv::Data::ModificationContext;

namespace {

// Checks that the dependencies dictionary holds the URLs that package A's watched parameters,
// instance paths and function calls refer to, and drops them when they no longer apply. The
// fixture registers packages B and C, then listens to the dictionary, so its two lists record what
// A causes. A test usually fills A's graph without history, registers A, which makes the
// behaviours read what is already there, and then changes it through undoable edits. After a step
// it compares the live entries, and in places also the signals received and A's own list of
// package dependencies. One test works on the watching behaviour alone, without any package.
const std::string kUrlB = "pkg:///res?dependency=22";
// The query carries the uid under which the fixture registers the target package, and the path
// names a graph in it: here graph "other" of package 33, above graph "res" of package 22. A URL
// without the query stays inside A and makes no entry.
const std::string kUrlC = "pkg:///other?dependency=33";

/// Packages B (22) and C (33) with one graph each; package A (11) with a
/// graph "ga" built by each test before `registerA`.
struct RetrievalFixture : ::testing::Test
{
    // B and C are registered before the signals are connected, and A is only built here. The lists
    // are therefore already listening when registerA runs, and whatever A's registration records
    // shows up in them.
    RetrievalFixture()
    {
        Package* b = BehaviorTest::newPackage("b");
        BehaviorTest::addGraph(*b, "res", 1, {{"out", 10}});
        services.addPackage(b, 22, QStringLiteral("/tmp/retrieval/b.mvx"));
        Package* c = BehaviorTest::newPackage("c");
        BehaviorTest::addGraph(*c, "other", 2, {{"out", 10}});
        services.addPackage(c, 33, QStringLiteral("/tmp/retrieval/c.mvx"));
        a = BehaviorTest::newPackage("a");
        ga = BehaviorTest::addGraph(*a, "ga", 3, {});
        services.dictionary->dependencyAdded.connect(
            [this](const QString& url, const DependenciesDictionary::ObjectBox&) { added.append(url); });
        services.dictionary->dependencyRemoved.connect(
            [this](const QString& url, const DependenciesDictionary::ObjectBox&) { removed.append(url); });
    }

    // Kept apart from the constructor so that a test can fill A first: nodes added without history
    // before this call are picked up by the registration, while later changes have to go through
    // an edit to be followed.
    void registerA() { services.addPackage(a, 11, QStringLiteral("/tmp/retrieval/a.mvx")); }

    /// The URLs of the dictionary's live entries held below A.
    QStringList entriesOfA() const
    {
        QStringList urls;
        for (const auto& [url, box] : services.dictionary->getDependenciesBelow(DependenciesDictionary::ObjectBox(a)))
            urls.append(url);
        return urls;
    }

    // Looks in the parameter list of a filter or an input bridge, the two implementations that
    // carry resource paths here. With several parameters of one name the first in list order is
    // returned, and null when none has it.
    static Parameter* parameterNamed(CompNode* node, const std::string& name)
    {
        auto* implementation = node->compImplementation.child();
        FilterParamsList* list = nullptr;
        if (auto* filter = dynamic_cast<CompFilter*>(implementation))
            list = &filter->parameters;
        else if (auto* bridge = dynamic_cast<CompInputBridge*>(implementation))
            list = &bridge->parameters;
        for (Parameter* parameter : list->items()) {
            if (parameter->name.value() == name)
                return parameter;
        }
        return nullptr;
    }

    // Writes the text in an undo step of its own, so one undoLast takes back exactly this change.
    // The cast is unchecked: the parameter must hold a string constant at that moment, not a
    // function graph.
    void setText(Parameter* parameter, const std::string& text)
    {
        services.edit([&](ModificationContext& context) {
            static_cast<ConstantValueString*>(parameter->paramValue.child())->setValue(context, text);
        });
    }

    // Both lists are declared before the services and so are destroyed after them. The connected
    // lambdas append to these lists, which must still exist if the dictionary signals while the
    // services are torn down.
    QStringList added;
    QStringList removed;
    BehaviorTest::Services services;
    Package* a = nullptr;
    Graph* ga = nullptr;
};

} // namespace

TEST_F(RetrievalFixture, BitmapPathIsRecordedFollowedAndForgotten)
{
    CompNode* node = BehaviorTest::addFilterNode(*ga, 500, "bitmap", {{"bitmapresourcepath", kUrlB}});
    // This path has no dependency query, so it points into A itself. It shares the watched name
    // with the first node, yet only one entry and one signal come out of the two nodes.
    BehaviorTest::addFilterNode(*ga, 510, "bitmap", {{"bitmapresourcepath", "pkg:///own"}});
    registerA();
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
    EXPECT_EQ(added.size(), 1);
    // Referring to B made A depend on it, while A was registered.
    ASSERT_EQ(a->dependencies.size(), 1u);
    EXPECT_EQ(a->dependencies.itemAt(0)->uid.value(), 22u);

    added.clear();
    // The removed list has not been cleared since the start, so comparing it with B's URL alone
    // also proves that registering A removed nothing. The added list was cleared because it still
    // held that same URL from the registration.
    setText(parameterNamed(node, "bitmapresourcepath"), kUrlC);
    EXPECT_EQ(removed, QStringList{QString::fromStdString(kUrlB)});
    EXPECT_EQ(added, QStringList{QString::fromStdString(kUrlC)});
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlC)});
    ASSERT_EQ(a->dependencies.size(), 1u); // B's went with its last reference
    EXPECT_EQ(a->dependencies.itemAt(0)->uid.value(), 33u);

    // A function graph in place of the constant: forgotten, nothing new.
    added.clear();
    // Replaces the value object itself rather than its text. The watch has to notice that the
    // parameter's child changed, since the old constant it read from is no longer there.
    services.edit([&](ModificationContext& context) {
        parameterNamed(node, "bitmapresourcepath")->paramValue.set(context, new FuncGraph());
    });
    EXPECT_TRUE(entriesOfA().isEmpty());
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(a->dependencies.empty());

    // A string constant again: recorded again.
    services.edit([&](ModificationContext& context) {
        auto* constant = new ConstantValueString();
        // The constant is not attached to anything yet, so its text needs no history. The set that
        // follows is the one recorded change, and it brings in the constant with its text
        // complete.
        constant->setValueNoHistory(kUrlB);
        parameterNamed(node, "bitmapresourcepath")->paramValue.set(context, constant);
    });
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
}

TEST_F(RetrievalFixture, EachFilterKindWatchesItsOwnResourceParameter)
{
    struct Row
    {
        std::string filter;
        std::string watched; // empty: none
    };
    // The first four kinds each watch a different parameter. The last two must record nothing: one
    // is a kind without a resource parameter, the other a name no kind has.
    const std::vector<Row> rows = {{"blend", "maskvectorresourcepath"}, {"svg", "vectorresourcepath"},
                                   {"bitmap", "bitmapresourcepath"},    {"text", "fontdata"},
                                   {"uniform", ""},                     {"no-such-filter", ""}};
    const std::vector<std::string> names = {"maskvectorresourcepath", "vectorresourcepath", "bitmapresourcepath",
                                            "fontdata"};
    std::uint32_t uid = 600;
    for (const Row& row : rows) {
        std::vector<std::pair<std::string, std::string>> parameters;
        for (const std::string& name : names)
            parameters.emplace_back(name, "pkg:///" + row.filter + "/" + name + "?dependency=22");
        BehaviorTest::addFilterNode(*ga, uid, row.filter, parameters);
        uid += 10;
    }
    registerA();
    QStringList expected;
    for (const Row& row : rows) {
        if (!row.watched.empty())
            expected.append(QString::fromStdString("pkg:///" + row.filter + "/" + row.watched + "?dependency=22"));
    }
    // The dictionary lists its entries in sorted order, the rows do not: blend, svg, bitmap, text
    // becomes bitmap, blend, svg, text.
    expected.sort();
    EXPECT_EQ(entriesOfA(), expected);
}

TEST_F(RetrievalFixture, ParameterListFollowsRemovalsInsertionsAndMoves)
{
    // The neighbours x and y hold C's URL while the watched parameter holds B's. If the watch
    // slipped to another index during a move or a removal, C would turn up in the entries.
    CompNode* node = BehaviorTest::addFilterNode(*ga, 500, "bitmap",
                                                 {{"x", kUrlC}, {"bitmapresourcepath", kUrlB}, {"y", kUrlC}});
    registerA();
    auto& parameters = static_cast<CompFilter*>(node->compImplementation.child())->parameters;
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});

    // A move alone: the watch moves with its parameter.
    services.edit([&](ModificationContext& context) { parameters.move(context, 1, -1); });
    services.edit([&](ModificationContext& context) {
        parameters.eraseObject(context, parameterNamed(node, "x"));
    });
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
    // An unchanged entry could be a leftover. Changing the text shows that the parameter is still
    // being listened to after the move and the removal.
    setText(parameterNamed(node, "bitmapresourcepath"), kUrlC);
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlC)});

    // Removed, then inserted again.
    Parameter* watched = parameterNamed(node, "bitmapresourcepath");
    services.edit([&](ModificationContext& context) { parameters.eraseObject(context, watched); });
    EXPECT_TRUE(entriesOfA().isEmpty());
    // The parameter returns with the text it had when it was removed, which is C's URL from the
    // edit before, not the B it started with.
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlC)});
    services.edit([&](ModificationContext& context) {
        // The helper both creates the parameter and appends it without history. Taking it out
        // again the same way leaves the insert at the front as the only recorded change, which is
        // the one the behaviour must react to.
        Parameter* again = DataController::appendConstantParameter(parameters, "bitmapresourcepath", kUrlB);
        parameters.takeNoHistory(again);
        parameters.insert(context, 0, again);
    });
    // Two parameters carry the watched name: both are watched.
    QStringList both = {QString::fromStdString(kUrlB), QString::fromStdString(kUrlC)};
    both.sort(); // the dictionary's order
    EXPECT_EQ(entriesOfA(), both);
}

TEST_F(RetrievalFixture, ChangingTheFilterKindMovesTheWatch)
{
    CompNode* node =
        BehaviorTest::addFilterNode(*ga, 500, "bitmap", {{"bitmapresourcepath", kUrlB}, {"fontdata", kUrlC}});
    registerA();
    auto* filter = static_cast<CompFilter*>(node->compImplementation.child());
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});

    // The parameters stay untouched and only the kind changes, so the watch must leave
    // bitmapresourcepath and take up fontdata. Package 22 goes from A's dependencies along with
    // its last entry, and 33 takes its place.
    services.edit([&](ModificationContext& context) { filter->filter.setValue(context, "text"); });
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlC)});
    ASSERT_EQ(a->dependencies.size(), 1u);
    EXPECT_EQ(a->dependencies.itemAt(0)->uid.value(), 33u);

    // The watch stays one per parameter: removing the font forgets it.
    services.edit([&](ModificationContext& context) {
        filter->parameters.eraseObject(context, parameterNamed(node, "fontdata"));
    });
    EXPECT_TRUE(entriesOfA().isEmpty());
    EXPECT_TRUE(a->dependencies.empty());
}

TEST_F(RetrievalFixture, FilterWithoutResourceParameterWatchesOnceItsKindHasOne)
{
    CompNode* node = BehaviorTest::addFilterNode(*ga, 500, "uniform", {{"x", kUrlC}});
    registerA();
    auto* filter = static_cast<CompFilter*>(node->compImplementation.child());
    EXPECT_TRUE(entriesOfA().isEmpty());

    // Its parameter list is not watched, yet edits of it are harmless and
    // count once the kind names a resource parameter.
    services.edit([&](ModificationContext& context) {
        Parameter* added = DataController::appendConstantParameter(filter->parameters, "bitmapresourcepath", kUrlB);
        filter->parameters.takeNoHistory(added);
        filter->parameters.insert(context, 0, added);
    });
    EXPECT_TRUE(entriesOfA().isEmpty());
    // The change of kind has to read the list as it stands now, including the parameter inserted
    // while nothing was watched. The parameter x still holds C's URL and must not be recorded.
    services.edit([&](ModificationContext& context) { filter->filter.setValue(context, "bitmap"); });
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
    setText(parameterNamed(node, "bitmapresourcepath"), kUrlC);
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlC)});

    // Back to a kind without one: forgotten, and later edits record nothing.
    services.edit([&](ModificationContext& context) { filter->filter.setValue(context, "uniform"); });
    EXPECT_TRUE(entriesOfA().isEmpty());
    // The text really changes here, from C back to B. An entry appearing now would mean that a
    // listener from the bitmap kind had survived the change to uniform.
    setText(parameterNamed(node, "bitmapresourcepath"), kUrlB);
    EXPECT_TRUE(entriesOfA().isEmpty());
}

TEST_F(RetrievalFixture, UndoAndRedoOfAFilterKindChangeFollowTheWatch)
{
    CompNode* node = BehaviorTest::addFilterNode(*ga, 500, "uniform", {{"bitmapresourcepath", kUrlB}});
    registerA();
    auto* filter = static_cast<CompFilter*>(node->compImplementation.child());
    EXPECT_TRUE(entriesOfA().isEmpty());
    services.edit([&](ModificationContext& context) { filter->filter.setValue(context, "bitmap"); });
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
    ASSERT_TRUE(services.undoLast());
    EXPECT_TRUE(entriesOfA().isEmpty());
    // The kind is uniform again after the undo, so this new text must go unrecorded even though
    // the parameter was watched a moment ago.
    setText(parameterNamed(node, "bitmapresourcepath"), kUrlC);
    EXPECT_TRUE(entriesOfA().isEmpty());
    ASSERT_TRUE(services.undoLast());
    // The undo and redo swing only the text, from C to B and back to C. The kind stays uniform
    // throughout, so neither step may record anything.
    ASSERT_TRUE(services.redoLast());
    EXPECT_TRUE(entriesOfA().isEmpty());
    // Kind and parameter changed in one edit.
    services.edit([&](ModificationContext& context) {
        filter->filter.setValue(context, "bitmap");
        static_cast<ConstantValueString*>(parameterNamed(node, "bitmapresourcepath")->paramValue.child())
            ->setValue(context, kUrlB);
    });
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
    ASSERT_TRUE(services.undoLast());
    EXPECT_TRUE(entriesOfA().isEmpty());
    ASSERT_TRUE(services.redoLast());
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
}

TEST_F(RetrievalFixture, InputNodeWatchesItsBitmap)
{
    auto* node = new CompNode();
    node->uid.setValueNoHistory(700);
    auto* bridge = new CompInputBridge();
    // An input bridge has no filter kind to choose by, so its bitmap path is watched under this
    // fixed name. The node is assembled without history because A is not registered yet.
    DataController::appendConstantParameter(bridge->parameters, "bitmapresourcepath", kUrlB);
    node->compImplementation.setNoHistory(bridge);
    ga->compNodes.pushBackNoHistory(node);
    registerA();
    EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
}

TEST(RetrieveParameterDependency, NameWatchedTwiceWatchesNothing)
{
    RetrieveParameterDependency behaviour;
    behaviour.addWatchedParameter("bitmapresourcepath");
    Parameter parameter;
    parameter.name.setValueNoHistory("bitmapresourcepath");
    // A name that is listed once gives a listening, which the caller must hand back to
    // destroyListening. Listed twice, the name gives null and there is nothing to hand back. This
    // concerns duplicates among the watched names; two parameters that share a name listed once
    // are both watched, as the parameter list test shows.
    RetrieveParameterDependency::ParameterListening* once = behaviour.createListening(&parameter);
    EXPECT_NE(once, nullptr);
    behaviour.destroyListening(once);
    behaviour.addWatchedParameter("bitmapresourcepath");
    EXPECT_EQ(behaviour.createListening(&parameter), nullptr);
    behaviour.clearWatchedParameters();
    EXPECT_TRUE(behaviour.watchedNames().empty());
}

TEST_F(RetrievalFixture, InstancePathIsRecordedAndFollowed)
{
    // A is registered first here, unlike in the parameter tests, so the instance node is added to
    // a package that is already being followed.
    registerA();
    Graph* gb = dynamic_cast<Graph*>(services.packages->findPackageByUid(22)->content.itemAt(0));
    CompNode* node = BehaviorTest::addInstanceNode(services, *ga, *gb);
    auto* instance = static_cast<CompInstance*>(node->compImplementation.child());
    // Taken as a copy of its own, because the path is overwritten below and the node is deleted at
    // the end, while the URL is still needed for the comparisons.
    const QString url = QString::fromStdString(instance->path.value());
    EXPECT_EQ(entriesOfA(), QStringList{url});

    // To a graph of the same package: forgotten, nothing new.
    added.clear();
    // The new path has no dependency query and so names A's own graph. The old entry must go
    // without a new one being signalled.
    services.edit([&](ModificationContext& context) { instance->path.setValue(context, "pkg:///ga"); });
    EXPECT_TRUE(entriesOfA().isEmpty());
    EXPECT_TRUE(added.isEmpty());
    services.edit([&](ModificationContext& context) { instance->path.setValue(context, url.toStdString()); });
    EXPECT_EQ(entriesOfA(), QStringList{url});

    // Deleting the node forgets it once.
    removed.clear();
    // The list was cleared just before, since the path change above had already put this URL in
    // it. Exactly one removal must follow although the whole node goes, not only its path.
    services.edit([&](ModificationContext& context) { ga->compNodes.eraseObject(context, node); });
    EXPECT_EQ(removed, QStringList{url});
    EXPECT_TRUE(entriesOfA().isEmpty());
}

TEST_F(RetrievalFixture, FunctionCallsAreRecordedAndUnknownFunctionsWarned)
{
    // Function nodes: a call of a function of B, a plain function, one the
    // node library does not know, and calls without a usable datum.
    Function* function = BehaviorTest::addFunction(*a, "fn", 40, 256, 1,
                                                   {{1, 256, "instance"}, {2, 256, "add"}, {3, 256, "nosuch"},
                                                    {4, 256, "instance"}, {5, 256, "instance"}});
    auto* body = static_cast<FuncGraph*>(function->paramValue.child());
    // Only the call at index 0 gets a URL as text. Index 3 keeps no datum at all, and index 4 gets
    // one named url that holds an integer, so neither of them can yield an entry.
    body->paramNodes.itemAt(0)->funcDatas.pushBackNoHistory(
        DataController::makeFuncData(std::string("url"), std::string("pkg:///fn?dependency=22")));
    body->paramNodes.itemAt(4)->funcDatas.pushBackNoHistory(
        DataController::makeFuncData(std::string("url"), Ptv::Data::Vec<int, 1>(3)));
    registerA();
    EXPECT_EQ(entriesOfA(), QStringList{QStringLiteral("pkg:///fn?dependency=22")});
    // Once for the synchronisation's test, once for the retrieval's.
    EXPECT_EQ(services.logged(1, QStringLiteral("Behaviours")),
              (QStringList{QStringLiteral("Function base for function nosuch not found"),
                           QStringLiteral("Function base for function nosuch not found")}));
    // Whether the behaviour applies depends on the node's function and not on its data: the call
    // without a datum qualifies but has no URL, while the "add" node does not qualify at all.
    EXPECT_TRUE(RetrieveFunctionInstanceDependency::appliesTo(body->paramNodes.itemAt(3)));
    EXPECT_EQ(RetrieveFunctionInstanceDependency::callUrlOf(*body->paramNodes.itemAt(3)), nullptr);
    EXPECT_FALSE(RetrieveFunctionInstanceDependency::appliesTo(body->paramNodes.itemAt(1)));
}

// A nested edit that removes the watched parameter and fails puts it back
// before its messages go out: the watch and its dictionary entry stay,
// wherever the change list brings the parameter back (before an element
// that the running edit removes, or after it), and follow the parameter's
// text afterwards.
TEST_F(RetrievalFixture, WatchedParameterPutBackByAFailedNestedEditStaysRecorded)
{
    CompNode* node = BehaviorTest::addFilterNode(*ga, 500, "bitmap",
                                                 {{"x", kUrlC}, {"bitmapresourcepath", kUrlB}, {"y", kUrlC}});
    registerA();
    auto& parameters = static_cast<CompFilter*>(node->compImplementation.child())->parameters;
    // Runs a second modification inside the edit that calls it. Returning false refuses it, so its
    // removal is rolled back and execute reports failure, while the surrounding edit carries on
    // with the parameter back in the list.
    const auto failedRemoval = [&] {
        EXPECT_FALSE(Ptv::Data::CommandDataModification(
                         [&](ModificationContext& context) {
                             parameters.eraseObject(context, parameterNamed(node, "bitmapresourcepath"));
                             return false;
                         },
                         QStringLiteral("Refused"))
                         .execute());
    };
    struct Case
    {
        const char* what;
        std::function<void(ModificationContext&)> edit;
    };
    // Each case starts from x, bitmapresourcepath, y. They differ in what the surrounding edit
    // does around the failed removal, and so in the index at which the parameter ends: 1 when
    // nothing else happens or y goes, 0 when x goes or the parameter is moved.
    const std::vector<Case> cases = {
        {"alone", [&](ModificationContext&) { failedRemoval(); }},
        {"then an element before it removed",
         [&](ModificationContext& context) {
             failedRemoval();
             parameters.eraseObject(context, parameterNamed(node, "x"));
         }},
        {"after an element before it removed",
         [&](ModificationContext& context) {
             parameters.eraseObject(context, parameterNamed(node, "x"));
             failedRemoval();
         }},
        {"then an element after it removed",
         [&](ModificationContext& context) {
             failedRemoval();
             parameters.eraseObject(context, parameterNamed(node, "y"));
         }},
        {"then moved to the front",
         [&](ModificationContext& context) {
             failedRemoval();
             parameters.move(context, 1, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.edit(c.edit);
        EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
        // Proves that the watch itself survived, not just the entry. The change is undone at once,
        // so that the case's own edit is again the latest change still applied and can be undone
        // below.
        setText(parameterNamed(node, "bitmapresourcepath"), kUrlC);
        EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlC)});
        ASSERT_TRUE(services.undoLast());
        EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
        // The edit itself undone, redone and undone again.
        auto edit = services.executed[services.executed.size() - 2].dynamicCast<Ptv::Core::IUndoableCommand>();
        ASSERT_TRUE(edit);
        ASSERT_TRUE(edit->undo());
        EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
        ASSERT_TRUE(edit->redo());
        EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
        ASSERT_TRUE(edit->undo());
        EXPECT_EQ(entriesOfA(), QStringList{QString::fromStdString(kUrlB)});
        // The last undo must restore all three parameters, because the next case works on the same
        // list and counts on finding x, y and the watched parameter in place.
        ASSERT_EQ(parameters.size(), 3u);
    }
}

} // namespace RetrievalTest
