/*
 * Checks how the summary of a scene resource is loaded, kept in the resource's tree and read back.
 * A stub loader hands out a fixed summary and counts its loads, so a test can tell a summary read
 * from the tree from one loaded again. The listener tests go through a scene registry, which must
 * be added before the listener is created; other tests call the cache's read and write functions
 * directly. The tree is then inspected by path, and the command list shows whether a call wrote
 * anything. At the end the listener's invalidation signal is run through the shared table of
 * listener actions.
 */
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>

#include <gtest/gtest.h>

#include "core/VariantSettings.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/content/TreeEdits.h"
#include "mvxdatacontrol/content/TreeSettings.h"
#include "mvxdatacontrol/resources/PackageStateListener.h"
#include "mvxdatacontrol/resources/ResourceSceneListener.h"
#include "mvxdatacontrol/resources/SceneInfoCache.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneInfo.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/SceneLoad/SceneLoader.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"
#include "scene/SceneLoad/SceneMgr.h"
#include "scene/SceneLoad/SceneReader.h"

#include "../graph/GraphServicesFixture.h"
#include "support/EmitterRowSlotEdits.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::ResourceScene;
using Ptv::SceneGraph::SceneInfo;

namespace {

/// A summary with two materials and a count beyond 32 bits.
SceneInfo sampleSceneInfo()
{
    SceneInfo info;
    // Above 4294967296, so a count cut to 32 bits on its way through the text form would come back
    // different.
    info.vertexCount = 5000000000ull;
    info.faceCount = 12;
    info.usdGeomMeshCount = 2;
    info.usdGeomSubsetCount = 3;
    info.usdCameraCount = 1;
    info.usdLuxDomeLightCount = 1;
    info.usdOtherLightCount = 2;
    info.metersPerSceneUnit = 0.01;
    auto wood = std::make_shared<Ptv::SceneGraph::UserMaterialDefinition>("wood");
    wood->setColor({0.5f, 0.1f, 0.f, 1.f});
    wood->setLabel(QStringLiteral("Wood <b>"));
    auto woodInfo = std::make_shared<SceneInfo::MaterialInfo>(wood);
    // Given as 1x0 then 0x0, but the tiles are held in a std::set, which sorts them: the stored
    // text is "0x0 1x0".
    woodInfo->uvTileSets.push_back({{1, 0}, {0, 0}});
    // An empty set takes a place of its own, so the material has two sets and the second has no
    // tiles.
    woodInfo->uvTileSets.push_back({});
    info.materials.push_back(woodInfo);
    // The second material has neither colour nor label, which exercises the defaults, and its id
    // holds a non-ASCII letter, which exercises the text encoding.
    info.materials.push_back(
        std::make_shared<SceneInfo::MaterialInfo>(std::make_shared<Ptv::SceneGraph::UserMaterialDefinition>("métal")));
    return info;
}

/// Reads every format into a scene holding the stored summary.
class SummaryLoader : public Ptv::SceneLoad::SceneLoader
{
public:
    // Keeps a reference to the caller's counter, so the counter has to outlive the loader and its
    // readers.
    explicit SummaryLoader(int& loads)
        : loads(loads)
    {
    }
    // Accepts any format, so the few bytes of text written as "mesh.usd" pass for a scene.
    bool canLoad(const QByteArray&, const Ptv::SceneGraph::Options&) override { return true; }
    Ptv::SceneLoad::SceneReader* createReader(QIODevice*, const QByteArray&) override
    {
        // Ignores the device and its bytes. The count goes up in read(), not when the reader is
        // made, so it tells how many scenes were really read.
        struct Reader : Ptv::SceneLoad::SceneReader
        {
            explicit Reader(int& loads)
                : loads(loads)
            {
            }
            Ptv::SceneGraph::Scene* read(const Ptv::SceneGraph::Options& options, Ptv::Core::AbstractProgressManager*) override
            {
                ++loads;
                auto* scene = new Ptv::SceneGraph::Scene(options);
                scene->setSceneInfo(sampleSceneInfo());
                return scene;
            }
            int& loads;
        };
        return new Reader(loads);
    }
    std::vector<Ptv::SceneLoad::SceneFormat> getSupportedFormats() override { return {}; }

