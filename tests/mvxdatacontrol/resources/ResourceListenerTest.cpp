#include "ResourcesFixture.h"

#include <QPointer>

#include "core/UVTileCoordinate.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using ResourcesTest::Source;

class ResourceListenerTest : public ResourcesTest::ResourcesFixture
{
protected:
    ResourceListener* listenerOf(Resource* resource)
    {
        return ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource));
    }
};

TEST_F(ResourceListenerTest, OneListenerPerLoadedResource)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    ResourceListener* first = listenerOf(resource);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(listenerOf(resource), first);
    EXPECT_EQ(resource->listenerCount(), 1u);

    // Outside the loaded packages, or for nothing, there is none.
    Resource loose;
    EXPECT_EQ(listenerOf(&loose), nullptr);
    EXPECT_EQ(loose.listenerCount(), 0u);
    EXPECT_EQ(ResourceListener::getOrCreate({}), nullptr);

    // The resource owns it: it dies with the resource.
    QPointer<ResourceListener> guard(first);
    delete package->content.takeNoHistory(resource);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ResourceListenerTest, SettingsAreReadFromTheResource)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood_$(udim).png"));
    resource->colorSpace.setValueNoHistory("sRGB");
    resource->cookedFormat.setValueNoHistory(4);
    resource->cookedQuality.setValueNoHistory(Ptv::Data::Vec<float, 1>(0.75f));
    ResourceListener* listener = listenerOf(resource);
    ASSERT_NE(listener, nullptr);

    EXPECT_EQ(listener->getIdentifier(), QStringLiteral("wood"));
    EXPECT_EQ(listener->getUid(), resource->uid.value());
    EXPECT_EQ(listener->getResourceType(), "bitmap");
    EXPECT_EQ(listener->getFormat(), QStringLiteral("PNG"));
    EXPECT_EQ(listener->getColorSpace(), "sRGB");
    EXPECT_EQ(listener->getCookedFormat(), 4u);
    EXPECT_FLOAT_EQ(listener->getCookedQuality(), 0.75f);
    EXPECT_TRUE(listener->isPremultipliedAlpha());
    EXPECT_TRUE(listener->hasPathVariables());
    EXPECT_EQ(listener->getTreeController().tree().get(), &resource->tree);
}

TEST_F(ResourceListenerTest, SourceKindAndFilePath)
{
    struct Case
    {
        Source source;
        ResourceListener::SourceKind kind;
        QString expectedPath;
    };
    const QString file = path("wood.png");
    const Case cases[] = {
        {Source::None, ResourceListener::NoSource, file},
        {Source::Linked, ResourceListener::LinkedFile, file}, // the copy's name, not "filepath"
        {Source::Embedded, ResourceListener::Embedded, file}, // its own "filepath"
    };
    int index = 0;
    for (const Case& c : cases) {
        Resource* resource = addResource("r" + std::to_string(index++), "bitmap", c.source, file, "bytes");
        ResourceListener* listener = listenerOf(resource);
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(listener->getSourceKind(), c.kind);
        EXPECT_EQ(ResourceListener::getSourceKindFromBox(ResourceListener::ResourceBox(resource)), c.kind);
        EXPECT_EQ(listener->hasSource(), c.kind != ResourceListener::NoSource);
        EXPECT_EQ(listener->getFilePath(), c.expectedPath);
        EXPECT_FALSE(listener->hasPathVariables());
    }
    EXPECT_EQ(ResourceListener::getSourceKindFromBox({}), ResourceListener::NoSource);
}

TEST_F(ResourceListenerTest, LinkedFilesAndTiles)
{
    writeFile("wood.png", "x");
    writeFile("tile_1001.png", "x");
    writeFile("tile_1012.png", "x");

    EXPECT_TRUE(listenerOf(addResource("a", "bitmap", Source::None, path("wood.png")))->checkLinkedFiles());
    EXPECT_TRUE(listenerOf(addResource("b", "bitmap", Source::Linked, path("wood.png")))->checkLinkedFiles());
    EXPECT_FALSE(listenerOf(addResource("c", "bitmap", Source::None, path("missing.png")))->checkLinkedFiles());
    EXPECT_FALSE(listenerOf(addResource("d", "bitmap", Source::None, QString()))->checkLinkedFiles());
    // Embedded bytes are no file, whatever "filepath" says.
    EXPECT_FALSE(listenerOf(addResource("e", "bitmap", Source::Embedded, path("wood.png"), "x"))->checkLinkedFiles());

    ResourceListener* tiles = listenerOf(addResource("f", "bitmap", Source::None, path("tile_$(udim).png")));
    EXPECT_TRUE(tiles->checkLinkedFiles());
    ASSERT_EQ(tiles->findTileFiles().size(), 2);
    EXPECT_EQ(tiles->findTileFiles().at(1), Ptv::Core::UVTileCoordinate(1, 1));
    EXPECT_EQ(tiles->getTileFilePaths(), (QStringList{path("tile_1001.png"), path("tile_1012.png")}));
    EXPECT_FALSE(listenerOf(addResource("g", "bitmap", Source::None, path("none_$(udim).png")))->checkLinkedFiles());
}

