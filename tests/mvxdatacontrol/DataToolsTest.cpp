/*
 * Exercises the DataTools helpers through their return values and their effects on disk: unique
 * and valid identifiers, package uids, the resources folder with its copies, compression, and
 * cloning through XML. The identifier tests build content lists with addItem, ask for names, and
 * compare the answers with fixed strings or with a plain walk of the same list. Asking for a name
 * adds nothing, so repeated requests differ only when the list was edited in between. The resource
 * tests work on files in a QTemporaryDir, and two of them end a forked process to see what its
 * cleanup removes. The uid test replaces a clock shared by the whole process and has to put it
 * back before it ends.
 */
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/UidGenerator.h"
#include "core/TempFiles.h"
#include "mvxdatacontrol/data/DataTools.h"

#include "PackagesListFixture.h"
#include "support/TestSupport.h"
#include "UrlToolsFixture.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using DataTools::ObjectBox;
using PackagesListFixture::Services;
using UrlToolsFixture::addItem;

namespace {

// Opening with WriteOnly empties a file that already exists, so the bytes given become its whole
// content. The order of the two conditions matters: nothing is written unless the open succeeded,
// and a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives a marker instead of an empty array, so that a missing file
// fails a comparison with a readable message and cannot pass for an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// GoogleTest builds a new fixture for each test, so every test starts with its own Services and
// its own package, and names added by one test are not seen by another.
class DataToolsIdentifierTest : public testing::Test
{
protected:
    void SetUp() override { package = s.addPackage("pkg", s.folder.filePath("pkg.mvx")); }
    // Asks for a name among the direct items of the fixture's package. With the default null
    // pointer no item is left out of account; otherwise the names held by the object given count
    // as free for it.
    QString unique(const QString& request, BaseObject* ignore = nullptr)
    {
        return DataTools::getUniqueIdentifier(ObjectBox(package), request, ObjectBox(ignore));
    }

