/*
 * Exercises the static tree walks of DataBaseAccessor on a small package built in memory:
 * searching by name and predicate, replacing texts, visiting in post-order and collecting
 * dependency addresses. The fixture owns the package and keeps raw pointers into it, so a test can
 * change a node and look at it again after a walk. Replacements run through inEdit, which opens a
 * modification, makes it current and leaves its scratch history in a shared member for a later
 * undo. Set-up and preparations use the NoHistory setters, which keeps them out of the edits under
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ScopedPushLogDelegate.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/package/PackageListener.h"
#include "mvxdatacontrol/params/DataBaseAccessor.h"

#include "PackagesListFixture.h"

using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;
using Ptv::Data::ModificationContext;
using Ptv::MVXDataControl::DataBaseAccessor;
using Ptv::MVXDataControl::PackageListener;

namespace {

/// A package with the graph "wood" (label "banana") and one dependency.
class DataBaseAccessorTest : public testing::Test
{
protected:
    // The new objects are never deleted here: once pushed they belong to the package's lists, and
    // the raw members only point at them.
    void SetUp() override
    {
        package = std::make_unique<Package>();
        package->identifier.setValueNoHistory("pkg");
        graph = new Graph();
        graph->identifier.setValueNoHistory("wood");
        graph->attributes.label.setValueNoHistory("banana");
        package->content.pushBackNoHistory(graph);
        dependency = new Dependency();
        dependency->filename.setValueNoHistory("pkg:///lib?dependency=5");
        package->dependencies.pushBackNoHistory(dependency);
    }

    /// Runs the function in one committed modification; answers the number
    /// of undo records it made.
    template <typename F>
    std::size_t inEdit(F&& function)
    {
        // Each call replaces the previous scratch history, so a test that wants to undo an edit
        // must replay it before calling inEdit again.
        history = std::make_shared<Ptv::Data::HistoryScratch>();
        ModificationContext context(history);
        // Declared after the context, so it ends first and the current modification never points
        // at a destroyed context.
        Ptv::Data::CurrentModificationScope current(&context);
        function(context);
        return history->size();
    }

    // The walk hands over base objects, so the cast picks out the text attributes; for anything
    // else it gives null and the answer is false.
    static bool isWood(BaseObject& object)
    {
        auto* text = dynamic_cast<Ptv::Data::Attribute<std::string>*>(&object);
        return text && text->value() == "wood";
    }

    std::unique_ptr<Package> package;
    Graph* graph = nullptr;
    Dependency* dependency = nullptr;
    // Declared after the package, so it is destroyed while the package still exists.
    std::shared_ptr<Ptv::Data::HistoryScratch> history;
};

TEST_F(DataBaseAccessorTest, FindByNameWithAllowedAndExcludedSubtrees)
{
    // The searched text is the graph's identifier. The package's own identifier has the same
    // element name but holds "pkg", so it cannot satisfy isWood by accident.
    const std::vector<QString> identifier{QStringLiteral("identifier")};
    struct Case
    {
        // Element names the walk may enter, from the start object down to the match; an empty list
        // sets no limit.
        std::vector<QString> allowed;
        std::vector<QString> excluded;
        bool found;
    };
    // Each element on the way must be allowed: without "graph" the walk stops at content and never
    // sees "wood". An excluded name cuts off its whole subtree, which matters for "graph" but not
    // for "dependencies", as the match lies elsewhere.
    const Case cases[] = {
        {{}, {}, true},
        {{"package", "content", "graph", "identifier"}, {}, true},
        {{"identifier"}, {}, false}, // the start object is filtered too
        {{"package", "content", "identifier"}, {}, false},
        {{}, {"graph"}, false},
        {{}, {"dependencies"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataBaseAccessor::findMetaData(isWood, identifier, *package, c.allowed, c.excluded, false), c.found)
            << c.allowed.size() << " " << c.excluded.size();
    EXPECT_FALSE(DataBaseAccessor::findMetaData(isWood, {}, *package, {}, {}, false)) << "no names";

    // Takes the route for a constant package, with a predicate that goes by element name and not
    // by text.
    const Package& constant = *package;
    const std::function<bool(const BaseObject&)> named = [](const BaseObject& object) {
        return object.xmlName().name == QLatin1String("label");
    };
    // With true as the last argument inactive packages are passed over. The match shows that a new
    // package counts as active, which gives the refusal further down its meaning.
    EXPECT_TRUE(DataBaseAccessor::findMetaData(named, {QStringLiteral("label")}, constant, {}, {}, true));

    // The two searches below differ only in the last argument: true heeds the cleared flag, false
    // ignores it.
    PackageListener::get(package.get())->setFlag(PackageListener::Active, false);
    EXPECT_FALSE(DataBaseAccessor::findMetaData(isWood, identifier, *package, {}, {}, true));
    EXPECT_TRUE(DataBaseAccessor::findMetaData(isWood, identifier, *package, {}, {}, false));
}

TEST_F(DataBaseAccessorTest, ReplaceWholeValuesOrParts)
{
    using Pairs = DataBaseAccessor::Replacements;
    // In whole mode a value must equal the text to find, and no value here is just "a".
    EXPECT_EQ(inEdit([&](ModificationContext& context) {
                  DataBaseAccessor::replaceMetaDataValue(context, Pairs{{"a", "b"}}, *package, false);
              }),
              0u);
    EXPECT_EQ(graph->attributes.label.value(), "banana");

    inEdit([&](ModificationContext& context) {
        DataBaseAccessor::replaceMetaDataValue(context, Pairs{{"a", "b"}}, *package, true);
    });
    // In partial mode every occurrence is replaced: the three a's of "banana" become b's, and
    // "wood" has none.
    EXPECT_EQ(graph->attributes.label.value(), "bbnbnb");
    EXPECT_EQ(graph->identifier.value(), "wood");

    // Each applying pair works on the text the pairs before it left.
    graph->identifier.setValueNoHistory("x");
    // Read inside the edit, because the context and its items are gone once inEdit returns.
    std::size_t changes = 0;
    inEdit([&](ModificationContext& context) {
        // The first pair turns "x" into "y", which the second then matches and turns into "z".
        DataBaseAccessor::replaceMetaDataValue(context, Pairs{{"x", "y"}, {"y", "z"}}, *graph, false);
        changes = context.items().size();
    });
    EXPECT_EQ(changes, 2u) << "one recorded change per applying pair";
    EXPECT_EQ(graph->identifier.value(), "z");
    {
        // The undo context gets a scratch history of its own, so replaying does not write into the
        // history being replayed. Both steps must be taken back to get from "z" to "x".
        ModificationContext undo(std::make_shared<Ptv::Data::HistoryScratch>(), ModificationContext::HistoryMode);
        Ptv::Data::CurrentModificationScope current(&undo);
        history->apply(undo);
    }
    EXPECT_EQ(graph->identifier.value(), "x");
}

TEST_F(DataBaseAccessorTest, EmptyTextsAndInactivePackagesAreLeftAlone)
{
    using Pairs = DataBaseAccessor::Replacements;
    // An empty text to find would splice the replacement between all
    // characters of every value.
    EXPECT_EQ(inEdit([&](ModificationContext& context) {
                  // Partial mode, whole mode and a list without pairs, all in one edit.
                  DataBaseAccessor::replaceMetaDataValue(context, Pairs{{"", "Q"}}, *package, true);
                  DataBaseAccessor::replaceMetaDataValue(context, Pairs{{"", "Q"}}, *package, false);
                  DataBaseAccessor::replaceMetaDataValue(context, Pairs{}, *package, true);
              }),
              0u);
    EXPECT_EQ(graph->attributes.label.value(), "banana");
    // In whole mode the empty description equals the empty text to find, so a plain comparison
    // would have written "Q" here.
    EXPECT_EQ(graph->attributes.description.value(), "") << "an empty value is never changed";

    PackageListener::get(package.get())->setFlag(PackageListener::Active, false);
    EXPECT_EQ(inEdit([&](ModificationContext& context) {
                  // The pair matches the label as a whole, so only the cleared flag can keep it
                  // from applying.
                  DataBaseAccessor::replaceMetaDataValue(context, Pairs{{"banana", "x"}}, *package, false);
              }),
              0u);
}

// A replacement holding a text a package cannot store (a control
// character XML cannot hold), beside a storable one, in whole or partial
// mode, is refused with the reason on the log: nothing changes and no undo
// record is made.
TEST_F(DataBaseAccessorTest, ReplacementsAPackageCannotStoreAreRefused)
{
    using Pairs = DataBaseAccessor::Replacements;
    const auto log = QSharedPointer<PackagesListFixture::LogRecorder>::create();
    const Ptv::Core::Log::ScopedPushLogDelegate scope(log);
    // One text hides the control character between ordinary letters, the other consists of nothing
    // else.
    const QString unstorable[] = {QStringLiteral("x\u0001y"), QStringLiteral("\u001f")};
    int warned = 0;
    for (const QString& text : unstorable) {
        for (const bool partial : {false, true}) {
            // The first pair is storable and matches the identifier in both modes. That "wood"
            // survives shows the pairs are judged together before one is applied.
            EXPECT_EQ(inEdit([&](ModificationContext& context) {
                          DataBaseAccessor::replaceMetaDataValue(
                              context, Pairs{{"wood", "oak"}, {partial ? "nan" : "banana", text}}, *package, partial);
                      }),
                      0u);
            EXPECT_EQ(graph->attributes.label.value(), "banana");
            EXPECT_EQ(graph->identifier.value(), "wood");
            // One more message for each refused call, so the total runs from 1 to 4 over two texts
            // and two modes.
            EXPECT_EQ(log->texts(1, QStringLiteral("StorableText")).size(), ++warned);
        }
    }
}

TEST_F(DataBaseAccessorTest, PostOrderWalkStopsAtTheFirstRefusal)
{
    // The first walk accepts everything and records the order, from which the second part learns
    // which child comes right after uid.
    std::vector<QString> seen;
    const DataBaseAccessor::ObjectBox root(dependency);
    EXPECT_TRUE(DataBaseAccessor::sRecForAllChildren(root, [&](const DataBaseAccessor::ObjectBox& box) {
        seen.push_back(box->xmlName().name);
        return true;
    }));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.back(), dependency->xmlName().name) << "the object after its children";
    // If uid were absent, the index would equal the size and the next assertion would stop the
    // test before the access.
    const qsizetype uidAt = std::find(seen.begin(), seen.end(), QStringLiteral("uid")) - seen.begin();
    // The last entry is the dependency itself, so the follower must lie before it to be a sibling
    // of uid.
    ASSERT_LT(uidAt + 1, qsizetype(seen.size()) - 1) << "a child follows uid";
    const QString afterUid = seen[std::size_t(uidAt + 1)];

    std::vector<QString> visited;
    EXPECT_FALSE(DataBaseAccessor::sRecForAllChildren(root, [&](const DataBaseAccessor::ObjectBox& box) {
        visited.push_back(box->xmlName().name);
        return box->xmlName().name != QLatin1String("uid");
    }));
    EXPECT_EQ(visited.back(), QStringLiteral("uid"));
    EXPECT_EQ(std::count(visited.begin(), visited.end(), afterUid), 0) << "later siblings are not visited";
    // A refusal also ends the walk for the parent, which would have come last.
    EXPECT_EQ(std::count(visited.begin(), visited.end(), dependency->xmlName().name), 0);
}

/// A callable that counts how often it is copied.
struct CopyCounter
{
    // A pointer, so that all copies add to the one counter in the test.
    int* copies;
    CopyCounter(int* counter)
        : copies(counter)
    {
    }
    // Declaring the copy constructor suppresses the implicit move constructor, so moves are
    // counted as well.
    CopyCounter(const CopyCounter& other)
        : copies(other.copies)
    {
        ++*copies;
    }
    bool operator()(const DataBaseAccessor::ObjectBox&) const { return true; }
};

TEST_F(DataBaseAccessorTest, TheWalkFunctionIsNotCopiedPerObject)
{
    int copies = 0;
    const DataBaseAccessor::BoxFunction function{CopyCounter(&copies)};
    // Wrapping the callable may already copy it, so the count is taken after that; a walk passing
    // the function by value would raise it further.
    const int before = copies;
    EXPECT_TRUE(DataBaseAccessor::sRecForAllChildren(DataBaseAccessor::ObjectBox(package.get()), function));
    EXPECT_EQ(copies, before);
}

TEST_F(DataBaseAccessorTest, CollectsTheAttributesThatNameADependency)
{
    auto* notNumbered = new Dependency();
    // The number 0 names no dependency, so this address must not be collected.
    notNumbered->filename.setValueNoHistory("pkg:///lib?dependency=0");
    package->dependencies.pushBackNoHistory(notNumbered);
    // A text outside the dependencies list, to show that the walk looks at other attributes too.
    graph->attributes.description.setValueNoHistory("pkg:///x/y?dependency=12");

    QList<DataBaseAccessor::TextAttributeBox> found;
    EXPECT_TRUE(DataBaseAccessor::collectDependencyUrlAttributes(DataBaseAccessor::ObjectBox(package.get()), found));
    ASSERT_EQ(found.size(), 2);
    // Both once, whatever the order of the package's members.
    QStringList values;
    for (const auto& box : found)
        values.append(QString::fromStdString(box->value()));
    values.sort();
    EXPECT_EQ(values, (QStringList{"pkg:///lib?dependency=5", "pkg:///x/y?dependency=12"}));

    QList<DataBaseAccessor::TextAttributeBox> none;
    Graph plain;
    // The answer is true with nothing found as well, so a caller has to look at the list.
    EXPECT_TRUE(DataBaseAccessor::collectDependencyUrlAttributes(DataBaseAccessor::ObjectBox(&plain), none));
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