    int& loads;
};

// A live package with one scene resource that refers to a real file on disk, since the stored
// summary is tied to that file's name, size and time. No scene registry exists until a test calls
// addSceneMgr, so a test can also see what happens without one.
class SceneResourceListenerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mesh = pkg.path(QStringLiteral("mesh.usd"));
        ASSERT_TRUE(TestSupport::writeFile(mesh, "a mesh"));
        resource = pkg.addSceneResource("usd", QByteArray());
        // Without a source the resource refers to its scene through filepath, which the tests
        // later point at other files.
        resource->source.setNoHistory(nullptr);
        resource->filepath.setValueNoHistory(mesh.toStdString());
        // A fixed uid makes the end of the scene id known: "/77".
        resource->uid.setValueNoHistory(77);
    }

    /// A scene registry whose loads give the sample summary.
    QSharedPointer<Ptv::SceneLoad::SceneMgr> addSceneMgr()
    {
        // The loader gets the fixture's counter by reference; the list of loaders is then moved
        // into the loader manager.
        std::vector<Ptv::SceneLoad::SceneLoader*> loaders{new SummaryLoader(loads)};
        auto loaderMgr = QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr>::create(std::move(loaders));
        return pkg.services.registration.add(new Ptv::SceneLoad::SceneMgr(loaderMgr));
    }
    /// Detaches and deletes the resource's listener (a later one starts
    /// afresh).
    void dropListener()
    {
        // find() creates nothing, so dropping is harmless when there is no listener. The listener
        // is detached before it is deleted, so the resource is not left with a pointer to a dead
        // one.
        if (ResourceSceneListener* listener = ResourceSceneListener::find(resource)) {
            resource->removeListener(listener);
            delete listener;
        }
    }
    /// The stored value at the path below "sceneInfo/cachedSceneInfo".
    QString stored(const QString& key) const
    {
        auto* group = dynamic_cast<Ptv::MVXData::Content::TreeList*>(
            TreeEdits::lookup(resource->tree, {"sceneInfo"}));
        if (!group)
            return QStringLiteral("<none>");
        const QVariantMap values = TreeSettings(TreeSettings::TreeBox(&group->children)).values();
        return values.value(QStringLiteral("cachedSceneInfo/") + key, QStringLiteral("<none>")).toString();
    }
    // Looks the group up without creating it, so that the check does not change what it checks.
    bool hasSceneInfoGroup() const { return TreeEdits::lookup(resource->tree, {"sceneInfo"}) != nullptr; }

    GraphServicesFixture::Package pkg;
    QString mesh;
    ResourceScene* resource = nullptr;
    int loads = 0;
};

} // namespace

TEST_F(SceneResourceListenerTest, OneListenerPerResourceWithItsSceneId)
{
    // find() answers null until getOrCreate() has made the listener; after that both give the same
    // one, whether the resource is passed as a pointer or in a box.
    EXPECT_EQ(ResourceSceneListener::find(resource), nullptr);
    ResourceSceneListener* listener = ResourceSceneListener::getOrCreate(resource);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(ResourceSceneListener::getOrCreate(ResourceSceneListener::ResourceBox(resource)), listener);
    EXPECT_EQ(ResourceSceneListener::find(resource), listener);
    EXPECT_EQ(listener->getSceneId(), pkg.package->fileUID.value() + "/77");
    // The fixture adds no registry by itself, so the listener has nowhere to register.
    EXPECT_FALSE(listener->isRegistered()) << "no scene registry";

    // A resource outside a package has no package uid to build an id from, so the id is empty, as
    // it is for null.
    ResourceScene detached;
    EXPECT_TRUE(buildSceneResourceId(&detached).empty());
    EXPECT_TRUE(buildSceneResourceId(nullptr).empty());
}

TEST_F(SceneResourceListenerTest, WithoutASceneNothingIsStored)
{
    // Created before the summary is asked for, so it is already listening if the request were to
    // modify the package.
    PackageStateListener* state = PackageStateListener::getOrCreate(pkg.package);
    const auto commands = pkg.services.executed.size();
    ResourceSceneListener* listener = ResourceSceneListener::getOrCreate(resource);
    const SceneInfo* info = listener->getSceneInfo(nullptr);
    // The answer is an empty summary rather than null, so callers need no check for a missing
    // scene.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->vertexCount, 0u);
    EXPECT_TRUE(info->materials.empty());
    EXPECT_EQ(listener->getSceneInfo(nullptr), info) << "held";
    EXPECT_FALSE(hasSceneInfoGroup()) << "an empty summary is not stored, and reading creates no group";
    EXPECT_EQ(pkg.services.executed.size(), commands);
    EXPECT_FALSE(state->isModified());
}

