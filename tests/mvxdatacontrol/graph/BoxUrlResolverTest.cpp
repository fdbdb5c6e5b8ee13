/*
 * Checks the translation between package objects and file URLs in both directions. A URL is the
 * package's file path followed by uids, such as a.mvx/1234/5678 for a node in a graph, with a
 * compOutput query for a node output; a package without a path uses C:/ and its uid instead. The
 * fixture registers one saved and one unsaved package, and the tests send URLs through a
 * BoxUrlResolver, the MVXDataComponent and the free lookup functions, which must agree. What
 * cannot be resolved gives an empty box or an invalid URL, and the tests pin which of these cases
 * also log a warning.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QUrlQuery>

#include "../PackagesListFixture.h"
#include "../UrlToolsFixture.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/graph/BoxUrlLookup.h"
#include "mvxdatacontrol/graph/BoxUrlResolver.h"

using namespace Ptv::MVXDataControl;
using namespace UrlToolsFixture;
using Ptv::Data::BaseObject;
using ObjectBox = DataComponent::ObjectBox;

namespace {

const QString dataCategory = QStringLiteral("Data");

// Adds a new item with the given uid to the list and returns a borrowed pointer to it. The list
// holds the item, so a test that wants to delete it has to take it out first.
template <typename T>
T* append(Ptv::Data::ContainerList<T>& list, unsigned uid)
{
    auto* item = new T();
    item->uid.setValueNoHistory(uid);
    list.pushBackNoHistory(item);
    return item;
}

/// The objects of one package that object file URLs name: graph 1234 with
/// node 5678 (outputs 41 and 42) and graph output 66, resource 500, and a
/// folder holding graph 1300.
struct PackageObjects
{
    // Both packages are filled with the same uids. Only the package part of a URL tells their
    // objects apart, so a lookup in the wrong package returns a different pointer and fails the
    // comparison.
    explicit PackageObjects(Package* owner)
        : package(owner)
    {
        graph = addItem<Graph>(package->content, "Wood", 1234);
        node = append(graph->compNodes, 5678);
        // Output 41 stands before 42, so a lookup that ignored the query and took the first output
        // would be noticed.
        append(node->compOutputs, 41);
        output = append(node->compOutputs, 42);
        graphOutput = append(graph->graphOutputs, 66);
        resource = addItem<Resource>(package->content, "Img", 500);
        // The folder's uid 10 appears in no URL: the nested graph is addressed as a.mvx/1300,
        // directly below the package.
        auto* folder = addItem<Group>(package->content, "Maps", 10);
        nestedGraph = addItem<Graph>(folder->content, "Bark", 1300);
    }

    Package* package;
    Graph* graph = nullptr;
    CompNode* node = nullptr;
    CompOutput* output = nullptr;
    GraphOutput* graphOutput = nullptr;
    Resource* resource = nullptr;
    Graph* nestedGraph = nullptr;
};

// Shared setup for all tests here. The resolver is built from services.packages, so services has
// to stay declared before it.
class BoxUrlResolverTest : public ::testing::Test
{
protected:
    BoxUrlResolverTest()
    {
        component = services.registration.add(new MVXDataComponent(services.packages));
        savedPath = services.folder.filePath(QStringLiteral("a.mvx"));
        // Leaves an empty file at the saved package's path. The check is an EXPECT because the
        // ASSERT macros return from the function and do not compile in a constructor.
        QFile file(savedPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));

        Package* savedPackage = PackagesListFixture::Services::newPackage("saved");
        saved = std::make_unique<PackageObjects>(savedPackage);
        Package* unsavedPackage = PackagesListFixture::Services::newPackage("unsaved");
        unsaved = std::make_unique<PackageObjects>(unsavedPackage);
        // The saved package is addressed by its path, and its uid 9001 never shows in a URL. The
        // unsaved one has an empty path, so its uid 77 turns into C:/77.
        services.packages->registerPackages({PackagesListFixture::Services::record(savedPackage, 9001, savedPath),
                                             PackagesListFixture::Services::record(unsavedPackage, 77, QString())});
        // Whatever the setup logged must not count as a warning of the test that follows.
        services.log->lines.clear();
    }

    QStringList warnings() const { return services.log->texts(1, dataCategory); }
    QUrl fileUrl(const QString& path) const { return QUrl::fromLocalFile(path); }
    // The text is appended as it stands, so it has to begin with a slash; an empty text gives the
    // URL of the package itself.
    QUrl savedUrl(const QString& below) const { return fileUrl(savedPath + below); }

    PackagesListFixture::Services services;
    QSharedPointer<MVXDataComponent> component;
    QString savedPath;
    std::unique_ptr<PackageObjects> saved;
    std::unique_ptr<PackageObjects> unsaved;
    BoxUrlResolver resolver{services.packages};
};

using Lookup = std::function<ObjectBox(const BoxUrlResolver&, const QUrl&)>;

// Each lookup wraps its typed box in an ObjectBox, so that one table column can hold any of them.
const Lookup nodeLookup = [](const BoxUrlResolver& r, const QUrl& u) { return ObjectBox(r.getNodeBox(u)); };
const Lookup outputLookup = [](const BoxUrlResolver& r, const QUrl& u) { return ObjectBox(r.getNodeOutputBox(u)); };
const Lookup graphLookup = [](const BoxUrlResolver& r, const QUrl& u) { return ObjectBox(r.getGraphBox(u)); };
const Lookup graphOutputLookup = [](const BoxUrlResolver& r, const QUrl& u) {
    return ObjectBox(r.getGraphOutputBox(u));
};
const Lookup resourceLookup = [](const BoxUrlResolver& r, const QUrl& u) { return ObjectBox(r.getResourceBox(u)); };
const Lookup packageLookup = [](const BoxUrlResolver& r, const QUrl& u) { return ObjectBox(r.findPackage(u)); };

TEST_F(BoxUrlResolverTest, EveryShapeRoundTrips)
{
    struct Case
    {
        BaseObject* object;
        QString path;
        QString query;
        Lookup lookup;
    };
    // "C:/77" as a file URL: file:///C:/77 on every platform.
    const QString c77 = fileUrl(QStringLiteral("C:/77")).toLocalFile();
    // c77 was read back through toLocalFile because the result differs by platform: "C:/77" on
    // Windows, "/C:/77" elsewhere. The paths built on it therefore match what toLocalFile returns
    // for the resolved URLs below.
    const Case cases[] = {
        {saved->package, savedPath, {}, packageLookup},
        {saved->graph, savedPath + "/1234", {}, graphLookup},
        {saved->nestedGraph, savedPath + "/1300", {}, graphLookup},
        {saved->node, savedPath + "/1234/5678", {}, nodeLookup},
        {saved->output, savedPath + "/1234/5678", QStringLiteral("compOutput=42"), outputLookup},
        {saved->graphOutput, savedPath + "/1234/66", {}, graphOutputLookup},
        {saved->resource, savedPath + "/500", {}, resourceLookup},
        {unsaved->package, c77, {}, packageLookup},
        {unsaved->graph, c77 + "/1234", {}, graphLookup},
        {unsaved->node, c77 + "/1234/5678", {}, nodeLookup},
        {unsaved->output, c77 + "/1234/5678", QStringLiteral("compOutput=42"), outputLookup},
        {unsaved->graphOutput, c77 + "/1234/66", {}, graphOutputLookup},
        {unsaved->resource, c77 + "/500", {}, resourceLookup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + "?" + c.query.toStdString());
        const QUrl url = component->getQUrlFromBox(ObjectBox(c.object));
        ASSERT_TRUE(url.isValid());
        EXPECT_TRUE(url.isLocalFile());
        // toLocalFile leaves out the query, which is why the query is compared separately further
        // down.
        EXPECT_EQ(url.toLocalFile(), c.path);
        QUrl expected = fileUrl(c.path);
        if (!c.query.isEmpty())
            expected.setQuery(c.query);
        EXPECT_EQ(url, expected) << url.toString().toStdString();
        EXPECT_EQ(url.query(), c.query);
        // The same URL has to lead back to the same object through the resolver, the component and
        // the free function. The row's lookup asks for one kind of object, while the other two
        // must find out the kind themselves.
        EXPECT_EQ(c.lookup(resolver, url).get(), c.object);
        EXPECT_EQ(component->getBoxFromQUrl(url).get(), c.object);
        EXPECT_EQ(findBoxFromUrl(url).get(), c.object);
        EXPECT_EQ(findUrlFromBox(ObjectBox(c.object)), url);
    }
    // Pins the complete text once: package uid 77, graph 1234, node 5678, and the output in the
    // query.
    EXPECT_EQ(component->getQUrlFromBox(ObjectBox(unsaved->output)).toString(),
              QStringLiteral("file:///C:/77/1234/5678?compOutput=42"));
}

TEST_F(BoxUrlResolverTest, SameShapedUrlsAreTriedInOrder)
{
    // A node and a graph output with the same uid (made before the graph's
    // controller, which finds both through its mirrors).
    GraphOutput* twin = append(saved->graph->graphOutputs, 5678);

    // A graph-output URL is first a node URL, then a resource URL.
    const QUrl url = component->getQUrlFromBox(ObjectBox(saved->graphOutput));
    services.log->lines.clear();
    // The URL ends in /1234/66. Read as a node it finds the graph but no node 66, the first
    // warning. Read as a resource, 66 is the resource and a.mvx/1234 would be the package, the
    // second warning. Only then is it read as a graph output and found.
    EXPECT_EQ(component->getBoxFromQUrl(url).get(), saved->graphOutput);
    EXPECT_EQ(warnings(), QStringList({QStringLiteral("Node cannot be found !"),
                                       QStringLiteral("Package cannot be found !")}));

    // The node wins.
    EXPECT_EQ(component->getBoxFromQUrl(savedUrl("/1234/5678")).get(), saved->node);
    // Asking the resolver for a graph output directly skips that order, so the twin hidden behind
    // the node can still be reached.
    EXPECT_EQ(resolver.getGraphOutputBox(savedUrl("/1234/5678")).get(), twin);
}

TEST_F(BoxUrlResolverTest, BadUrlsGiveEmptyBoxesAndWarnings)
{
    struct Case
    {
        QUrl url;
        Lookup lookup;
        QString warning; // empty: no warning
    };
    const QString otherPackage = services.folder.filePath(QStringLiteral("b.mvx"));
    // Takes the URL by value, so the caller's URL keeps its own query.
    auto withQuery = [](QUrl url, const QString& query) {
        url.setQuery(query);
        return url;
    };
    // A uid that exists but belongs to another kind counts as not found: 500 is a resource, so it
    // is no graph. Text that is no unsigned number, such as "abc" or "-5", gets the "Couldn't
    // extract" warning instead. A missing, unreadable or unknown compOutput and an unknown package
    // in findPackage stay silent.
    const Case cases[] = {
        {fileUrl(otherPackage + "/1234/5678"), nodeLookup, "Package cannot be found !"},
        {savedUrl("/999/5678"), nodeLookup, "Graph cannot be found !"},
        {savedUrl("/500/5678"), nodeLookup, "Graph cannot be found !"},
        {savedUrl("/1234/999"), nodeLookup, "Node cannot be found !"},
        {savedUrl("/1234/abc"), nodeLookup, "Couldn't extract nodeUid from url !"},
        {savedUrl("/1234/-5"), nodeLookup, "Couldn't extract nodeUid from url !"},
        {savedUrl("/abc/5678"), nodeLookup, "Couldn't extract graphUid from url !"},
        {savedUrl("/xyz"), graphLookup, "Couldn't extract graphUid from url !"},
        {savedUrl("/4321"), graphLookup, "Graph cannot be found !"},
        {savedUrl("/500"), graphLookup, "Graph cannot be found !"},
        {fileUrl(otherPackage + "/1234"), graphLookup, "Package cannot be found !"},
        {savedUrl("/501"), resourceLookup, "Resource cannot be found !"},
        {savedUrl("/1234"), resourceLookup, "Resource cannot be found !"},
        {savedUrl("/r"), resourceLookup, "Couldn't extract resourceUid from url !"},
        {fileUrl(otherPackage + "/500"), resourceLookup, "Package cannot be found !"},
        {savedUrl("/1234/67"), graphOutputLookup, "GraphOutput cannot be found !"},
        {savedUrl("/1234/x"), graphOutputLookup, "Couldn't extract graphoutputUid from url !"},
        {savedUrl("/1234/5678"), outputLookup, {}},
        {withQuery(savedUrl("/1234/5678"), "compOutput=x"), outputLookup, {}},
        {withQuery(savedUrl("/1234/5678"), "compOutput=43"), outputLookup, {}},
        {withQuery(savedUrl("/1234/999"), "compOutput=41"), outputLookup, "Node cannot be found !"},
        {fileUrl("C:/0"), packageLookup, {}},
        {fileUrl("C:/78"), packageLookup, {}},
        {fileUrl(otherPackage), packageLookup, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        // Cleared for each row, because the comparison below wants exactly this row's warning and
        // no other.
        services.log->lines.clear();
        EXPECT_TRUE(c.lookup(resolver, c.url).isNull());
        EXPECT_EQ(warnings(), c.warning.isEmpty() ? QStringList() : QStringList({c.warning}));
    }
}

TEST_F(BoxUrlResolverTest, DeadOrForeignBoxesGiveEmptyUrls)
{
    // A package without entry gets C:/0, which never resolves.
    std::unique_ptr<Package> stray(PackagesListFixture::Services::newPackage("stray"));
    EXPECT_EQ(resolver.getPackageFileUrl(stray.get()), fileUrl(QStringLiteral("C:/0")));
    EXPECT_TRUE(resolver.findPackage(resolver.getPackageFileUrl(stray.get())).isNull());

    CompOutput* output = saved->output;
    // The node leaves the graph but stays alive in this pointer, so the next calls get an existing
    // object that belongs to no package.
    std::unique_ptr<BaseObject> removed(saved->graph->compNodes.takeNoHistory(saved->node));
    services.log->lines.clear();
    EXPECT_FALSE(resolver.getNodeUrl(saved->node).isValid());
    EXPECT_FALSE(component->getQUrlFromBox(ObjectBox(saved->node)).isValid());
    // Two equal warnings, one from the resolver's call and one from the component's.
    EXPECT_EQ(warnings(), QStringList(2, QStringLiteral("Can't get url from invalid box.")));

    services.log->lines.clear();
    // Has to run before the reset below, which deletes the node that this output belongs to.
    EXPECT_FALSE(resolver.getNodeOutputUrl(output).isValid());
    // From here on saved->node dangles and must not be used again.
    removed.reset();
    EXPECT_FALSE(resolver.getNodeOutputUrl(BoxUrlResolver::NodeOutputBox()).isValid());
    EXPECT_FALSE(resolver.getGraphUrl(BoxUrlResolver::GraphBox()).isValid());
    EXPECT_EQ(warnings(), QStringList({QStringLiteral("the box is dead dude! Can't compute its url."),
                                       QStringLiteral("the box is dead dude! Can't compute its url."),
                                       QStringLiteral("Can't get url from invalid box.")}));

    // The removed node's URL no longer resolves.
    services.log->lines.clear();
    // Package and graph still resolve, so it is the last uid that fails in each way of reading the
    // URL.
    EXPECT_TRUE(component->getBoxFromQUrl(savedUrl("/1234/5678")).isNull());
    EXPECT_TRUE(findBoxFromUrl(savedUrl("/1234/5678")).isNull());
    EXPECT_TRUE(warnings().contains(
        QStringLiteral("Unable to find box for Url %1").arg(savedUrl("/1234/5678").toString())));

    // Objects of no handled kind have no object file URL.
    services.log->lines.clear();
    // Unlike a dead box, an object of an unhandled kind and an empty ObjectBox are turned down
    // without a warning.
    EXPECT_FALSE(component->getQUrlFromBox(ObjectBox(saved->nestedGraph->parent())).isValid());
    EXPECT_FALSE(component->getQUrlFromBox(ObjectBox()).isValid());
    EXPECT_FALSE(findUrlFromBox(ObjectBox()).isValid());
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(BoxUrlResolverTest, NoPackagesListGivesEmptyAnswers)
{
    const QUrl nodeUrl = savedUrl("/1234/5678");
    // A resolver may be built on a null list; it then answers each call with an empty box or an
    // invalid URL.
    const BoxUrlResolver none(nullptr);
    EXPECT_TRUE(none.findPackage(savedUrl(QString())).isNull());
    EXPECT_FALSE(none.getPackageFileUrl(saved->package).isValid());
    EXPECT_FALSE(none.getGraphUrl(saved->graph).isValid());
    EXPECT_TRUE(none.getNodeBox(nodeUrl).isNull());

    auto packagesList = QSharedPointer<PackagesListManager>::create();
    MVXDataComponent orphan(packagesList);
    // The test gives up its own reference to the list, after which the component must still
    // answer, with empty results.
    packagesList.reset();
    EXPECT_TRUE(orphan.getBoxFromQUrl(nodeUrl).isNull());
    EXPECT_FALSE(orphan.getQUrlFromBox(ObjectBox(saved->node)).isValid());

    // The registered component still answers while its list lives.
    EXPECT_EQ(component->getBoxFromQUrl(nodeUrl).get(), saved->node);
}

} // namespace
