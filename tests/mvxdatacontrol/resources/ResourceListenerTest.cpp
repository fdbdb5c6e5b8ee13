/*
 * Tests the listener attached to a resource in a loaded package: reading its settings, editing
 * them as undo steps, finding its files and handing out resolvers that read its bytes. Edits go
 * through the listener into the resource, and the tests then check the resource's own fields, the
 * list of executed commands and the announced signals. What a path means depends on the source
 * kind, which may be none, a linked copy or embedded data. A path without variables has one
 * resolver for every tile, while a path with variables has one per tile. Weak handles are used to
 * see which resolvers the listener itself keeps alive.
 */
#include "ResourcesFixture.h"

#include <functional>

#include <QPointer>

#include "core/UVTileCoordinate.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/EmbeddedData.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using ResourcesTest::Source;

class ResourceListenerTest : public ResourcesTest::ResourcesFixture
{
protected:
    // Returns the one listener of a resource, creating it on the first call, or null for a
    // resource outside the loaded packages. Tests that use the result without a check rely on
    // addResource having placed the resource in the package.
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
    // Asking for a listener in vain leaves nothing attached to the resource.
    EXPECT_EQ(loose.listenerCount(), 0u);
    EXPECT_EQ(ResourceListener::getOrCreate({}), nullptr);

    // The resource owns it: it dies with the resource.
    QPointer<ResourceListener> guard(first);
    // Taking the resource out of the content hands its ownership to the caller, hence the delete.
    // The QPointer clears itself when the listener is destroyed, so it can be tested afterwards.
    delete package->content.takeNoHistory(resource);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ResourceListenerTest, SettingsAreReadFromTheResource)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood_$(udim).png"));
    resource->colorSpace.setValueNoHistory("sRGB");
    resource->cookedFormat.setValueNoHistory(4);
    // The quality is stored as a vector of one float, while the listener takes and returns a plain
    // float.
    resource->cookedQuality.setValueNoHistory(Ptv::Data::Vec<float, 1>(0.75f));
    ResourceListener* listener = listenerOf(resource);
    ASSERT_NE(listener, nullptr);

    EXPECT_EQ(listener->getIdentifier(), QStringLiteral("wood"));
    EXPECT_EQ(listener->getUid(), resource->uid.value());
    EXPECT_EQ(listener->getResourceType(), "bitmap");
    // The format is reported in capitals although the extension in the path is in lower case.
    EXPECT_EQ(listener->getFormat(), QStringLiteral("PNG"));
    EXPECT_EQ(listener->getColorSpace(), "sRGB");
    EXPECT_EQ(listener->getCookedFormat(), 4u);
    EXPECT_FLOAT_EQ(listener->getCookedQuality(), 0.75f);
    EXPECT_TRUE(listener->isPremultipliedAlpha());
    EXPECT_TRUE(listener->hasPathVariables());
    // Compares addresses: the tree controller has to work on the resource's own tree, not on a
    // copy.
    EXPECT_EQ(listener->getTreeController().tree().get(), &resource->tree);
    // Set after the listener was created, so the label read back shows that the attributes
    // controller does not keep an earlier value.
    resource->attributes.label.setValueNoHistory("Wood");
    EXPECT_EQ(listener->getAttributesController().getLabel(), "Wood");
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
    // Numbers the resources r0, r1 and r2, which keeps their identifiers distinct within the
    // package.
    int index = 0;
    for (const Case& c : cases) {
        Resource* resource = addResource("r" + std::to_string(index++), "bitmap", c.source, file, "bytes");
        ResourceListener* listener = listenerOf(resource);
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(listener->getSourceKind(), c.kind);
        // The static form needs just the box and has to agree with the listener's own answer.
        EXPECT_EQ(ResourceListener::getSourceKindFromBox(ResourceListener::ResourceBox(resource)), c.kind);
        // A resource with a path but no source object still counts as having no source, as the
        // first case shows.
        EXPECT_EQ(listener->hasSource(), c.kind != ResourceListener::NoSource);
        EXPECT_EQ(listener->getFilePath(), c.expectedPath);
        EXPECT_FALSE(listener->hasPathVariables());
    }
    // An empty box is accepted and reads as having no source.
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
    // An empty path counts as a missing file.
    EXPECT_FALSE(listenerOf(addResource("d", "bitmap", Source::None, QString()))->checkLinkedFiles());
    // Embedded bytes are no file, whatever "filepath" says.
    EXPECT_FALSE(listenerOf(addResource("e", "bitmap", Source::Embedded, path("wood.png"), "x"))->checkLinkedFiles());

    ResourceListener* tiles = listenerOf(addResource("f", "bitmap", Source::None, path("tile_$(udim).png")));
    // Two tiles on disk are enough for the check to succeed; the pattern does not need a file for
    // every possible tile.
    EXPECT_TRUE(tiles->checkLinkedFiles());
    ASSERT_EQ(tiles->findTileFiles().size(), 2);
    // UDIM numbers are 1001 + u + 10 * v, so 1012 is u = 1 and v = 1. The list is ordered by tile,
    // with 1001 at index 0.
    EXPECT_EQ(tiles->findTileFiles().at(1), Ptv::Core::UVTileCoordinate(1, 1));
    EXPECT_EQ(tiles->getTileFilePaths(), (QStringList{path("tile_1001.png"), path("tile_1012.png")}));
    // A pattern that matches no file at all fails, just like a plain path to a missing file.
    EXPECT_FALSE(listenerOf(addResource("g", "bitmap", Source::None, path("none_$(udim).png")))->checkLinkedFiles());
}

