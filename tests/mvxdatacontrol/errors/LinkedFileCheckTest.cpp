// The linked-file check as files and paths change, with an event loop: files
// that appear in folders made later, tile sets, resources that change how
// they name their file, bursts of edits, and paths that would lead the
// watch to the root folder.
#include <gtest/gtest.h>

#include <QDir>

#include "core/Msg.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/errors/ResourceErrorProviderCheckLinkedFile.h"
#include "mvxdatacontrol/graph/ResourceFileWatch.h"

#include "ErrorsFixture.h"
#include "../graph/GraphServicesFixture.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXData::Content;
using GraphServicesFixture::waitUntil;
using Ptv::MVXDataControl::Errors::ResourceErrorProviderCheckLinkedFile;

namespace {

// Adds resources to a package through undoable edits, changes files or paths, and waits until the
// message on the path attribute reads as expected. The report arrives some time after the edit, so
// tests go through settlesTo before they read anything directly. The fixture shortens the file
// watch's notify interval, which is shared by the whole process, and puts it back afterwards.
class LinkedFileCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The old interval must be read before the new one is set, or TearDown would restore 50
        // for later tests.
        previousInterval = Ptv::MVXDataControl::ResourceFileWatch::notifyInterval();
        Ptv::MVXDataControl::ResourceFileWatch::setNotifyInterval(50);
        package = s.base.addPackage("pkg", s.path(QStringLiteral("pkg.mvx")));
    }
    void TearDown() override { Ptv::MVXDataControl::ResourceFileWatch::setNotifyInterval(previousInterval); }

    Resource* addResource(const QString& path)
    {
        auto* resource = new Resource();
        // The identifier comes from the current number of content items, so resources added one
        // after the other get different names, such as "r0" and then "r1".
        resource->identifier.setValueNoHistory("r" + std::to_string(package->content.size()));
        // The path is set before the resource enters the package, so the insertion is the one edit
        // the check has to react to.
        resource->filepath.setValueNoHistory(path.toStdString());
        s.edit([&](Ptv::Data::ModificationContext& context) {
            package->content.pushBack(context, resource);
            return true;
        });
        return resource;
    }

    static QString reportOn(const Ptv::Data::BaseObject* attribute)
    {
        // No message gives an empty string after the join, so tests compare with QString() to say
        // that nothing is reported.
        const QStringList texts = ErrorsFixture::textsOf(
            ErrorsFixture::providerMessage(attribute, ResourceErrorProviderCheckLinkedFile::providerName()));
        return texts.join(QLatin1Char('|'));
    }

    bool settlesTo(const Ptv::Data::BaseObject* attribute, const QString& expected)
    {
        // The whole text is compared, so an extra message beside the expected one keeps this from
        // succeeding.
        return waitUntil([&] { return reportOn(attribute) == expected; });
    }

    ErrorsFixture::Services s;
    Package* package = nullptr;
    int previousInterval = 1000;
};

} // namespace

TEST_F(LinkedFileCheckTest, FileInAFolderMadeLaterIsSeen)
{
    const QString path = s.path(QStringLiteral("later/deeper/a.png"));
    Resource* resource = addResource(path);
    // Waiting for the report first proves that the path was checked while both folders were
    // missing. Otherwise the empty state expected below could hold before any check had run.
    ASSERT_TRUE(settlesTo(&resource->filepath, QStringLiteral("Linked file not found: ") + path));
    ASSERT_TRUE(QDir().mkpath(s.path(QStringLiteral("later/deeper"))));
    ASSERT_TRUE(GraphServicesFixture::replaceFile(path, "png"));
    EXPECT_TRUE(settlesTo(&resource->filepath, QString()));
    // And gone again.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(settlesTo(&resource->filepath, QStringLiteral("Linked file not found: ") + path));
}

TEST_F(LinkedFileCheckTest, TileSetAppearsWithItsFirstTile)
{
    const QString pattern = s.path(QStringLiteral("t.$(udim).png"));
    Resource* resource = addResource(pattern);
    ASSERT_TRUE(settlesTo(&resource->filepath, QStringLiteral("No file that match this resource can be found: ") + pattern));
    // One tile is enough: 1012 takes the place of $(udim) in the pattern, and the report goes
    // without the other tiles.
    ASSERT_TRUE(GraphServicesFixture::replaceFile(s.path(QStringLiteral("t.1012.png")), "png"));
    EXPECT_TRUE(settlesTo(&resource->filepath, QString()));
}

