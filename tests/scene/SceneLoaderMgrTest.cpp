/*
 * Runs a loader manager over fake loaders to check which loader serves a format, who frees loaders
 * and readers, and how the formats reach the resource format registry. A load asks the loaders in
 * list order, the first one that accepts makes a reader, and the reader's read leaves that
 * loader's name in a shared journal. Loaders and readers count their own end there too, so the
 * journal has to be declared before the manager and outlive it. The last test works on the shared
 * component table and format registry, and takes its entries out again at the end.
 */
#include "core/ComponentsTable.h"
#include "core/ResourceFormats.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneLoader.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"
#include "scene/SceneLoad/SceneReader.h"

#include <QBuffer>

#include <gtest/gtest.h>

using Ptv::SceneGraph::Options;
using Ptv::SceneGraph::Scene;
using Ptv::SceneLoad::SceneFormat;
using Ptv::SceneLoad::SceneLoader;
using Ptv::SceneLoad::SceneLoaderMgr;
using Ptv::SceneLoad::SceneReader;

namespace {

// What the test loaders saw, shared by all of them.
struct Journal
{
    // Raised by the loaders' destructors. The tests never delete a loader, so the count shows that
    // the manager owns the raw pointers it was given.
    int deletedLoaders = 0;
    int deletedReaders = 0;
    // One entry for each read, in call order, including reads that gave no scene.
    QStringList readBy;
};

class TestReader : public SceneReader
{
public:
    TestReader(Journal& journal, QString name, bool producesScene)
        : journal(journal)
        , name(std::move(name))
        , producesScene(producesScene)
    {
    }
    ~TestReader() override { ++journal.deletedReaders; }

    Scene* read(const Options& options, Ptv::Core::AbstractProgressManager*) override
    {
        // Noted before the outcome is known, so a read that returns null is still seen.
        journal.readBy.append(name);
        // The options travel into the scene, where a test can find what it passed to loadScene.
        return producesScene ? new Scene(options) : nullptr;
    }

private:
    Journal& journal;
    QString name;
    bool producesScene;
};

class TestLoader : public SceneLoader
{
public:
    // With producesScene false the loader still accepts its formats, but its readers return null.
    TestLoader(Journal& journal, QString name, QList<SceneFormat> formats, bool producesScene = true)
        : journal(journal)
        , name(std::move(name))
        , formats(std::move(formats))
        , producesScene(producesScene)
    {
    }
    ~TestLoader() override { ++journal.deletedLoaders; }

    bool canLoad(const QByteArray& format, const Options&) override
    {
        // as_const keeps the loop from detaching the implicitly shared list.
        for (const SceneFormat& known : std::as_const(formats)) {
            if (known.hasExtension(QString::fromUtf8(format)))
                return true;
        }
        return false;
    }
    SceneReader* createReader(QIODevice*, const QByteArray&) override
    {
        return new TestReader(journal, name, producesScene);
    }
    // Keeps order and repeats, which the format collection test relies on.
    std::vector<SceneFormat> getSupportedFormats() override { return {formats.begin(), formats.end()}; }

private:
    Journal& journal;
    QString name;
    QList<SceneFormat> formats;
    bool producesScene;
};

/// Accepts every format and hands out no reader.
class ReaderlessLoader : public SceneLoader
{
public:
    bool canLoad(const QByteArray&, const Options&) override { return true; }
    SceneReader* createReader(QIODevice*, const QByteArray&) override { return nullptr; }
    std::vector<SceneFormat> getSupportedFormats() override { return {}; }
};

SceneFormat format(const QString& name, const QString& extension)
{
    return SceneFormat(name, {extension});
}

} // namespace

TEST(SceneLoaderMgr, WithoutLoadersHasNoFormatAndLoadsNothing)
{
    SceneLoaderMgr manager({});
    EXPECT_TRUE(manager.getSupportedFormats().empty());
    QBuffer buffer;
    EXPECT_EQ(manager.loadScene(&buffer, "usd", Options(), {}), nullptr);
}

TEST(SceneLoaderMgr, CollectsFormatsInLoaderOrderKeepingDuplicates)
{
    Journal journal;
    {
        // The loaders are plain pointers until the manager takes the vector; nothing here deletes
        // them.
        std::vector<SceneLoader*> loaders{
            new TestLoader(journal, "A", {format("A1", "a1"), format("A2", "a2")}),
            new TestLoader(journal, "B", {format("B1", "b1"), format("A1", "a1")}),
        };
        SceneLoaderMgr manager(std::move(loaders));
        QStringList names;
        for (const SceneFormat& known : manager.getSupportedFormats())
            names.append(known.name);
        EXPECT_EQ(names, (QStringList{"A1", "A2", "B1", "A1"}));
    }
    // Checked after the inner scope, because the loaders end with the manager.
    EXPECT_EQ(journal.deletedLoaders, 2);
}