TEST_F(ResourceListenerTest, EachEditIsOneNamedUndoStep)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    ResourceListener* listener = listenerOf(resource);
    ASSERT_NE(listener, nullptr);

    struct Case
    {
        // Compared exactly, including the capitals, which differ from one command to the next.
        QString undoText;
        std::function<void()> edit;
        // Tells whether the edited value is in place. Each case has to set a value other than the
        // one the resource starts with, or the check after the undo would fail.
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
        // Taken anew for each case, because the steps of earlier cases stay in the list.
        const qsizetype before = s.executed.size();
        c.edit();
        // Stops the test on a wrong count, since the undo below would otherwise act on some other
        // step.
        ASSERT_EQ(s.executed.size(), before + 1) << c.undoText.toStdString();
        EXPECT_EQ(lastCommandName(), c.undoText);
        EXPECT_TRUE(c.changed()) << c.undoText.toStdString();
        ASSERT_TRUE(s.undoLast());
        EXPECT_FALSE(c.changed()) << c.undoText.toStdString();
        // Redoing leaves the edit applied when the next case starts. That does no harm because
        // each case changes a different setting.
        ASSERT_TRUE(s.redoLast());
        EXPECT_TRUE(c.changed()) << c.undoText.toStdString();
    }
}

// A colour space or path that the package cannot store failed every later
// save: the listener refuses it with nothing changed and no undo step.
TEST_F(ResourceListenerTest, TextsThatCannotBeStoredAreRefused)
{
    Resource* plain = addResource("wood", "bitmap", Source::None, path("wood.png"));
    Resource* linked = addResource("oak", "bitmap", Source::Linked, path("oak.png"), "b");
    // The hex escape ends at the dot, which is no hex digit, so the name holds the single control
    // character 1 between "a" and ".png".
    const QString bad = path(QStringLiteral("a\x01.png"));
    struct Road
    {
        const char* name;
        std::function<void()> edit;
    };
    // Covers both places a relocation can write to: the resource's own path, and the file name of
    // its linked copy.
    const std::vector<Road> roads = {
        {"colour space", [&] { listenerOf(plain)->setColorSpace("sRGB\x01"); }},
        {"relocation", [&] { listenerOf(plain)->relocate(bad); }},
        {"relocation of a copy", [&] { listenerOf(linked)->relocate(bad); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const qsizetype before = s.executed.size();
        road.edit();
        EXPECT_EQ(s.executed.size(), before);
    }
    EXPECT_EQ(plain->filepath.value(), path("wood.png").toStdString());
    // The format is checked too, because relocating a resource without a source sets it along with
    // the path.
    EXPECT_EQ(plain->format.value(), "PNG");
    EXPECT_EQ(plain->colorSpace.value(), "");
    EXPECT_EQ(linked->source.childAs<ExternalCopy>()->filename.value(), path("oak.png").toStdString());
}

TEST_F(ResourceListenerTest, RelocateFollowsTheSourceKind)
{
    // One relocation with the three stored texts expected after it. Each resource starts at
    // old.png, so a row that still expects PNG for a jpg target says that the format is left
    // alone.
    struct Case
    {
        Source source;
        QString target;
        std::string format;   // "format" afterwards
        std::string filepath; // "filepath" afterwards
        std::string linked;   // the copy's file name afterwards
    };
    const std::string original = path("old.png").toStdString();
    // Row order matters: resources are named by position, so the linked row at index 3 is r3 and
    // expects "/original/r3". A row inserted before it would change that name. The first row has a
    // dot in a folder name as well, and its format still comes from the end of the file name.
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
        // Holds for the embedded row as well, where neither the path nor the format changes: the
        // step is recorded all the same.
        EXPECT_EQ(s.executed.size(), before + 1);
        EXPECT_EQ(lastCommandName(), QStringLiteral("Relocate"));
        EXPECT_EQ(resource->format.value(), c.format) << c.target.toStdString();
        EXPECT_EQ(resource->filepath.value(), c.filepath) << c.target.toStdString();
        // Null for the other source kinds, so these checks run for the linked row alone, where the
        // new path lands in the copy.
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
    // A single undo has to bring back both values. If path and format were written in separate
    // steps, one of the two checks below would fail.
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(resource->format.value(), "PNG");
    EXPECT_EQ(resource->filepath.value(), path("wood.png").toStdString());
}

TEST_F(ResourceListenerTest, CookingChangesAreAnnouncedOncePerCommit)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    // Written before the listener exists and without history, so it neither counts as an
    // announcement nor leaves an undo step.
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
    // Undoing the cooked format is itself a change to a cooking setting, so the count goes from 2
    // to 3.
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
        // std::exchange returns the old value while setting the flag, so the first announcement
        // makes the edit and later ones do not. Without it, the announcement caused by undoing the
        // cooked format would set the colour space again.
        if (!std::exchange(edited, true))
            listener->setColorSpace("linear");
    });

    // Marks where the history stood before the edit. The test does not fix how many steps the two
    // changes make; the loop below undoes whatever was added beyond this mark.
    const qsizetype before = s.executed.size();
    listener->setCookedFormat(4);
    EXPECT_EQ(resource->cookedFormat.value(), 4u);
    EXPECT_EQ(resource->colorSpace.value(), "linear");

    // Undo what the edit recorded; the resource itself stays.
    while (s.executed.size() > before && s.undoLast())
        s.executed.removeLast();
    EXPECT_EQ(s.executed.size(), before);
    // Both settings are back at their starting values, so the nested edit was undone along with
    // the outer one.
    EXPECT_EQ(resource->cookedFormat.value(), 0u);
    EXPECT_EQ(resource->colorSpace.value(), "");
}