TEST_F(SceneResourceListenerTest, TheLoadedSummaryIsStoredOnceAndReadBack)
{
    // Has to come before the listener, which is expected to be registered as soon as it is
    // created.
    const auto sceneMgr = addSceneMgr();
    ResourceSceneListener* listener = ResourceSceneListener::getOrCreate(resource);
    ASSERT_TRUE(listener->isRegistered());
    // The registry knows the id; the scene is loaded on the first request.
    const SceneInfo* info = listener->getSceneInfo(nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(info->vertexCount, 5000000000ull);
    ASSERT_EQ(info->materials.size(), 2u);
    // The whole summary goes into the tree with one command, not one for each value.
    EXPECT_EQ(pkg.services.commandsNamed("Write new Tree values").size(), 1);

    // Computed here from the same file, so the stored size and time are compared with the real
    // ones rather than with fixed numbers.
    const SceneInfoCacheKey key = SceneInfoCacheKey::ofFile(mesh);
    EXPECT_EQ(stored("version"), QStringLiteral("3"));
    EXPECT_EQ(stored("cacheKey/fileName"), QStringLiteral("mesh.usd"));
    EXPECT_EQ(stored("cacheKey/fileSize"), QString::number(key.fileSize));
    EXPECT_EQ(stored("cacheKey/lastModifiedTime"), QString::number(key.lastModifiedTime));
    EXPECT_EQ(stored("sceneInfo/vertexCount"), QStringLiteral("5000000000")) << "counts are stored whole";
    EXPECT_EQ(stored("sceneInfo/usdOtherLightCount"), QStringLiteral("2"));
    EXPECT_EQ(stored("sceneInfo/materials/size"), QStringLiteral("2"));
    // Array entries are numbered from 1 in the tree: materials[0] is stored below "materials/1".
    EXPECT_EQ(stored("sceneInfo/materials/1/materialId"), QStringLiteral("wood"));
    // The float 0.1f is written with nine significant digits, 0.100000001, enough to give the same
    // float when read back.
    EXPECT_EQ(stored("sceneInfo/materials/1/materialColor"), QStringLiteral("ColorRGBA(0.5,0.100000001,0,1)"));
    EXPECT_EQ(stored("sceneInfo/materials/1/materialLabel"), QStringLiteral("Wood <b>"));
    EXPECT_EQ(stored("sceneInfo/materials/1/uvTileSets/size"), QStringLiteral("2"));
    EXPECT_EQ(stored("sceneInfo/materials/1/uvTileSets/1/uvTiles"), QStringLiteral("0x0 1x0"));
    // The empty tile set is counted in the size of 2 but has no text of its own.
    EXPECT_EQ(stored("sceneInfo/materials/1/uvTileSets/2/uvTiles"), QStringLiteral("<none>"));
    EXPECT_EQ(stored("sceneInfo/materials/2/materialId"), QString::fromUtf8("métal"));
    // A material without a label stores none.
    EXPECT_EQ(stored("sceneInfo/materials/2/materialLabel"), QStringLiteral("<none>"));

    // Invalidated by the registry: dropped once, then read from the store
    // (the file did not change) without loading again.
    int invalidated = 0;
    listener->sceneInfoInvalidated.connect([&invalidated] { ++invalidated; });
    // An id other than the listener's own is ignored, and the held summary stays.
    listener->onSceneInvalidated("another id");
    EXPECT_EQ(invalidated, 0);
    // The registry passes the id on to the listener, which drops its summary and announces it.
    sceneMgr->invalidateScene(listener->getSceneId());
    EXPECT_EQ(invalidated, 1);
    const auto commands = pkg.services.executed.size();
    // The pointer got earlier is not used again: the summary it named was dropped, so a new one is
    // asked for.
    const SceneInfo* again = listener->getSceneInfo(nullptr);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(pkg.services.executed.size(), commands) << "reading writes nothing";
    EXPECT_EQ(again->vertexCount, 5000000000ull);

    // A later listener reads the store too.
    dropListener();
    // The new listener holds nothing yet. That the load count stays 1 shows that the summary came
    // from the tree, so the store outlives the listener.
    const SceneInfo* later = ResourceSceneListener::getOrCreate(resource)->getSceneInfo(nullptr);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(later->vertexCount, 5000000000ull);
    ASSERT_EQ(later->materials.size(), 2u);
    EXPECT_EQ(pkg.services.executed.size(), commands);
}

TEST_F(SceneResourceListenerTest, StoredSummaryRoundTrips)
{
    // Writes straight through the cache, with neither listener nor registry, so the test covers
    // the stored form alone.
    ASSERT_TRUE(SceneInfoCache::writeCachedSceneInfo(ResourceSceneListener::ResourceBox(resource), sampleSceneInfo(),
                                                     nullptr));
    SceneInfo read;
    const auto commands = pkg.services.executed.size();
    ASSERT_TRUE(SceneInfoCache::readCachedSceneInfo(read, ResourceSceneListener::ResourceBox(resource)));
    EXPECT_EQ(pkg.services.executed.size(), commands) << "reading (the empty tile set too) writes nothing";
    // Looked up after the read, to show that reading the set without tiles did not create the
    // missing node.
    EXPECT_EQ(stored("sceneInfo/materials/1/uvTileSets/2/uvTiles"), QStringLiteral("<none>"));
    EXPECT_EQ(read.vertexCount, 5000000000ull);
    EXPECT_EQ(read.faceCount, 12u);
    EXPECT_EQ(read.usdGeomMeshCount, 2u);
    EXPECT_EQ(read.usdGeomSubsetCount, 3u);
    EXPECT_EQ(read.usdCameraCount, 1u);
    EXPECT_EQ(read.usdLuxDomeLightCount, 1u);
    EXPECT_EQ(read.usdOtherLightCount, 2u);
    EXPECT_DOUBLE_EQ(read.metersPerSceneUnit, 0.01);
    ASSERT_EQ(read.materials.size(), 2u);
    // The material comes back through a base pointer; id, label and colour are compared on the
    // user material it has to be.
    const auto* wood = dynamic_cast<const Ptv::SceneGraph::UserMaterialDefinition*>(read.materials[0]->material.get());
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->getId(), "wood");
    EXPECT_EQ(wood->getLabel(), QStringLiteral("Wood <b>"));
    EXPECT_EQ(wood->getColor(), (Ptv::SceneGraph::MaterialColor{0.5f, 0.1f, 0.f, 1.f}));
    ASSERT_EQ(read.materials[0]->uvTileSets.size(), 2u);
    // Sets compare by content, so the order in which the tiles are listed does not matter.
    EXPECT_EQ(read.materials[0]->uvTileSets[0], (std::set<Ptv::Core::UVTileCoordinate>{{0, 0}, {1, 0}}));
    EXPECT_TRUE(read.materials[0]->uvTileSets[1].empty());
    const auto* metal = dynamic_cast<const Ptv::SceneGraph::UserMaterialDefinition*>(read.materials[1]->material.get());
    EXPECT_EQ(metal->getId(), "métal");
    // This material was given no colour, so it must come back equal to a default one.
    EXPECT_EQ(metal->getColor(), Ptv::SceneGraph::MaterialColor{}) << "zero colour stored and read";

    // Without materials: no size, nothing read.
    ASSERT_TRUE(SceneInfoCache::writeCachedSceneInfo(ResourceSceneListener::ResourceBox(resource), SceneInfo(), nullptr));
    // Writing again replaces the earlier summary: the size of 2 stored before is gone.
    EXPECT_EQ(stored("sceneInfo/materials/size"), QStringLiteral("<none>"));
    // "read" still holds two materials from the first read, so the empty list shows that reading
    // replaces the content instead of adding to it.
    ASSERT_TRUE(SceneInfoCache::readCachedSceneInfo(read, ResourceSceneListener::ResourceBox(resource)));
    EXPECT_TRUE(read.materials.empty());
}