    Services s;
    // Set in SetUp before the test body runs. The fixture only borrows it from the services and
    // does not delete it.
    Package* package = nullptr;
};

TEST_F(DataToolsIdentifierTest, UniqueIdentifiers)
{
    // The pointer is kept for the last check, which needs an object that already holds the name
    // requested.
    Graph* graph = addItem<Graph>(package->content, "Graph");
    addItem<Graph>(package->content, "Graph_1");
    addItem<Graph>(package->content, "Result_3");
    addItem<Graph>(package->content, "Graph_x");
    addItem<Graph>(package->content, "Graph_");
    addItem<Graph>(package->content, "my_graph");
    addItem<Graph>(package->content, "item_-2");
    addItem<Graph>(package->content, "cut%1");
    addItem<Graph>(package->content, "a%2_3");
    addItem<Graph>(package->content, "\xC3\xA9t\xC3\xA9");
    addItem<Graph>(package->content, "a_rather_long_graph_identifier");

    struct Case
    {
        QString request;
        QString expected;
    };
    // A free name comes back as it is. A taken one is split at its last underscore if a number
    // follows, and counting goes on from there: "Result_3" gives base "Result" and 3, 3 is taken,
    // so 4. "Graph_x" and "Graph_" end in no number, so the whole text is the base and counting
    // starts at 1. "item_-2" counts from -2 to -1. Characters that are not allowed turn into
    // underscores before the lookup, so "my graph" meets the held "my_graph" and becomes
    // "my_graph_1".
    const Case cases[] = {
        {"Graph", "Graph_2"},       {"Free", "Free"},       {"Result_3", "Result_4"},  {"Graph_x", "Graph_x_1"},
        {"Graph_", "Graph__1"},     {"my graph", "my_graph_1"}, {"item_-2", "item_-1"}, {"a/b", "a_b"},
        {"", ""},
        // A "%" in the base is text, never a place for the number.
        {"cut%1", "cut%1_1"},       {"a%2_3", "a%2_4"},
        {QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\xC3\xA9t\xC3\xA9_1")},
        {"a_rather_long_graph_identifier", "a_rather_long_graph_identifier_1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unique(c.request), c.expected) << c.request.toStdString();
    EXPECT_EQ(unique("Graph", graph), QStringLiteral("Graph")) << "the named object keeps its own name";
}

TEST_F(DataToolsIdentifierTest, NamedObjectMayKeepANumberOfTheRun)
{
    addItem<Graph>(package->content, "Graph");
    // "Graph" stands at position 0, so "Graph_i" stands at position i; the lookup of item 5 below
    // relies on that, and the assertion after it guards it.
    for (int i = 1; i <= 7; ++i)
        addItem<Graph>(package->content, "Graph_" + std::to_string(i));
    Graph* fifth = static_cast<Graph*>(package->content.itemAt(5));
    ASSERT_EQ(fifth->identifier.value(), "Graph_5");
    EXPECT_EQ(unique("Graph"), QStringLiteral("Graph_8"));
    // With the fifth item left out, 1 to 4 are taken and 5 is the first free number. The same
    // plain request before and after it must give 8 both times: leaving an object out for one
    // request may not change what later requests see.
    EXPECT_EQ(unique("Graph", fifth), QStringLiteral("Graph_5"));
    EXPECT_EQ(unique("Graph"), QStringLiteral("Graph_8"));
}

TEST_F(DataToolsIdentifierTest, FoldersAndOtherParents)
{
    Group* folder = addItem<Group>(package->content, "F");
    addItem<Graph>(folder->content, "Inner");
    // Names are unique within one list only. "Inner" is taken inside the folder, so it is numbered
    // there, while the package's own list does not hold it and returns it unchanged.
    EXPECT_EQ(DataTools::getUniqueIdentifier(ObjectBox(folder), "Inner"), QStringLiteral("Inner_1"));
    EXPECT_EQ(unique("Inner"), QStringLiteral("Inner"));
    Package loose;
    // Without a list to be unique in there is no answer. An empty content has no first item, and
    // the detached graph below stands in no list; both requests give an empty string.
    EXPECT_EQ(DataTools::getUniqueIdentifier(ObjectBox(loose.content.itemAt(0)), "x"), QString());
    Graph detached;
    EXPECT_EQ(DataTools::getUniqueIdentifier(ObjectBox(&detached), "x"), QString());

    // A package outside the packages list has no object URL with a
    // segment to build on; its items are numbered all the same.
    Package unlisted;
    addItem<Graph>(unlisted.content, "x");
    EXPECT_EQ(DataTools::getUniqueIdentifier(ObjectBox(&unlisted), "x"), QStringLiteral("x_1"));
    // The box may hold the content list itself as well as the package that owns it; both lead to
    // the same items.
    EXPECT_EQ(DataTools::getUniqueIdentifier(ObjectBox(&unlisted.content), "y"), QStringLiteral("y"));
}

TEST_F(DataToolsIdentifierTest, ValidIdentifiersAndChecks)
{
    Graph* graph = addItem<Graph>(package->content, "Graph");
    addItem<Graph>(package->content, "Other");
    EXPECT_EQ(DataTools::getValidIdentifier(ObjectBox(package), "my pkg"), QStringLiteral("my_pkg"));
    // For an element the names are checked against its siblings, and its own name does not count:
    // "Other" belongs to a sibling and is numbered, while "Graph" is the element's own and stays.
    EXPECT_EQ(DataTools::getValidIdentifier(ObjectBox(graph), "Other"), QStringLiteral("Other_1"));
    EXPECT_EQ(DataTools::getValidIdentifier(ObjectBox(graph), "Graph"), QStringLiteral("Graph"));
    // The results are 2 for an empty text, 0 for a name that can be used as it is, and 1 for one
    // that would have to change, either because a sibling holds it or because it has characters
    // that are not allowed.
    EXPECT_EQ(DataTools::checkIdentifier(ObjectBox(graph), ""), 2);
    EXPECT_EQ(DataTools::checkIdentifier(ObjectBox(graph), "Fine"), 0);
    EXPECT_EQ(DataTools::checkIdentifier(ObjectBox(graph), "Other"), 1);
    EXPECT_EQ(DataTools::checkIdentifier(ObjectBox(graph), "not fine"), 1);

    QString base;
    int number = 0;
    // The split is made at the last underscore, so the base may contain others: "a_b_12" gives
    // "a_b" and 12.
    EXPECT_TRUE(DataTools::splitNumberedIdentifier("a_b_12", base, &number));
    EXPECT_EQ(base, QStringLiteral("a_b"));
    EXPECT_EQ(number, 12);
    EXPECT_FALSE(DataTools::splitNumberedIdentifier("plain", base, &number));
    // The text after the last underscore must be a number, so "b" makes the split fail. The
    // pointer for the number may be null here.
    EXPECT_FALSE(DataTools::splitNumberedIdentifier("a_b", base, nullptr));
}

TEST_F(DataToolsIdentifierTest, RenameAndRemovalFreeNamesAgain)
{
    Graph* first = addItem<Graph>(package->content, "Graph");
    Graph* second = addItem<Graph>(package->content, "Graph_1");
    EXPECT_EQ(unique("Graph"), QStringLiteral("Graph_2"));
    // The renaming goes through the modifier and not through a setter without history, as edits
    // made in the application do. It frees "Graph_1" and takes "Renamed", and both changes must
    // show in the next requests.
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            second->identifier.setValue(context, std::string("Renamed"));
            return true;
        },
        QString());
    EXPECT_EQ(unique("Graph"), QStringLiteral("Graph_1"));
    EXPECT_EQ(unique("Renamed"), QStringLiteral("Renamed_1"));
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) { return package->content.eraseObject(context, first); },
        QString());
    EXPECT_EQ(unique("Graph"), QStringLiteral("Graph"));
    // Only the removal is taken back, not the renaming before it. "Graph" is held again while
    // "Graph_1" stays free, so the request moves from "Graph" to "Graph_1".
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(unique("Graph"), QStringLiteral("Graph_1"));
}

/// The first free name for the request by a plain walk of the list.
QString dataToolsUniqueByWalk(const Content& list, const QString& request)
{
    // Serves as the reference answer, built anew from the list at each call so that it cannot be
    // out of date. It does not replace characters that are not allowed and knows no object to
    // leave out, so it can be compared only for requests that are valid already and name no such
    // object. The set merges names held several times, which does not matter for asking whether a
    // name is taken.
    std::set<std::string> held;
    for (const ContentObjectBase* item : list.items())
        held.insert(item->identifier.value());
    if (!held.count(request.toStdString()))
        return request;
    QString base = request;
    int first = 1;
    // The base is passed by reference, so it is set back to the whole request when the split
    // fails. The number then starts at 1.
    if (!DataTools::splitNumberedIdentifier(request, base, &first))
        base = request;
    // Counted in 64 bits, so that a run which passes 2147483647 goes on to 2147483648 without
    // overflow.
    qint64 number = first;
    // Names are compared as text, so "Graph_01" does not hold the number 1. The loop ends because
    // the set is finite.
    while (held.count((base + QLatin1Char('_') + QString::number(number)).toStdString()))
        ++number;
    return base + QLatin1Char('_') + QString::number(number);
}