TEST_F(ResourceListenerTest, OneResolverForAPathWithoutVariables)
{
    writeFile("wood.png", "wood bytes");
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    ResourceListener* listener = listenerOf(resource);
    int content = 0;
    QObject::connect(listener, &ResourceListener::contentChanged, [&] { ++content; });

    // Watches the shared handle without keeping it alive, so expired tells whether anybody else
    // still holds the resolver.
    std::weak_ptr<std::unique_ptr<Resolver>> released;
    {
        const auto first = listener->getResolver(Ptv::Core::UVTileCoordinate(0, 0));
        // The path has no variable, so the tile makes no difference and both coordinates get the
        // same handle.
        EXPECT_EQ(listener->getResolver(Ptv::Core::UVTileCoordinate(4, 2)), first);
        // A plain pointer into the handle, valid while first is in scope.
        auto* resolver = dynamic_cast<ResourceResolver*>(first->get());
        ASSERT_NE(resolver, nullptr);
        EXPECT_EQ(resolver->getContent(), QByteArray("wood bytes"));

        // A new path drops the bytes: announced for the clearing and for the
        // change itself.
        writeFile("oak.png", "oak bytes");
        listener->relocate(path("oak.png"));
        EXPECT_EQ(content, 2);
        // The relocation just drops the old bytes; the new file is read by the getContent call
        // below.
        EXPECT_FALSE(resolver->hasContent());
        EXPECT_EQ(resolver->getContent(), QByteArray("oak bytes"));
        EXPECT_TRUE(listener->reloadResolvers());
        EXPECT_EQ(content, 3); // reloaded
        // The last strong handle in the test ends with this block, so whatever keeps the resolver
        // alive afterwards is the listener.
        released = first;
    }
    // The listener holds that resolver itself: the resource's content
    // changes are announced whoever else reads it.
    EXPECT_FALSE(released.expired());
    EXPECT_TRUE(listener->reloadResolvers());
    EXPECT_EQ(content, 4);
    listener->relocate(path("wood.png"));
    // Two more announcements on top of 4, again one for the clearing and one for the change, now
    // with no handle held by the test.
    EXPECT_EQ(content, 6);
    EXPECT_EQ(dynamic_cast<ResourceResolver*>(listener->getResolver({})->get())->getContent(),
              QByteArray("wood bytes"));
}