TEST(SceneLoaderMgr, OnlyTheFirstAcceptingLoaderReads)
{
    Journal journal;
    Options options;
    options.forceMeshPreparation = true;
    {
        std::vector<SceneLoader*> loaders{
            new TestLoader(journal, "A", {format("A", "obj")}, /*producesScene*/ false),
            new TestLoader(journal, "B", {format("B", "obj"), format("B", "fbx")}),
        };
        SceneLoaderMgr manager(std::move(loaders));
        QBuffer buffer;

        // A accepts obj but reads nothing: B is not asked.
        EXPECT_EQ(manager.loadScene(&buffer, "obj", options, {}), nullptr);
        // A does not know fbx, so the search goes on to B.
        const std::shared_ptr<Scene> scene = manager.loadScene(&buffer, "fbx", options, {});
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->getOptions().forceMeshPreparation);
        EXPECT_EQ(manager.loadScene(&buffer, "abc", options, {}), nullptr);
        // Three loads leave two entries: nobody accepts abc, so no reader is made for it.
        EXPECT_EQ(journal.readBy, (QStringList{"A", "B"}));
        // The manager is still alive here, so the readers went with their loads.
        EXPECT_EQ(journal.deletedReaders, 2);
    }
    EXPECT_EQ(journal.deletedLoaders, 2);
}

TEST(SceneLoaderMgr, ALoaderWithoutReaderLoadsNothing)
{
    Journal journal;
    SceneLoaderMgr manager({new ReaderlessLoader, new TestLoader(journal, "B", {format("B", "obj")})});
    QBuffer buffer;
    EXPECT_EQ(manager.loadScene(&buffer, "obj", Options(), {}), nullptr);
    EXPECT_TRUE(journal.readBy.isEmpty()) << "the first accepting loader answers alone";
}

TEST(SceneLoaderMgr, HandsItsFormatsToTheResourceFormatRegistry)
{
    using Ptv::Core::ComponentsTable;
    using Ptv::MVXDataControl::ResourceFormats;
    Journal journal;

    // Without a scene loader service there is no "scene" kind.
    ResourceFormats::destroy();
    EXPECT_TRUE(ResourceFormats::instance()->formats("scene").isEmpty());

    // A manager with no loader reports nothing: still no kind.
    QSharedPointer<SceneLoaderMgr> empty = ComponentsTable::addComponent(new SceneLoaderMgr({}));
    // Destroying the registry makes the next instance() gather formats anew; otherwise the earlier
    // empty answer could simply be repeated.
    ResourceFormats::destroy();
    EXPECT_TRUE(ResourceFormats::instance()->formats("scene").isEmpty());
    // Taken out before the next manager is added, so that the lookup cannot find the empty one.
    ComponentsTable::removeComponent(ComponentsTable::instance(), empty);
    empty.reset();

    QSharedPointer<SceneLoaderMgr> manager = ComponentsTable::addComponent(new SceneLoaderMgr(
        {new TestLoader(journal, "A", {format("Autodesk FBX", "fbx"), format("Wavefront OBJ", "obj")})}));
    ResourceFormats::destroy();
    ResourceFormats* registry = ResourceFormats::instance();
    QStringList imported;
    for (const SceneFormat& known : registry->formats("scene"))
        imported.append(known.name);
    EXPECT_EQ(imported, (QStringList{"Autodesk FBX", "Wavefront OBJ"}));
    EXPECT_EQ(registry->exportFormats("scene").size(), 2);
    // Neither the name nor the case of the extension matters: "any" with "FBX" finds the kind of
    // "fbx".
    EXPECT_EQ(registry->kindOf(format("any", "FBX")), "scene");
    // The kinds stay in name order: scene between font and svg.
    const QList<SceneFormat> all = registry->formats(std::string());
    const qsizetype fbx = all.indexOf(format("Autodesk FBX", "fbx"));
    EXPECT_GT(fbx, 0);
    // The two scene formats are neighbours: FBX at fbx, OBJ at fbx + 1, so the first svg format is
    // at fbx + 2.
    EXPECT_EQ(all.value(fbx + 2).name, "SVG");

    // The table and this test both hold the manager; its loader is deleted once both let go.
    ComponentsTable::removeComponent(ComponentsTable::instance(), manager);
    manager.reset();
    ResourceFormats::destroy();
    EXPECT_EQ(journal.deletedLoaders, 1);
}