TEST_F(DataToolsIdentifierTest, AnIdentifierHeldSeveralTimesStaysTakenUntilAllGo)
{
    // Three items carry "Twin"; they leave one by one, in another order than
    // they came, and the names asked for after each step are those a walk
    // of the list gives.
    std::vector<Graph*> twins;
    // The list becomes Before_0, Twin, Before_1, Twin, Before_2, Twin: the equal names do not
    // stand side by side.
    for (int i = 0; i < 3; ++i) {
        addItem<Graph>(package->content, "Before_" + std::to_string(i));
        twins.push_back(addItem<Graph>(package->content, "Twin"));
    }
    // "Twin_1" is asked for because it is the answer to "Twin" while that is taken, and "Single"
    // because it is the name the renaming below takes and the undo gives back.
    auto expectAsTheWalk = [&](const char* step) {
        for (const QString& request : {QStringLiteral("Twin"), QStringLiteral("Twin_1"), QStringLiteral("Single")})
            EXPECT_EQ(unique(request), dataToolsUniqueByWalk(package->content, request))
                << request.toStdString() << " " << step;
    };
    expectAsTheWalk("at first");
    // Leaving out one holder does not free the name while two others carry it, so the answer is
    // the first free number, 1.
    EXPECT_EQ(unique("Twin", twins[0]), QStringLiteral("Twin_1")) << "the others still hold it";
    auto erase = [&](Graph* twin) {
        s.modifier->executeModification(
            [&](Ptv::Data::ModificationContext& context) { return package->content.eraseObject(context, twin); },
            QString());
    };
    erase(twins[1]);
    expectAsTheWalk("without the second");
    // The second twin is gone and the first changes its name, so the third is the only one left
    // with "Twin". That is why leaving out the third makes the name free just after this.
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            twins[0]->identifier.setValue(context, std::string("Single"));
            return true;
        },
        QString());
    expectAsTheWalk("with the first renamed");
    EXPECT_EQ(unique("Twin", twins[2]), QStringLiteral("Twin")) << "the last one keeps its name";
    ASSERT_TRUE(s.undoLast());
    expectAsTheWalk("with the renaming undone");
    // The undo above gave the first twin its old name back, so two holders remain before this
    // removal and one after it. The name is free only once the third has gone too.
    erase(twins[0]);
    expectAsTheWalk("without the first");
    erase(twins[2]);
    expectAsTheWalk("without any");
    // Brings back the third twin alone, since its removal was the last step. One holder is enough
    // to make the name taken again.
    ASSERT_TRUE(s.undoLast());
    expectAsTheWalk("with the last one back");
}