TEST_F(ResourceListenerTest, ThePathDecidesWhichResolversTheListenerHolds)
{
    writeFile("wood.png", "wood bytes");
    writeFile("t_1001.png", "tile one");
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    ResourceListener* listener = listenerOf(resource);
    int content = 0;
    QObject::connect(listener, &ResourceListener::contentChanged, [&] { ++content; });
    // The strong handle returned here is gone at the end of the statement, so the next check
    // passes only if the listener holds the resolver itself.
    std::weak_ptr<std::unique_ptr<Resolver>> plain = listener->getResolver({});
    EXPECT_FALSE(plain.expired());

    // A path with variables: no tile is in use without a recorder, and the
    // one resolver of the plain path goes.
    listener->relocate(path("t_$(udim).png"));
    EXPECT_TRUE(plain.expired());
    // Taken after the relocation, so that announcements made by the relocation itself are not
    // mistaken for ones from the reload.
    const int before = content;
    // Having no resolver to reload counts as success, and nothing is announced.
    EXPECT_TRUE(listener->reloadResolvers());
    EXPECT_EQ(content, before);

    // Back to a plain path: its resolver is held and announced again.
    listener->relocate(path("wood.png"));
    std::weak_ptr<std::unique_ptr<Resolver>> again = listener->getResolver({});
    EXPECT_FALSE(again.expired());
    const int plainAgain = content;
    EXPECT_TRUE(listener->reloadResolvers());
    EXPECT_EQ(content, plainAgain + 1);
    // Undo of the relocation is a change like any other.
    ASSERT_TRUE(s.undoLast());
    // The undo restores the path with variables, so the listener lets go of the plain resolver
    // just as it did after the first relocation.
    EXPECT_TRUE(again.expired());
}

