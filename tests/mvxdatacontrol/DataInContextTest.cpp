/*
 * Tests how package objects are turned into URLs and carried through QMimeData for copy, paste and
 * drop. A DataInContext puts its object in the URL list and its surroundings under the formats
 * "DataContext" and "EditionContext"; fromMimeData looks the URLs up among the loaded objects, so
 * what comes back are the same pointers, or null for an object that has gone. The fixture loads
 * one package for these lookups to search. The last test covers dropped local files, which are
 * told apart from object URLs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QMimeData>
#include <QUrl>

#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataInContext.h"
#include "mvxdatacontrol/resources/ObjectUrlLookup.h"

#include "PackagesListFixture.h"

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::DataController;
using Ptv::MVXDataControl::DataInContext;
using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

namespace {

/// A loaded package holding the graphs "wood" (with one node) and one whose
/// identifier lies outside Latin-1.
class DataInContextTest : public testing::Test
{
protected:
    // The package must exist before graphNamed runs, and "wood" is added first, so it sits at the
    // front of package->content.
    void SetUp() override
    {
        package = s.addPackage("pkg", s.folder.filePath("pkg.mvx"));
        wood = graphNamed("wood");
        node = new CompNode();
        node->uid.setValueNoHistory(41);
        wood->compNodes.pushBackNoHistory(node);
        foreign = graphNamed("grafő_図");
    }

    Graph* graphNamed(const std::string& identifier)
    {
        auto* graph = new Graph();
        graph->identifier.setValueNoHistory(identifier);
        package->content.pushBackNoHistory(graph);
        return graph;
    }

    PackagesListFixture::Services s;
    // Plain pointers that the fixture never deletes; a test that erases one of these objects has
    // to null its pointer as well.
    Package* package = nullptr;
    Graph* wood = nullptr;
    Graph* foreign = nullptr;
    CompNode* node = nullptr;
};

TEST_F(DataInContextTest, UrlsOfObjectsAndBack)
{
    bool ok = false;
    const QString nodeUrl = Ptv::MVXDataControl::getUrlFromObject(ObjectBox(node), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Ptv::MVXDataControl::getObjectFromUrl(nodeUrl), node);
    const QString packageUrl = DataController::getUrl(package);
    EXPECT_EQ(Ptv::MVXDataControl::getObjectFromUrl(packageUrl), package);
    EXPECT_EQ(DataController::getItemUrl(node), DataController::getUrl(wood)) << "the item holding the node";
    EXPECT_EQ(Ptv::MVXDataControl::getObjectFromUrl(QStringLiteral("pkg:///nothing?dependency=1")), nullptr);
    EXPECT_EQ(Ptv::MVXDataControl::getObjectFromUrl(QStringLiteral("not a url")), nullptr);

    ok = false;
    EXPECT_TRUE(Ptv::MVXDataControl::getUrlFromObject(ObjectBox(), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST_F(DataInContextTest, RecordTravelsThroughMimeData)
{
    const DataInContext copied(node, {package, foreign}, foreign);
    std::unique_ptr<QMimeData> mime(copied.toMimeData());
    ASSERT_EQ(mime->urls().size(), 1);
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("DataContext")));
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("EditionContext")));

    const DataInContext pasted = DataInContext::fromMimeData(mime.get());
    EXPECT_EQ(pasted.data.get(), node);
    ASSERT_EQ(pasted.dataContext.size(), 2u) << "an identifier outside Latin-1 survives";
    EXPECT_EQ(pasted.dataContext[0].get(), package);
    EXPECT_EQ(pasted.dataContext[1].get(), foreign);
    EXPECT_EQ(pasted.editionContext.get(), foreign);
}

TEST_F(DataInContextTest, ContextEntriesThatNameNothingDropOut)
{
    // A context object gone when copying is written as an empty entry.
    std::unique_ptr<QMimeData> early(DataInContext(foreign, {ObjectBox(), package}, ObjectBox()).toMimeData());
    // The byte \x13 stands between entries, so an empty first entry followed by the package gives
    // the separator and then the package URL; reading it back yields one object, not two.
    EXPECT_EQ(early->data(QStringLiteral("DataContext")), '\x13' + DataController::getUrl(package).toUtf8());
    EXPECT_EQ(DataInContext::fromMimeData(early.get()).dataContext.size(), 1u);

    // One deleted between copy and paste drops out; the others keep their
    // order.
    std::unique_ptr<QMimeData> mime(DataInContext(foreign, {wood, package, foreign}, wood).toMimeData());
    ASSERT_EQ(package->content.front(), wood);
    package->content.eraseNoHistory(package->content.begin());
    // The graph and the node inside it are gone, so both pointers are cleared. Of the three
    // context entries wood, package and foreign, the last two remain, and the edition context,
    // which was wood, comes back null.
    wood = nullptr;
    node = nullptr;
    const DataInContext pasted = DataInContext::fromMimeData(mime.get());
    EXPECT_EQ(pasted.data.get(), foreign);
    ASSERT_EQ(pasted.dataContext.size(), 2u);
    EXPECT_EQ(pasted.dataContext[0].get(), package);
    EXPECT_EQ(pasted.dataContext[1].get(), foreign);
    EXPECT_FALSE(pasted.editionContext);

    QMimeData handmade;
    handmade.setUrls({QUrl(DataController::getUrl(foreign))});
    EXPECT_TRUE(DataInContext::fromMimeData(&handmade).dataContext.empty()) << "no entry at all";
    EXPECT_FALSE(DataInContext::fromMimeData(&handmade).editionContext);
    // A format that is present but holds no bytes must read as no entries, not as one empty entry.
    handmade.setData(QStringLiteral("DataContext"), QByteArray());
    handmade.setData(QStringLiteral("EditionContext"), QByteArray());
    EXPECT_TRUE(DataInContext::fromMimeData(&handmade).dataContext.empty());
    EXPECT_EQ(DataInContext::fromMimeData(&handmade).data.get(), foreign);
}

TEST_F(DataInContextTest, IdentifiersWithUrlCharactersSurviveTheUrlList)
{
    // In a URL, ? and # end the path, & and = split a query and %41 would decode to A, so the
    // identifier only survives if these are escaped on writing.
    Graph* odd = graphNamed("a?b #c%41&d=é");
    std::unique_ptr<QMimeData> mime(DataController::createMimeData({odd, node}));
    const QList<ObjectBox> boxes = DataController::getBoxesFromMimeData(mime.get());
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].get(), odd);
    EXPECT_EQ(boxes[1].get(), node);

    // The temporary unique_ptr lives to the end of the full expression, so the mime data is still
    // there while fromMimeData reads it.
    const DataInContext pasted = DataInContext::fromMimeData(
        std::unique_ptr<QMimeData>(DataInContext(odd, {odd}, odd).toMimeData()).get());
    EXPECT_EQ(pasted.data.get(), odd);
    ASSERT_EQ(pasted.dataContext.size(), 1u);
    EXPECT_EQ(pasted.dataContext[0].get(), odd);
    EXPECT_EQ(pasted.editionContext.get(), odd);
}

TEST_F(DataInContextTest, PayloadMustNameExactlyOneLoadedObject)
{
    std::unique_ptr<QMimeData> two(DataController::createMimeData({wood, foreign}));
    EXPECT_EQ(DataController::getBoxesFromMimeData(two.get()).size(), 2);
    // The list form accepts both objects, but a record has one payload, so two URLs give null
    // instead of the first one.
    EXPECT_FALSE(DataInContext::fromMimeData(two.get()).data);

    std::unique_ptr<QMimeData> gone(DataInContext(ObjectBox(), {package}, ObjectBox()).toMimeData());
    ASSERT_EQ(gone->urls().size(), 1);
    // A null payload is still written as one URL, an empty one. Reading it yields nothing, and the
    // package in the context is dropped along with it.
    EXPECT_TRUE(gone->urls().first().isEmpty());
    const DataInContext nothing = DataInContext::fromMimeData(gone.get());
    EXPECT_FALSE(nothing.data);
    EXPECT_TRUE(nothing.dataContext.empty());
    EXPECT_FALSE(DataInContext::fromMimeData(nullptr).data);
}

TEST_F(DataInContextTest, DroppedPackageFiles)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/work/a.png")), QUrl::fromLocalFile(QStringLiteral("/work/b.mvx")),
                   QUrl(DataController::getUrl(wood))});
    EXPECT_EQ(DataController::getLocalFilesFromMimeData(&files),
              (QStringList{QStringLiteral("/work/a.png"), QStringLiteral("/work/b.mvx")}));
    EXPECT_TRUE(DataController::hasPackageFile(&files));

    QMimeData upper;
    // The suffix is compared by case, so .MVX does not count as a package file.
    upper.setUrls({QUrl::fromLocalFile(QStringLiteral("/work/B.MVX"))});
    EXPECT_FALSE(DataController::hasPackageFile(&upper));

    QMimeData text;
    text.setText(QStringLiteral("/work/b.mvx"));
    EXPECT_TRUE(DataController::getLocalFilesFromMimeData(&text).isEmpty());
    EXPECT_FALSE(DataController::hasPackageFile(&text));
}

} // namespace