// The first request on a list makes its index, and finds the first free
// number from what it noted meanwhile; the next request reads the index
// made. Both answer as a walk of the list does.
TEST_F(DataToolsIdentifierTest, FirstRequestOnAListAnswersAsTheNextOnes)
{
    // One list of names with one request. The names are added in the order given, because the
    // position to leave out refers to that order.
    struct Case
    {
        const char* name;
        std::vector<std::string> identifiers;
        QString request;
        /// Position of the object being named, -1 for none.
        int ignore;
        QString expected;
    };
    // The expected values follow from counting up from the number in the request, or from 1
    // without one. With 1, 2 and 4 taken the gap at 3 is found. A request for "Graph_5" with 4, 5,
    // 6 and 8 taken gives 7 and never looks below 5. For "a_1" the base is "a", so "a_1_1" and
    // "a_2_1" belong to other bases and 2 is free. From 2147483646 three numbers in a row are
    // taken, which leads past the 32-bit limit to 2147483649.
    const Case cases[] = {
        {"a gap in the run", {"Graph", "Graph_1", "Graph_2", "Graph_4"}, "Graph", -1, "Graph_3"},
        {"other spellings of a number do not hold it",
         {"Graph", "Graph_01", "Graph_+1", "Graph_1.0", "Graph_1 ", "Graph_0x1"}, "Graph", -1, "Graph_1"},
        {"the object being named holds no number", {"Graph", "Graph_1", "Graph_2"}, "Graph", 1, "Graph_1"},
        {"a run from the requested number", {"Graph_5", "Graph_6", "Graph_8", "Graph_4"}, "Graph_5", -1, "Graph_7"},
        {"a number held twice", {"Graph", "Graph_1", "Graph_1", "Graph_2"}, "Graph", -1, "Graph_3"},
        {"negative numbers", {"item_-2", "item_-1", "item_0", "item_1", "item_3"}, "item_-2", -1, "item_2"},
        {"every number the list can hold", {"Graph_1", "Graph_2", "Graph_3", "Graph_4", "Graph_5"}, "Graph_1", -1,
         "Graph_6"},
        {"numbers far beyond the list", {"Graph", "Graph_2147483647", "Graph_1000"}, "Graph", -1, "Graph_1"},
        {"a run past the largest 32-bit number", {"Graph_2147483646", "Graph_2147483647", "Graph_2147483648"},
         "Graph_2147483646", -1, "Graph_2147483649"},
        {"the largest 32-bit number taken", {"Graph_2147483647"}, "Graph_2147483647", -1, "Graph_2147483648"},
        {"a numbered base", {"a_1", "a_1_1", "a_2_1"}, "a_1", -1, "a_2"},
        {"a base that is another's prefix", {"Graph", "Graphs_1", "Graph_1x", "Graph_1"}, "Graph", -1, "Graph_2"},
        {"a text that is not ASCII", {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9_1"}, QString::fromUtf8("\xC3\xA9t\xC3\xA9"), -1,
         QString::fromUtf8("\xC3\xA9t\xC3\xA9_2")},
    };
    // The index is made from the list's array of its items when the list
    // keeps one (lists grown by appends), else by following its links.
    enum class Layout
    {
        Short,
        LongByAppends,
        LongShrunkAtTheEnd,
        LongInsertedAtTheFront,
    };
    const struct
    {
        Layout layout;
        const char* name;
    } layouts[] = {
        {Layout::Short, "the case's items alone"},
        {Layout::LongByAppends, "after twenty other items, all appended"},
        {Layout::LongShrunkAtTheEnd, "appended, then as many removed from the end"},
        {Layout::LongInsertedAtTheFront, "twenty other items inserted at the front"},
    };
    // Numbers the packages over both loops, not per layout. Thirteen cases in four layouts need 52
    // different names, "first0" to "first51"; starting again for each layout would reuse names and
    // files.
    int made = 0;
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A package of its own: its index is made by the first request.
            const std::string name = "first" + std::to_string(made++);
            Package* own = s.addPackage(name, s.folder.filePath(QString::fromStdString(name) + ".mvx"));
            ASSERT_NE(own, nullptr);
            // Twenty more items make the list long. Those that stay in it are called "Other_", a
            // base that no case uses, so the expected answers are the same in all layouts.
            const int others = layout.layout == Layout::Short ? 0 : 20;
            if (layout.layout == Layout::LongByAppends) {
                for (int i = 0; i < others; ++i)
                    addItem<Graph>(own->content, "Other_" + std::to_string(i));
            }
            // Keeps the case's own items by pointer, since their positions in the list depend on
            // how many other items stand before them.
            std::vector<BaseObject*> added;
            for (const std::string& identifier : c.identifiers)
                added.push_back(addItem<Graph>(own->content, identifier));
            // The items added and removed here carry "Graph_0" to "Graph_19" on purpose. If a
            // removed one were still counted, the case with the gap would answer "Graph_20"
            // instead of "Graph_3". They are appended last, so erasing twenty times from the end
            // takes exactly these and leaves the case's items.
            if (layout.layout == Layout::LongShrunkAtTheEnd) {
                for (int i = 0; i < others; ++i)
                    addItem<Graph>(own->content, "Graph_" + std::to_string(i));
                for (int i = 0; i < others; ++i)
                    own->content.eraseNoHistory(std::prev(own->content.end()));
            } else if (layout.layout == Layout::LongInsertedAtTheFront) {
                // Each item goes to position 0 and pushes the case's items back, so the list grows
                // at the front and not by appends.
                for (int i = 0; i < others; ++i) {
                    auto* other = new Graph();
                    other->identifier.setValueNoHistory("Other_" + std::to_string(i));
                    own->content.insertNoHistory(0, other);
                }
            }
            BaseObject* ignore = c.ignore >= 0 ? added[std::size_t(c.ignore)] : nullptr;
            // The same request is made twice through this one lambda, so the two answers can
            // differ only by the state the first request left behind.
            auto ask = [&] { return DataTools::getUniqueIdentifier(ObjectBox(own), c.request, ObjectBox(ignore)); };
            EXPECT_EQ(ask(), c.expected) << "first request";
            EXPECT_EQ(ask(), c.expected) << "next request";
            // The walk cannot leave an object out, so cases with one are checked against the fixed
            // answer alone.
            if (!ignore) {
                EXPECT_EQ(c.expected, dataToolsUniqueByWalk(own->content, c.request));
            }
        }
    }
}

