/*
 * Checks how a scene resource is loaded, hashed and watched by its handler. The fixture wraps
 * resources of a package in handlers, counts the newVersionAvailable signals they send and hands
 * out loader managers whose one loader notes every requested format and the bytes behind it in a
 * shared journal. The tests then compare the returned scene, the hash, the journal and the
 * counter. Data set with the NoHistory calls is prepared before the handler under test is created,
 * while pkg.edit makes undoable changes that a living handler has to notice.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QIODevice>

#include "core/MurmurHash3.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdatacontrol/graph/ResourceFileWatch.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/graph/ResourceSceneHandler.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "mvxdatacontrol/resources/ResourceSceneListener.h"
#include "scene/SceneGraph/Options.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneLoader.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"
#include "scene/SceneLoad/SceneMgr.h"
#include "scene/SceneLoad/SceneReader.h"

#include "GraphServicesFixture.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using SceneOptions = Ptv::SceneGraph::Options;
using Ptv::SceneGraph::Scene;

namespace {

/// What the recording loader was asked.
struct SceneLoaderJournal
{
    // createReader appends to both lists on each call, so entry i here belongs to entry i of
    // contents.
    QList<QByteArray> formats;
    QList<QByteArray> contents;
};

/// Reads every format and records the format and the device's bytes.
class RecordingSceneLoader : public Ptv::SceneLoad::SceneLoader
{
public:
    // Keeps a reference, so the journal must outlive the loader. The fixture holds it as a member
    // for that reason.
    explicit RecordingSceneLoader(SceneLoaderJournal& journal)
        : journal(journal)
    {
    }
    // Accepts everything, so a null scene in a test comes from the handler or from a missing
    // manager, not from a refusal here.
    bool canLoad(const QByteArray&, const SceneOptions&) override { return true; }
    // Reads the device when the reader is created, before read is called, because the reader
    // itself ignores the data and returns an empty scene.
    Ptv::SceneLoad::SceneReader* createReader(QIODevice* device, const QByteArray& format) override
    {
        struct Reader : Ptv::SceneLoad::SceneReader
        {
            Scene* read(const SceneOptions& options, Ptv::Core::AbstractProgressManager*) override
            {
                return new Scene(options);
            }
        };
        journal.formats.append(format);
        // A device that does not open is noted as "unreadable", which a comparison can tell apart
        // from a file that is merely empty.
        journal.contents.append(device->open(QIODevice::ReadOnly) ? device->readAll() : QByteArray("unreadable"));
        return new Reader();
    }
    std::vector<Ptv::SceneLoad::SceneFormat> getSupportedFormats() override { return {}; }

    SceneLoaderJournal& journal;
};

class ResourceSceneHandlerTest : public testing::Test
{
protected:
    // The interval is set by a static call and so holds for the whole process. TearDown has to set
    // it again, or later tests would run with zero.
    void SetUp() override { ResourceFileWatch::setNotifyInterval(0); }
    void TearDown() override { ResourceFileWatch::setNotifyInterval(1000); }

    // The slot captures this without a context object, so a handler must not outlive the fixture.
    // The tests keep handlers as locals, and the connection ends with the handler.
    std::unique_ptr<ResourceSceneHandler> handlerOf(ResourceScene* resource)
    {
        auto handler = std::make_unique<ResourceSceneHandler>(ResourceSceneHandler::ResourceBox(resource));
        QObject::connect(handler.get(), &Ptv::SceneLoad::SceneHandler::newVersionAvailable, [this] { ++versions; });
        return handler;
    }

    // Each call builds a new manager with a new loader, but all of them write to the same journal,
    // so entries add up over a test.
    QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr> loaderMgr()
    {
        return QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr>::create(
            std::vector<Ptv::SceneLoad::SceneLoader*>{new RecordingSceneLoader(journal)});
    }

    GraphServicesFixture::Package pkg;
    SceneLoaderJournal journal;
    // Sums the signals of all handlers made in one test.
    int versions = 0;
};

} // namespace

TEST_F(ResourceSceneHandlerTest, PrimitivesAreNamedByTheirIdentifiers)
{
    // For this format the content of the resource is the name of a shape instead of mesh data, so
    // the load works with a null manager.
    const auto sphere = handlerOf(pkg.addSceneResource("scene_primitive", "sphere"));
    EXPECT_NE(sphere->loadScene(SceneOptions(), {}, {}), nullptr);
    // Only the identifiers count, never the labels; no loader is asked.
    for (const char* name : {"cube", "cylinder", "plane", "plane_hires"})
        EXPECT_NE(handlerOf(pkg.addSceneResource("scene_primitive", name))->loadScene(SceneOptions(), loaderMgr(), {}),
                  nullptr)
            << name;
    // The name is case-sensitive. The manager offered here would accept any format, so null also
    // shows that an unknown name does not fall back to the loaders.
    EXPECT_EQ(handlerOf(pkg.addSceneResource("scene_primitive", "Sphere"))->loadScene(SceneOptions(), loaderMgr(), {}),
              nullptr);
    EXPECT_EQ(handlerOf(pkg.addSceneResource("scene_primitive", QByteArray()))->loadScene(SceneOptions(), {}, {}),
              nullptr);
    EXPECT_TRUE(journal.formats.isEmpty());

    SceneOptions forced;
    forced.forceMeshPreparation = true;
    // The options have to reach a built-in shape too, and one handler can load again with
    // different options.
    EXPECT_TRUE(sphere->loadScene(forced, {}, {})->getOptions().forceMeshPreparation);
}

TEST_F(ResourceSceneHandlerTest, OtherFormatsGoThroughTheLoaderManager)
{
    const auto embedded = handlerOf(pkg.addSceneResource("usd", "embedded scene"));
    EXPECT_EQ(embedded->loadScene(SceneOptions(), {}, {}), nullptr); // no loader manager
    EXPECT_NE(embedded->loadScene(SceneOptions(), loaderMgr(), {}), nullptr);

    const QString file = pkg.path("mesh.usda");
    ASSERT_TRUE(TestSupport::writeFile(file, "file scene"));
    ResourceScene* linked = pkg.addSceneResource("usda", QByteArray());
    // With the embedded source cleared, the handler takes the bytes from filepath.
    linked->source.setNoHistory(nullptr);
    linked->filepath.setValueNoHistory(file.toStdString());
    EXPECT_NE(handlerOf(linked)->loadScene(SceneOptions(), loaderMgr(), {}), nullptr);

    // Three loads leave two entries, since the one without a manager never reached a loader.
    EXPECT_EQ(journal.formats, (QList<QByteArray>{"usd", "usda"}));
    EXPECT_EQ(journal.contents, (QList<QByteArray>{"embedded scene", "file scene"}));
}

TEST_F(ResourceSceneHandlerTest, ContentHashIsMurmurHash3OfTheBytes)
{
    // The arguments after the bytes are their length (10 for "mesh bytes") and the seed 0.
    EXPECT_EQ(handlerOf(pkg.addSceneResource("usd", "mesh bytes"))->computeContentHash(),
              Ptv::Core::murmurHash3x86_32("mesh bytes", 10, 0));
    // MurmurHash3 of no bytes with seed 0 is 0, so empty content and the missing file below give
    // the same value.
    EXPECT_EQ(handlerOf(pkg.addSceneResource("usd", QByteArray()))->computeContentHash(), 0u);

    ResourceScene* missing = pkg.addSceneResource("usd", QByteArray());
    missing->source.setNoHistory(nullptr);
    missing->filepath.setValueNoHistory(pkg.path("missing.usd").toStdString());
    EXPECT_EQ(handlerOf(missing)->computeContentHash(), 0u);

    ASSERT_TRUE(TestSupport::writeFile(pkg.path("present.usd"), "on disk"));
    missing->filepath.setValueNoHistory(pkg.path("present.usd").toStdString());
    EXPECT_EQ(handlerOf(missing)->computeContentHash(), Ptv::Core::murmurHash3x86_32("on disk", 7, 0));
}

TEST_F(ResourceSceneHandlerTest, ALinkedFileThatIsNotARegularFileIsNeverRead)
{
    // Opening a FIFO for reading blocks until a writer appears, so a handler that opened it would
    // hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pkg.path("pipe.usd")).constData(), 0600), 0);
    // The link leads to a device that never reports an end, so reading all of it would not finish.
    // The check must therefore look at the target of the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), pkg.path("zero.usd")));
    for (const char* name : {"pipe.usd", "zero.usd"}) {
        SCOPED_TRACE(name);
        ResourceScene* linked = pkg.addSceneResource("usd", QByteArray());
        linked->source.setNoHistory(nullptr);
        linked->filepath.setValueNoHistory(pkg.path(QString::fromLatin1(name)).toStdString());
        const auto handler = handlerOf(linked);
        EXPECT_EQ(handler->loadScene(SceneOptions(), loaderMgr(), {}), nullptr);
        EXPECT_EQ(handler->computeContentHash(), 0u);
    }
    // The loader was never asked for a reader, so the refusal comes before any device is handed
    // over.
    EXPECT_TRUE(journal.formats.isEmpty());
}

TEST_F(ResourceSceneHandlerTest, NewVersionsAreAnnouncedOnlyWhenTheSnapshotChanged)
{
    // Both files hold the same bytes, so that the later switch from a.usd to b.usd changes nothing
    // but the path.
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("a.usd"), "same bytes"));
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("b.usd"), "same bytes"));
    ResourceScene* resource = pkg.addSceneResource("usd", QByteArray());
    resource->source.setNoHistory(nullptr);
    resource->filepath.setValueNoHistory(pkg.path("a.usd").toStdString());
    const auto handler = handlerOf(resource);
    EXPECT_EQ(handler->getSource().content, "same bytes");

    // Reloaded, unchanged: nothing to announce.
    auto* resolver = static_cast<ResourceResolver*>(
        ResourceListener::getOrCreate(resource)->getResolver(Ptv::Core::UVTileCoordinate::invalid())->get());
    // The reload succeeds, but the bytes equal those in the handler's snapshot, so the counter
    // stays at 0.
    ASSERT_TRUE(resolver->reload());
    EXPECT_EQ(versions, 0);

    // Only the path differs: a new version.
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        resource->filepath.setValue(context, pkg.path("b.usd").toStdString());
        return true;
    });
    EXPECT_EQ(versions, 1);
    EXPECT_EQ(handler->getSource().filePath, pkg.path("b.usd"));
}

TEST_F(ResourceSceneHandlerTest, UdimFlagFollowsWithoutANewVersion)
{
    // The scene registered under the resource's id follows the flag.
    const auto sceneMgr = pkg.services.registration.add(new Ptv::SceneLoad::SceneMgr());
    ResourceScene* resource = pkg.addSceneResource("scene_primitive", "plane");
    const auto handler = handlerOf(resource);
    EXPECT_FALSE(handler->getSource().isUdim);
    ResourceSceneListener* listener = ResourceSceneListener::getOrCreate(resource);
    ASSERT_TRUE(listener->isRegistered());
    // Holding the shared pointer keeps this very scene alive, so the checks below see the flag
    // change on the loaded object and not on a newly loaded one.
    const std::shared_ptr<Scene> registered = sceneMgr->getOrLoadScene(listener->getSceneId());
    ASSERT_NE(registered, nullptr);

    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        resource->isUdim.setValue(context, true);
        return true;
    });
    EXPECT_TRUE(handler->getSource().isUdim);
    EXPECT_TRUE(registered->isUdim());
    // The snapshot has taken over the flag, yet a flag change alone does not count as a new
    // version.
    EXPECT_EQ(versions, 0);

    // Undo must reach both the snapshot and the registered scene, just as the edit did.
    ASSERT_TRUE(pkg.services.undoLast());
    EXPECT_FALSE(handler->getSource().isUdim);
    EXPECT_FALSE(registered->isUdim());
}

TEST_F(ResourceSceneHandlerTest, ValidWhileTheResourceExists)
{
    ResourceScene* resource = pkg.addSceneResource("scene_primitive", "cube");
    const auto handler = handlerOf(resource);
    EXPECT_TRUE(handler->isValid());
    // takeNoHistory removes the resource from the package and hands it to the caller, who deletes
    // it. The handler notices through its box.
    delete pkg.package->content.takeNoHistory(resource);
    EXPECT_FALSE(handler->isValid());
    // The snapshot still answers.
    EXPECT_NE(handler->loadScene(SceneOptions(), {}, {}), nullptr);
}