TEST_F(SceneResourceListenerTest, TheStoreBelongsToTheFileItWasComputedFrom)
{
    const ResourceSceneListener::ResourceBox box(resource);
    ASSERT_TRUE(SceneInfoCache::writeCachedSceneInfo(box, sampleSceneInfo(), nullptr));
    SceneInfo read;

    // Same name, size and time in another folder: still the same file.
    QDir(pkg.path(QString())).mkdir(QStringLiteral("moved"));
    const QString moved = pkg.path(QStringLiteral("moved/mesh.usd"));
    ASSERT_TRUE(QFile::copy(mesh, moved));
    QFile movedFile(moved);
    ASSERT_TRUE(movedFile.open(QIODevice::ReadWrite));
    // A copy may get a modification time of its own, so the original's is set on it; otherwise the
    // key would differ by time and the test could not show that the folder does not matter.
    ASSERT_TRUE(movedFile.setFileTime(QFileInfo(mesh).lastModified(), QFileDevice::FileModificationTime));
    movedFile.close();
    resource->filepath.setValueNoHistory(moved.toStdString());
    // The key holds the file name without its folder, so "moved/mesh.usd" still matches
    // "mesh.usd".
    EXPECT_TRUE(SceneInfoCache::readCachedSceneInfo(read, box));

    // Another name: not.
    const QString renamed = pkg.path(QStringLiteral("moved/other.usd"));
    ASSERT_TRUE(QFile::copy(moved, renamed));
    resource->filepath.setValueNoHistory(renamed.toStdString());
    EXPECT_FALSE(SceneInfoCache::readCachedSceneInfo(read, box));

    // Touched: stale, and nothing is removed.
    resource->filepath.setValueNoHistory(mesh.toStdString());
    QFile touched(mesh);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // A full minute ahead, so the time differs from the stored one even on a file system with
    // coarse time stamps.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    // Cleared because the successful read above filled it; the 0 checked below then shows that a
    // failed read leaves its target alone.
    read = SceneInfo();
    EXPECT_FALSE(SceneInfoCache::readCachedSceneInfo(read, box));
    EXPECT_EQ(read.vertexCount, 0u) << "left as it was";
    // The outdated store is still in the tree: reading rejects it but does not delete it.
    EXPECT_EQ(stored("version"), QStringLiteral("3"));

    // Another version: not read.
    EXPECT_EQ(SceneInfoCache::writeCachedSceneInfo(box, sampleSceneInfo(), nullptr), true);
    auto* version = dynamic_cast<Ptv::MVXData::Content::TreeValueStr*>(
        TreeEdits::lookup(resource->tree, {"sceneInfo", "cachedSceneInfo", "version"}));
    ASSERT_NE(version, nullptr);
    // Set behind the cache's back: the store was written with "3".
    version->value.setValueNoHistory("2");
    EXPECT_FALSE(SceneInfoCache::readCachedSceneInfo(read, box));

    // No file: neither read nor written.
    resource->filepath.setValueNoHistory(pkg.path(QStringLiteral("missing.usd")).toStdString());
    // The key is made from the file, so without a file there is nothing to tie a summary to and
    // both calls fail.
    EXPECT_FALSE(SceneInfoCache::writeCachedSceneInfo(box, sampleSceneInfo(), nullptr));
    EXPECT_FALSE(SceneInfoCache::readCachedSceneInfo(read, box));
}