TEST_F(DataToolsIdentifierTest, AgreesWithTheListThroughManyEdits)
{
    // "N" and "N_1" to "N_299" form one long run without gaps. The forty "M_" names hold only the
    // even numbers from 0 to 78, so each odd number between them is free.
    addItem<Graph>(package->content, "N");
    for (int i = 1; i < 300; ++i)
        addItem<Graph>(package->content, "N_" + std::to_string(i));
    for (int i = 0; i < 40; ++i)
        addItem<Graph>(package->content, "M_" + std::to_string(2 * i));
    // Covers a plain name that is held, numbers early and in the middle of the long run, a plain
    // name nobody holds at first, a number in a gap, and a base that does not occur.
    const QString requests[] = {"N", "N_7", "N_150", "M", "M_3", "Other"};
    auto check = [&](int step) {
        for (const QString& request : requests)
            EXPECT_EQ(unique(request), dataToolsUniqueByWalk(package->content, request))
                << "request " << request.toStdString() << " after step " << step;
        // The full sweep runs at steps 9, 19 and so on up to 119, twelve times in all. For the
        // first call with step -1 the remainder is -1, so only the short requests are made then.
        if (step % 10 != 9)
            return;
        // Now and then every name that may be held, so that each entry of
        // the index is looked up after the others changed around it.
        for (int i = 0; i < 400; ++i) {
            // Numbers 0 to 399 for both bases are exactly the names the renaming below can draw,
            // so a name it gave cannot escape the sweep.
            for (const char* base : {"N_", "M_"}) {
                const QString request = base + QString::number(i);
                // A failed assertion leaves only this lambda. It cuts the sweep short after the
                // first mismatch, and the edits go on.
                ASSERT_EQ(unique(request), dataToolsUniqueByWalk(package->content, request))
                    << "request " << request.toStdString() << " after step " << step;
            }
        }
    };
    check(-1);
    // Renames, removals and undos spread over the list, the names asked for
    // after each one.
    std::uint32_t seed = 12345;
    // A linear congruential generator in wrapping 32-bit arithmetic. The fixed seed makes the
    // edits repeat from run to run. The low eight bits are dropped because they vary least in such
    // a generator. The range must not be 0, as it is used for a remainder.
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int step = 0; step < 120; ++step) {
        // The size is read anew because removals and undos change it. The list starts with 340
        // items and 120 steps remove at most one each, so it cannot become empty and the range
        // stays above 0.
        const std::size_t size = package->content.size();
        auto* item = static_cast<Graph*>(package->content.itemAt(next(std::uint32_t(size))));
        switch (next(3)) {
        case 0: {
            // The name drawn may already be held by another item, or be the item's own. Names held
            // several times arise in this way and must stay taken until the last holder gives them
            // up.
            const std::string name = (next(2) ? "N_" : "M_") + std::to_string(next(400));
            s.modifier->executeModification(
                [&](Ptv::Data::ModificationContext& context) {
                    item->identifier.setValue(context, name);
                    return true;
                },
                QString());
            break;
        }
        case 1:
            s.modifier->executeModification(
                [&](Ptv::Data::ModificationContext& context) {
                    return package->content.eraseObject(context, item);
                },
                QString());
            break;
        default:
            // The result is not asserted, because an undo may be drawn before there is an edit to
            // take back. The check after it holds in either case.
            s.undoLast();
            break;
        }
        check(step);
    }
}

TEST(DataToolsOutputIdentifier, NumbersWithinTheList)
{
    // Outputs are named within a list of their own type, which is boxed directly and belongs to no
    // package here.
    GraphOutputsList outputs;
    for (const char* name : {"output", "output_3", "a_b"}) {
        auto* output = new GraphOutput();
        output->identifier.setValueNoHistory(name);
        outputs.pushBackNoHistory(output);
    }
    const ObjectBox list(&outputs);
    // A taken name is numbered as for package items: "output_1" is free although "output_3" is
    // held.
    EXPECT_EQ(getUniqueOutputIdentifier("output", "fallback", list), QStringLiteral("output_1"));
    EXPECT_EQ(getUniqueOutputIdentifier("output_3", "fallback", list), QStringLiteral("output_4"));
    EXPECT_EQ(getUniqueOutputIdentifier("a_b", "fallback", list), QStringLiteral("a_b_1"));
    // The fallback is used when the request is empty, and is itself made valid. If both are empty
    // the result stays empty.
    EXPECT_EQ(getUniqueOutputIdentifier("", "my fallback", list), QStringLiteral("my_fallback"));
    EXPECT_EQ(getUniqueOutputIdentifier("", "", list), QString());
}

TEST(DataToolsOutputIdentifier, NumbersGoOnPastTheLargest32BitNumbers)
{
    GraphOutputsList outputs;
    // 4294967295 and 2147483647 are the largest unsigned and signed 32-bit values. Counting on
    // from them in 32 bits would wrap to 0 or to a negative number.
    for (const char* name : {"u_4294967295", "s_2147483647", "s_2147483648", "other"}) {
        auto* output = new GraphOutput();
        output->identifier.setValueNoHistory(name);
        outputs.pushBackNoHistory(output);
    }
    // The list's own numbering and that of the siblings of an element.
    EXPECT_EQ(getUniqueOutputIdentifier("u_4294967295", "fallback", ObjectBox(&outputs)),
              QStringLiteral("u_4294967296"));
    // The element named is "other", so both "s_" names belong to siblings. 2147483647 and
    // 2147483648 are taken, which gives 2147483649.
    EXPECT_EQ(DataTools::getValidIdentifier(ObjectBox(outputs.itemAt(3)), "s_2147483647"),
              QStringLiteral("s_2147483649"));
}

TEST(DataToolsOutputIdentifier, PercentSignsStayInTheBase)
{
    GraphOutputsList outputs;
    for (const char* name : {"v%1", "w"}) {
        auto* output = new GraphOutput();
        output->identifier.setValueNoHistory(name);
        outputs.pushBackNoHistory(output);
    }
    // The box holds "w", so "v%1" belongs to a sibling and gets a number. "v%1_1" is then still
    // free, since the first request only proposed it, and comes back unchanged.
    const ObjectBox second(outputs.itemAt(1));
    EXPECT_EQ(DataTools::getValidIdentifier(second, "v%1"), QStringLiteral("v%1_1"));
    EXPECT_EQ(DataTools::getValidIdentifier(second, "v%1_1"), QStringLiteral("v%1_1"));
}