TEST_F(ResourceListenerTest, ANewSourceRefreshesTheCachedBytes)
{
    writeFile("old.png", "old bytes");
    writeFile("new.png", "new bytes");
    Resource* resource = addResource("wood", "bitmap", Source::Linked, path("old.png"));
    ResourceListener* listener = listenerOf(resource);
    // The path has no variables, so even the invalid coordinate gives a resolver. Keeping the
    // handle keeps the pointer below valid while the source is replaced twice.
    const auto handle = listener->getResolver(Ptv::Core::UVTileCoordinate::invalid());
    auto* resolver = dynamic_cast<ResourceResolver*>(handle->get());
    // This read is needed for the test: it fills the resolver's cache with the old bytes, which
    // the replacement then has to displace.
    ASSERT_EQ(resolver->getContent(), QByteArray("old bytes"));

    // A new linked copy put in place of the old one (not an edit of its
    // file name): the bytes read before are not served again.
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            // The copy is filled in without history while it is still outside the document;
            // placing it through the context is what makes the change undoable.
            auto* copy = new ExternalCopy();
            copy->filename.setValueNoHistory(path("new.png").toStdString());
            resource->source.set(context, copy);
            return true;
        },
        QStringLiteral("new copy"));
    EXPECT_EQ(resolver->getContent(), QByteArray("new bytes"));

    // Embedded bytes in its place.
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            auto* data = new BinEmbedded();
            std::string strdata;
            unsigned int length = 0;
            // Encoding yields the stored text together with a length, and both go into the object
            // so that the bytes can be decoded again.
            EmbeddedData::encode("embedded bytes", strdata, length);
            data->strdata.setValueNoHistory(strdata);
            data->datalength.setValueNoHistory(length);
            resource->source.set(context, data);
            return true;
        },
        QStringLiteral("embed"));
    EXPECT_EQ(resolver->getContent(), QByteArray("embedded bytes"));
}

TEST_F(ResourceListenerTest, TilesOfAPathWithVariables)
{
    writeFile("t_1001.png", "tile one");
    writeFile("t_1002.png", "tile two");
    Resource* plain = addResource("plain", "bitmap", Source::None, path("t_$(udim).png"));
    ResourceListener* listener = listenerOf(plain);
    int content = 0;
    QObject::connect(listener, &ResourceListener::contentChanged, [&] { ++content; });
    const auto first = listener->getResolver(Ptv::Core::UVTileCoordinate(0, 0));
    // Tile (1, 0) is 1001 + 1 = 1002, the file holding "tile two".
    const auto second = listener->getResolver(Ptv::Core::UVTileCoordinate(1, 0));
    // Compares the resolvers inside the handles: with a variable in the path, each tile gets its
    // own.
    EXPECT_NE(first->get(), second->get());
    // Asking again for a tile whose handle is still held gives that same handle, not a second
    // resolver.
    EXPECT_EQ(listener->getResolver(Ptv::Core::UVTileCoordinate(0, 0)), first);
    EXPECT_EQ(dynamic_cast<ResourceResolver*>(second->get())->getContent(), QByteArray("tile two"));
    // Without a recorder no tile is in use: nothing is announced.
    listener->relocate(path("t_$(udim).jpg"));
    EXPECT_EQ(content, 0);

    // A recorder's tiles are held and announced.
    auto recorder = s.registration.add(new UVTileUsageRecorder());
    // The tile is marked as in use before the listener below is created and asked for it.
    recorder->useTile(Ptv::Core::UVTileCoordinate(1, 0));
    ResourceListener* used = listenerOf(addResource("used", "bitmap", Source::None, path("t_$(udim).png")));
    int usedContent = 0;
    QObject::connect(used, &ResourceListener::contentChanged, [&] { ++usedContent; });
    // Stored weakly, so the tile's resolver survives this statement only because the listener
    // holds it for the recorder.
    std::weak_ptr<std::unique_ptr<Resolver>> held = used->getResolver(Ptv::Core::UVTileCoordinate(1, 0));
    EXPECT_FALSE(held.expired());
    used->relocate(path("t_$(udim).jpg"));
    // One announcement here, against two for the plain path earlier, where the bytes had been read
    // before the relocation; this tile's bytes were not read.
    EXPECT_EQ(usedContent, 1);
    recorder->releaseTile(Ptv::Core::UVTileCoordinate(1, 0));
    // With the tile no longer in use, the listener drops its handle, and since nobody else has
    // one, the resolver is destroyed.
    EXPECT_TRUE(held.expired());
}