TEST_F(SceneResourceListenerTest, ReadingAnotherGroupWritesNothing)
{
    auto settings = QSharedPointer<Ptv::Core::VariantSettings>::create();
    settings->setValue(QStringLiteral("somethingElse"), QStringLiteral("kept"));
    // Creates the "sceneInfo" group with a foreign value in it. The reader thus finds the parent
    // group but no "cachedSceneInfo" below it.
    TreeController(TreeController::TreeBox(&resource->tree)).setValues(settings, TreePath{"sceneInfo"}, false);
    const auto commands = pkg.services.executed.size();
    SceneInfo read;
    EXPECT_FALSE(SceneInfoCache::readCachedSceneInfo(read, ResourceSceneListener::ResourceBox(resource)));
    EXPECT_EQ(pkg.services.executed.size(), commands);
    // The failed read must not leave an empty group behind.
    EXPECT_EQ(TreeEdits::lookup(resource->tree, {"sceneInfo", "cachedSceneInfo"}), nullptr);
}

TEST_F(SceneResourceListenerTest, HostileArraySizesReadOnlyWhatIsStored)
{
    const ResourceSceneListener::ResourceBox box(resource);
    ASSERT_TRUE(SceneInfoCache::writeCachedSceneInfo(box, sampleSceneInfo(), nullptr));
    auto* size = dynamic_cast<Ptv::MVXData::Content::TreeValueStr*>(
        TreeEdits::lookup(resource->tree, {"sceneInfo", "cachedSceneInfo", "sceneInfo", "materials", "size"}));
    ASSERT_NE(size, nullptr);
    // Claims two billion materials where two are stored. Trusting the number would mean building
    // that many entries.
    size->value.setValueNoHistory("2000000000");
    SceneInfo read;
    // The read still succeeds. The two stored materials have to be there, and the bound allows at
    // most 4096 more: 4098 in all, far from the claimed number.
    ASSERT_TRUE(SceneInfoCache::readCachedSceneInfo(read, box));
    EXPECT_GE(read.materials.size(), 2u);
    EXPECT_LE(read.materials.size(), 2u + 4096u);
}