TEST(DataToolsPackageUid, NeverZeroNorHeld)
{
    Services s;
    Package* package = s.addPackage("pkg", s.folder.filePath("pkg.mvx"));
    Group* folder = addItem<Group>(package->content, "F", 0);
    // The held uid lies in a folder inside the package and not in the package's top list.
    const std::uint32_t taken = 0x1000;
    addItem<Graph>(folder->content, "deep", taken);
    // The first candidate is the held uid, then 0.
    int calls = 0;
    // The clock is shared state outside this test. The lambda refers to the local call count, so
    // it must not stay set after the test returns.
    Ptv::MVXData::UidGenerator::setClock([&calls] {
        ++calls;
        const std::int64_t counter = Ptv::MVXData::UidGenerator::counter();
        // The counter is subtracted so that clock and counter add up to the value wanted, however
        // many uids were made before. With a counter of 5, the first call returns 0xFFB, which
        // adds up to 0x1000, and the later calls return -5, which adds up to 0.
        return calls == 1 ? std::int64_t(taken) - counter : -counter;
    });
    const std::uint32_t uid = DataTools::generatePackageUid(&folder->content);
    // An empty function takes the lambda out again while the variable it refers to still exists.
    Ptv::MVXData::UidGenerator::setClock({});
    EXPECT_NE(uid, 0u);
    EXPECT_NE(uid, taken);
}

TEST(DataToolsResources, FolderBesideThePackage)
{
    QTemporaryDir folder;
    const QString wood = folder.filePath("wood.mvx");
    // The ending ".mvx" is replaced by ".resources"; with another ending the whole file name is
    // kept and ".resources" is added, as for "wood.xml". Asking for the folder also creates it,
    // and an empty package path still gives a folder that exists.
    EXPECT_EQ(DataTools::getResourcesFolder(wood).absolutePath(), folder.filePath("wood.resources"));
    EXPECT_TRUE(QFileInfo(folder.filePath("wood.resources")).isDir());
    EXPECT_EQ(DataTools::getResourcesFolder(folder.filePath("wood.xml")).absolutePath(),
              folder.filePath("wood.xml.resources"));
    EXPECT_TRUE(DataTools::getResourcesFolder(QString()).exists());

    // A plain file standing under the folder's name is the user's.
    ASSERT_TRUE(writeFile(folder.filePath("stone.resources"), "mine"));
    // The folder cannot be created where a plain file stands. The call is made only for its effect
    // on that file, which must keep its content.
    DataTools::getResourcesFolder(folder.filePath("stone.mvx"));
    EXPECT_EQ(readFile(folder.filePath("stone.resources")), QByteArray("mine"));
    ASSERT_TRUE(writeFile(folder.filePath("leaf.png"), "leaf"));
    const auto log = QSharedPointer<PackagesListFixture::LogRecorder>::create();
    {
        // The recorder receives messages only inside this block, so just those of the failing copy
        // are counted.
        Ptv::Core::Log::ScopedPushLogDelegate scope(log);
        EXPECT_EQ(DataTools::copyToResourcesFolder(folder.filePath("stone.mvx"), folder.filePath("leaf.png"), false),
                  QString());
    }
    // The failed copy is reported, with the paths.
    const QStringList errors = log->texts(2, "DataTools");
    // Must hold before the first message is read, because taking the front of an empty list is
    // undefined.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith("Unable to copy \"" + QFileInfo(folder.filePath("leaf.png")).absoluteFilePath()))
        << errors.front().toStdString();
}