TEST_F(LinkedFileCheckTest, ReportFollowsThePlaceThePathLivesIn)
{
    const QString missing = s.path(QStringLiteral("missing.png"));
    const QString present = s.path(QStringLiteral("present.png"));
    ASSERT_TRUE(TestSupport::writeFile(present, "png"));
    Resource* resource = addResource(missing);
    ASSERT_TRUE(settlesTo(&resource->filepath, QStringLiteral("Linked file not found: ") + missing));

    // The resource becomes a linked copy of a file that exists: the report
    // on the old place goes.
    auto* copy = new ExternalCopy();
    // The copy gets its file name before it is attached, so the edit that sets the source already
    // shows a complete path.
    copy->filename.setValueNoHistory(present.toStdString());
    s.edit([&](Ptv::Data::ModificationContext& context) {
        resource->source.set(context, copy);
        return true;
    });
    // The path attribute still holds the missing file's name. Its report goes because the resource
    // now names its file through the source.
    EXPECT_TRUE(settlesTo(&resource->filepath, QString()));
    EXPECT_EQ(reportOn(&copy->filename), QString());

    // The copy's name changes to a missing file: seen through the source.
    s.edit([&](Ptv::Data::ModificationContext& context) {
        copy->filename.setValue(context, missing.toStdString());
        return true;
    });
    // The report belongs to the attribute that names the file, so it appears on the copy's
    // filename and not on the resource's path, although both now hold the same missing path.
    EXPECT_TRUE(settlesTo(&copy->filename, QStringLiteral("Linked file not found: ") + missing));
    EXPECT_EQ(reportOn(&resource->filepath), QString());
}

TEST_F(LinkedFileCheckTest, BurstOfEditsIsCheckedOnce)
{
    Resource* resource = addResource(s.path(QStringLiteral("first.png")));
    ASSERT_TRUE(settlesTo(&resource->filepath, QStringLiteral("Linked file not found: ") + s.path("first.png")));
    // The count is taken after the first report has settled, so the warning for first.png is
    // already in it.
    const qsizetype before = s.errorLog(1).size();
    for (int i = 0; i < 10; ++i) {
        s.edit([&](Ptv::Data::ModificationContext& context) {
            // Each edit names a different missing file and no wait stands between them, so
            // separate checks would each log a warning of their own.
            resource->filepath.setValue(context, s.path(QStringLiteral("edit%1.png").arg(i)).toStdString());
            return true;
        });
    }
    ASSERT_TRUE(settlesTo(&resource->filepath, QStringLiteral("Linked file not found: ") + s.path("edit9.png")));
    // Waiting on after the last report gives a second, late check the time to log, which the count
    // below would then show.
    GraphServicesFixture::settle(300);
    EXPECT_EQ(s.errorLog(1).size(), before + 1) << "one check for the burst";
}

TEST_F(LinkedFileCheckTest, RootFolderIsNeverWatched)
{
    // A path whose folders do not exist from the top: its nearest existing
    // folder is the root.
    const QString hostile = QStringLiteral("/kestrune-no-such-folder/a/b/c/d/e/f.png");
    // The test depends on this folder being absent. If it existed, the nearest existing folder
    // would no longer be the root.
    ASSERT_FALSE(QDir(QStringLiteral("/kestrune-no-such-folder")).exists());
    Resource* resource = addResource(hostile);
    // The missing file is still reported, although its nearest folder may not be watched. The wait
    // also ensures that the check has run before the watched folders are read.
    ASSERT_TRUE(settlesTo(&resource->filepath, QStringLiteral("Linked file not found: ") + hostile));
    for (const QString& folder : Ptv::MVXDataControl::ResourceFileWatch::platformWatchedFolders())
        EXPECT_FALSE(QDir(folder).isRoot()) << folder.toStdString();
    // The same for a path in an existing folder: that folder is watched.
    Resource* plain = addResource(s.path(QStringLiteral("x.png")));
    ASSERT_TRUE(settlesTo(&plain->filepath, QStringLiteral("Linked file not found: ") + s.path("x.png")));
    // This also shows that the list is filled by the check, so the loop above does not hold merely
    // because nothing is ever watched.
    EXPECT_TRUE(Ptv::MVXDataControl::ResourceFileWatch::platformWatchedFolders().contains(s.base.folder.path()));
}