TEST_F(SceneResourceListenerTest, ColourTexts)
{
    EXPECT_EQ(SceneInfoCache::colorToText({0.5f, 0.1f, 0.f, 1.f}), QStringLiteral("ColorRGBA(0.5,0.100000001,0,1)"));
    // These four values are exact in binary, so the parsed colour can be compared for equality.
    EXPECT_EQ(SceneInfoCache::colorFromText(QStringLiteral("ColorRGBA(0.25,1,0,0.5)")),
              (Ptv::SceneGraph::MaterialColor{0.25f, 1.f, 0.f, 0.5f}));
    // Each text breaks one rule: nothing at all, another prefix, three numbers instead of four, a
    // letter for a number, a missing closing bracket. Each gives the default colour, not a partly
    // filled one.
    for (const char* text : {"", "ColorRGB(1,1,1)", "ColorRGBA(1,1,1)", "ColorRGBA(a,1,1,1)", "ColorRGBA(1,1,1,1"})
        EXPECT_EQ(SceneInfoCache::colorFromText(QString::fromLatin1(text)), Ptv::SceneGraph::MaterialColor{}) << text;
}

TEST_F(SceneResourceListenerTest, SetIsUdimIsOneUndoStepPerCall)
{
    ResourceSceneListener* listener = ResourceSceneListener::getOrCreate(resource);
    listener->setIsUdim(true);
    EXPECT_TRUE(listener->isUdim());
    // The same value again is still a command, so two are counted below.
    listener->setIsUdim(true);
    EXPECT_EQ(pkg.services.commandsNamed("Set whether Mesh is Udim").size(), 2);
    ASSERT_TRUE(pkg.services.undoLast());
    // The undone command stays last in the list. It is taken out by hand so that the next undoLast
    // reaches the first call.
    pkg.services.executed.removeLast();
    ASSERT_TRUE(pkg.services.undoLast());
    // Both calls are undone now, so the value is the one from before the first.
    EXPECT_FALSE(listener->isUdim());
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// The listener of the fixture's scene resource, its summary read through a
/// scene registry (a listener may drop the resource's listener): the
/// registry invalidating the scene is what each call announces.
class SceneInfoPoint : public TestSupport::EmitterPoint
{
public:
    SceneInfoPoint()
    {
        // The world is a plain member here, not a test run by the framework, so its SetUp is
        // called by hand. The registry comes next and the listener last, so that the listener
        // finds the registry when it is created.
        m_world.SetUp();
        m_sceneMgr = m_world.addSceneMgr();
        m_listener = ResourceSceneListener::getOrCreate(m_world.resource);
        // The pointer is cleared as well, since it names the listener just deleted.
        drop = [this] {
            m_world.dropListener();
            m_listener = nullptr;
        };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        // The returned function holds the connection by value. A connection does not keep its
        // signal alive, so disconnecting after the listener is gone does nothing.
        boost::signals2::connection connection = m_listener->sceneInfoInvalidated.connect([heard] { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override
    {
        // Read first: only a summary held is dropped and announced.
        (void)m_listener->getSceneInfo(nullptr);
        // The summary is dropped here, so the next call has to read it again before it can
        // announce anything; it then comes from the tree.
        m_sceneMgr->invalidateScene(m_listener->getSceneId());
    }

private:
    // Makes the protected helpers of the test class reachable from the point, and defines
    // TestBody, which is pure virtual in the base, so that the class can be instantiated.
    struct World : SceneResourceListenerTest
    {
        using SceneResourceListenerTest::addSceneMgr;
        using SceneResourceListenerTest::dropListener;
        using SceneResourceListenerTest::resource;
        using SceneResourceListenerTest::SetUp;
        void TestBody() override {}
    };

    // Declared first and so destroyed last: the point's share of the registry is released before
    // the package and its services go.
    World m_world;
    QSharedPointer<Ptv::SceneLoad::SceneMgr> m_sceneMgr;
    ResourceSceneListener* m_listener = nullptr;
};

const std::vector<TestSupport::EmitterRow>& sceneInfoRows()
{
    // Built once, on the first call. A row holds a function that makes a point, so each use starts
    // with a world of its own.
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"ResourceSceneListener sceneInfoInvalidated", [] { return std::make_unique<SceneInfoPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(SceneInfoListenerActionsTest, sceneInfoRows);