TEST(DataToolsResources, FailedReplacementKeepsTheOldCopyAndIsReported)
{
    // The name for the copy is blocked by a folder that is not empty, so even a request to replace
    // must fail, return an empty path and leave the folder's file alone. The last check lists
    // hidden files too, so that a leftover under a name with a leading dot would show.
    QTemporaryDir folder;
    const QString package = folder.filePath("wood.mvx");
    ASSERT_TRUE(writeFile(folder.filePath("leaf.png"), "leaf"));
    // A folder (with a file of the user's) stands where the copy goes: it
    // cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(folder.filePath("wood.resources/leaf.png")));
    ASSERT_TRUE(writeFile(folder.filePath("wood.resources/leaf.png/mine.txt"), "mine"));
    const auto log = QSharedPointer<PackagesListFixture::LogRecorder>::create();
    {
        Ptv::Core::Log::ScopedPushLogDelegate scope(log);
        EXPECT_EQ(DataTools::copyToResourcesFolder(package, folder.filePath("leaf.png"), true), QString());
    }
    EXPECT_EQ(readFile(folder.filePath("wood.resources/leaf.png/mine.txt")), QByteArray("mine"));
    EXPECT_EQ(log->texts(2, "DataTools").size(), 1);
    // No partial copy is left behind.
    EXPECT_EQ(QDir(folder.filePath("wood.resources")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(DataToolsResources, CopiesNumberedOrReplaced)
{
    QTemporaryDir folder;
    const QString package = folder.filePath("wood.mvx");
    const QString source = folder.filePath("leaf.png");
    ASSERT_TRUE(writeFile(source, "first"));
    // Constructing a QDir does not create anything on disk. The folder comes into being with the
    // first copy.
    const QDir resources(folder.filePath("wood.resources"));

    // Without replacing, a taken file name gets a number in front, counted from 1: leaf.png,
    // 1-leaf.png, 2-leaf.png.
    EXPECT_EQ(DataTools::copyToResourcesFolder(package, source, false), resources.absoluteFilePath("leaf.png"));
    EXPECT_EQ(DataTools::copyToResourcesFolder(package, source, false), resources.absoluteFilePath("1-leaf.png"));
    EXPECT_EQ(DataTools::copyToResourcesFolder(package, source, false), resources.absoluteFilePath("2-leaf.png"));

    ASSERT_TRUE(writeFile(source, "second"));
    // With replacing, the plain name is used again and no third number is made. The source was
    // rewritten before, so the content read next shows that the old copy was really exchanged.
    EXPECT_EQ(DataTools::copyToResourcesFolder(package, source, true), resources.absoluteFilePath("leaf.png"));
    EXPECT_EQ(readFile(resources.absoluteFilePath("leaf.png")), QByteArray("second"));
}

TEST(DataToolsResources, CopyOntoItselfKeepsTheFile)
{
    QTemporaryDir folder;
    const QString package = folder.filePath("wood.mvx");
    const QString inside = folder.filePath("wood.resources/leaf.png");
    ASSERT_TRUE(QDir(folder.path()).mkdir("wood.resources"));
    ASSERT_TRUE(writeFile(inside, "precious"));

    // Source and target are the same file here. Removing the target before copying would destroy
    // the only copy, so the call has to notice this and return the path without touching the
    // content.
    EXPECT_EQ(DataTools::copyToResourcesFolder(package, inside, true), QFileInfo(inside).absoluteFilePath());
    EXPECT_EQ(readFile(inside), QByteArray("precious"));
    // The same file under another spelling: comparing the paths as text would take it for a
    // different file. The result is the path without the detour.
    EXPECT_EQ(DataTools::copyToResourcesFolder(package, folder.filePath("wood.resources/../wood.resources/leaf.png"),
                                               true),
              QFileInfo(inside).absoluteFilePath());
    EXPECT_EQ(readFile(inside), QByteArray("precious"));
}

TEST(DataToolsResources, MissingSourceCopiesNothing)
{
    QTemporaryDir folder;
    // The copy returns an empty path and leaves no empty file under the target's name. The folder
    // check passes whether or not the folder was created, since a QDir without entries counts as
    // empty.
    EXPECT_EQ(DataTools::copyToResourcesFolder(folder.filePath("wood.mvx"), folder.filePath("none.png"), false),
              QString());
    EXPECT_TRUE(QDir(folder.filePath("wood.resources")).isEmpty());
}

TEST(DataToolsResources, UnsavedPackagesCopyIntoATemporaryFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeFile(folder.filePath("leaf.png"), "leaf"));
    // An empty package path stands for a package without a file. There is no place beside it, so
    // the copy lands in a temporary folder and not next to the source.
    const QString copy = DataTools::copyToResourcesFolder(QString(), folder.filePath("leaf.png"), false);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_FALSE(copy.startsWith(folder.path()));
    EXPECT_EQ(readFile(copy), QByteArray("leaf"));
}

// The copies of packages without a file are removed when the process ends
// from the temporary folder they were copied into: a link put at its name
// meanwhile keeps the files of the folder it leads to.
TEST(DataToolsResources, TemporaryCopiesGoFromTheirOwnFolderOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeFile(folder.filePath("leaf.png"), "leaf"));
    ASSERT_TRUE(writeFile(folder.filePath("bark.png"), "bark"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("elsewhere"));
    ASSERT_TRUE(writeFile(folder.filePath("elsewhere/bark.png"), "the user's"));
    // This copy makes the temporary folder exist before the fork and tells its path, which the
    // child process then works on.
    const QString first = DataTools::copyToResourcesFolder(QString(), folder.filePath("leaf.png"), true);
    ASSERT_FALSE(first.isEmpty());
    const std::string temporary = QFileInfo(first).absolutePath().toStdString();
    const std::string held = temporary + "-held";
    // A process that copies, finds its folder exchanged for a link and
    // ends, its copies then removed.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The "fast" style forks and runs the statement straight in the child, which so shares the
    // temporary folder of this process. The copy must come before the exchange, so that it lies in
    // the real folder when that is moved away. The link is made only if the move succeeded, and
    // exit code 0 tells that all steps took place; otherwise the checks below would prove nothing.
    EXPECT_EXIT(
        {
            const bool copied = !DataTools::copyToResourcesFolder(QString(), folder.filePath("bark.png"), true).isEmpty();
            const bool exchanged = ::rename(temporary.c_str(), held.c_str()) == 0
                                   && ::symlink(folder.filePath("elsewhere").toLocal8Bit().constData(), temporary.c_str()) == 0;
            TestSupport::exitChild(copied && exchanged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The user's file has the same name as the copy, so a removal by path would follow the link
    // and delete it.
    EXPECT_EQ(readFile(folder.filePath("elsewhere/bark.png")), QByteArray("the user's"));
    // The copy itself is gone from the real folder, although that folder had another name by then.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(held + "/bark.png")));
    // This process's folder back at its name (the ended process took its
    // copies, this one's among them, from it).
    ::unlink(temporary.c_str());
    ::rename(held.c_str(), temporary.c_str());
}

// A copy that another process replaced since (a file of its own renamed
// onto the copy's name) stays when the process that copied ends: only the
// file it copied goes.
TEST(DataToolsResources, TemporaryCopiesReplacedSinceStay)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeFile(folder.filePath("twig.png"), "twig"));
    // This process and the child copy under the same name into the same folder, so this path is
    // also the one at which the child's copy is replaced.
    const QString first = DataTools::copyToResourcesFolder(QString(), folder.filePath("twig.png"), true);
    ASSERT_FALSE(first.isEmpty());
    const QString temporary = QFileInfo(first).absolutePath();
    // Placed in the folder of the copy, because a rename works only within one file system and
    // there puts the file at the name in a single step.
    const QString theirs = temporary + "/.theirs";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            const QString copied = DataTools::copyToResourcesFolder(QString(), folder.filePath("twig.png"), true);
            const bool replaced = !copied.isEmpty() && writeFile(theirs, "theirs")
                                  && ::rename(theirs.toLocal8Bit().constData(), copied.toLocal8Bit().constData()) == 0;
            // Its temporary folder put elsewhere, so that its end leaves
            // the run's folder, which it shares with this process.
            const bool moved = Ptv::Core::TempFiles::instance().setTempDir(folder.path());
            TestSupport::exitChild(replaced && moved ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child has ended and removed its copies. The name now belongs to a file that it did not
    // copy, so the content must still be there.
    EXPECT_EQ(readFile(first), QByteArray("theirs")) << "the file put at the copy's name went";
    // Removed by hand, since the file at this name is no longer the one that was copied and would
    // stay in the folder.
    QFile::remove(first);
}

TEST(DataToolsData, CompressionAndCopies)
{
    EXPECT_TRUE(DataTools::compress({}).isEmpty());
    EXPECT_TRUE(DataTools::uncompress({}).isEmpty());
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end: 15 letters, the zero and 9 more characters make 25.
    const QByteArray bytes("abcabcabcabcabc\0with zero", 25);
    EXPECT_EQ(DataTools::uncompress(DataTools::compress(bytes)), bytes);
    // The format is that of qCompress: four bytes with the uncompressed size, highest byte first,
    // then the zlib stream.
    EXPECT_EQ(DataTools::compress(bytes), qCompress(bytes));
    EXPECT_FALSE(DataTools::compressWithLevel({}, 9).isEmpty());

    // The size header is not trusted: a claim beyond what the stream can
    // expand to, or beyond the known data length, gives nothing.
    QByteArray lying = DataTools::compress(bytes);
    // The header holds 25, that is 00 00 00 19 in hexadecimal. With the first two bytes set to FF
    // it claims 4294901785 bytes.
    lying[0] = char(0xFF);
    lying[1] = char(0xFF);
    EXPECT_TRUE(DataTools::uncompress(lying).isEmpty());
    EXPECT_TRUE(DataTools::uncompressRaw(lying).isEmpty());
    const QByteArray honest = DataTools::compress(bytes);
    // The second argument is an upper bound for the size, not the exact size: 25 and 35 are
    // accepted for 25 bytes of data, 24 is refused.
    EXPECT_EQ(DataTools::uncompress(honest, quint64(bytes.size())), bytes);
    EXPECT_EQ(DataTools::uncompress(honest, quint64(bytes.size()) + 10), bytes);
    EXPECT_TRUE(DataTools::uncompress(honest, quint64(bytes.size()) - 1).isEmpty());
    QByteArray understated = honest;
    // The header now says 24 while the stream expands to 25. The claim is within the bound, so
    // only comparing it with the real data can refuse it.
    understated[3] = char(understated[3] - 1);
    EXPECT_TRUE(DataTools::uncompress(understated, quint64(bytes.size())).isEmpty());
    // Two bytes are too short even for the size header.
    EXPECT_TRUE(DataTools::uncompress(QByteArray("ab"), 10).isEmpty());

    GraphOutput source;
    source.identifier.setValueNoHistory("out");
    source.uid.setValueNoHistory(77);
    source.channels.setValueNoHistory(3);
    GraphOutput copy;
    // The clone carries over the uid as well, so source and copy have the same one afterwards.
    EXPECT_TRUE(DataTools::cloneThroughXml(ObjectBox(&source), copy));
    EXPECT_EQ(copy.identifier.value(), "out");
    EXPECT_EQ(copy.uid.value(), 77u);
    EXPECT_EQ(copy.channels.value(), 3u);

    // A reference to a file keeps every byte of its name, also one that is
    // no UTF-8 (which a package file cannot hold); a text of another kind
    // that is not UTF-8 is refused with the writer's reason.
    for (const std::string& file : {std::string("/d\xff/p l%25.png"), std::string("/d/\xed\xb2\x80%"),
                                     std::string("/plain/caf\xc3\xa9.png")}) {
        // The first two names hold bytes that are not valid UTF-8, and percent signs that must
        // survive as text: "%25" may not come back as "%". The third is valid UTF-8 beyond ASCII
        // and has to pass unchanged too.
        Resource resource;
        resource.identifier.setValueNoHistory("planks");
        resource.filepath.setValueNoHistory(file);
        Resource resourceCopy;
        QString error;
        EXPECT_TRUE(DataTools::cloneThroughXml(ObjectBox(&resource), resourceCopy, &error)) << error.toStdString();
        EXPECT_EQ(resourceCopy.filepath.value(), file);
        EXPECT_EQ(resourceCopy.identifier.value(), "planks");
    }
    Resource unnamed;
    // The same kind of byte as in the file names above, but in an identifier, for which the clone
    // fails and fills in the error text.
    unnamed.identifier.setValueNoHistory("p\xff");
    Resource unnamedCopy;
    QString error;
    EXPECT_FALSE(DataTools::cloneThroughXml(ObjectBox(&unnamed), unnamedCopy, &error));
    EXPECT_TRUE(error.contains("is not UTF-8 text")) << error.toStdString();

    EXPECT_EQ(DataTools::normalizeFilePath("/a/b"), QStringLiteral("/a/b"));
    // A file that does not exist reads as empty, so the result alone does not tell it from an
    // empty file.
    EXPECT_TRUE(DataTools::readFileContent("/no/such/file").isEmpty());
}

} // namespace