TEST_F(ResourceListenerTest, EachEditIsOneNamedUndoStep)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    ResourceListener* listener = listenerOf(resource);
    ASSERT_NE(listener, nullptr);

    struct Case
    {
        QString undoText;
        std::function<void()> edit;
        std::function<bool()> changed;
    };
    const Case cases[] = {
        {QStringLiteral("modify color space"), [&] { listener->setColorSpace("ACEScg"); },
         [&] { return resource->colorSpace.value() == "ACEScg"; }},
        {QStringLiteral("Modify cooked format"), [&] { listener->setCookedFormat(4); },
         [&] { return resource->cookedFormat.value() == 4u; }},
        {QStringLiteral("modify cooked quality"), [&] { listener->setCookedQuality(0.5f); },
         [&] { return resource->cookedQuality.value()[0] == 0.5f; }},
        {QStringLiteral("modify alpha premult"), [&] { listener->setPremultipliedAlpha(false); },
         [&] { return !resource->premultipliedAlpha.value(); }},
        {QStringLiteral("Relocate"), [&] { listener->relocate(path("oak.jpg")); },
         [&] { return resource->filepath.value() == path("oak.jpg").toStdString(); }},
    };
    for (const Case& c : cases) {
        const qsizetype before = s.executed.size();
        c.edit();
        ASSERT_EQ(s.executed.size(), before + 1) << c.undoText.toStdString();
        EXPECT_EQ(lastCommandName(), c.undoText);
        EXPECT_TRUE(c.changed()) << c.undoText.toStdString();
        ASSERT_TRUE(s.undoLast());
        EXPECT_FALSE(c.changed()) << c.undoText.toStdString();
        ASSERT_TRUE(s.redoLast());
        EXPECT_TRUE(c.changed()) << c.undoText.toStdString();
    }
}

TEST_F(ResourceListenerTest, RelocateFollowsTheSourceKind)
{
    struct Case
    {
        Source source;
        QString target;
        std::string format;   // "format" afterwards
        std::string filepath; // "filepath" afterwards
        std::string linked;   // the copy's file name afterwards
    };
    const std::string original = path("old.png").toStdString();
    const Case cases[] = {
        {Source::None, path("dir.x/wood.PNG"), "PNG", path("dir.x/wood.PNG").toStdString(), ""},
        {Source::None, path("noext"), "", path("noext").toStdString(), ""},
        {Source::None, QString(), "", "", ""},
        {Source::Linked, path("new.jpg"), "PNG", "/original/r3", path("new.jpg").toStdString()},
        {Source::Embedded, path("new.jpg"), "PNG", original, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        Resource* resource = addResource("r" + std::to_string(index++), "bitmap", c.source, path("old.png"), "b");
        ResourceListener* listener = listenerOf(resource);
        const qsizetype before = s.executed.size();
        listener->relocate(c.target);
        EXPECT_EQ(s.executed.size(), before + 1);
        EXPECT_EQ(lastCommandName(), QStringLiteral("Relocate"));
        EXPECT_EQ(resource->format.value(), c.format) << c.target.toStdString();
        EXPECT_EQ(resource->filepath.value(), c.filepath) << c.target.toStdString();
        if (auto* copy = resource->source.childAs<ExternalCopy>()) {
            EXPECT_EQ(copy->filename.value(), c.linked);
            EXPECT_EQ(listener->getFilePath(), c.target);
        }
    }
}

TEST_F(ResourceListenerTest, UndoingARelocationRestoresPathAndFormatTogether)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    listenerOf(resource)->relocate(path("wood.JPG"));
    ASSERT_EQ(resource->format.value(), "JPG");
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(resource->format.value(), "PNG");
    EXPECT_EQ(resource->filepath.value(), path("wood.png").toStdString());
}

TEST_F(ResourceListenerTest, CookingChangesAreAnnouncedOncePerCommit)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    resource->cookedQuality.setValueNoHistory(Ptv::Data::Vec<float, 1>(0.5f));
    ResourceListener* listener = listenerOf(resource);
    int cooking = 0;
    QObject::connect(listener, &ResourceListener::cookingAttributeChanged, [&] { ++cooking; });

    // The same value still makes an undo step and an announcement.
    listener->setCookedQuality(0.5f);
    EXPECT_EQ(cooking, 1);
    EXPECT_EQ(lastCommandName(), QStringLiteral("modify cooked quality"));
    listener->setCookedFormat(2);
    EXPECT_EQ(cooking, 2);
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(cooking, 3);

    // Other settings do not count.
    listener->setColorSpace("sRGB");
    listener->relocate(path("oak.png"));
    EXPECT_EQ(cooking, 3);
}

TEST_F(ResourceListenerTest, AnEditMadeWhileAnotherCommitsJoinsTheHistory)
{
    // A receiver of the announcement edits the resource again from inside
    // the commit of the first edit (once: not again while undoing); both
    // changes hold and undo cleanly.
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    ResourceListener* listener = listenerOf(resource);
    bool edited = false;
    QObject::connect(listener, &ResourceListener::cookingAttributeChanged, [&] {
        if (!std::exchange(edited, true))
            listener->setColorSpace("linear");
    });

    listener->setCookedFormat(4);
    EXPECT_EQ(resource->cookedFormat.value(), 4u);
    EXPECT_EQ(resource->colorSpace.value(), "linear");

    while (s.undoLast())
        s.executed.removeLast();
    EXPECT_EQ(resource->cookedFormat.value(), 0u);
    EXPECT_EQ(resource->colorSpace.value(), "");
}
