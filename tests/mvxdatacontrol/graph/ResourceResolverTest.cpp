#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/resource.h>
#endif

#include "core/UVTileCoordinate.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/graph/ResourceFileWatch.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

#include "GraphServicesFixture.h"
#include "support/EmitterRowSlotEdits.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Core::UVTileCoordinate;
using Ptv::Data::DataPointerBox;
using GraphServicesFixture::replaceFile;
using GraphServicesFixture::settle;
using GraphServicesFixture::waitUntil;

namespace {

const QString resolverTestCategory = QStringLiteral("MVXDataControl/ResourceResolver");

/// One live package; resolvers are taken through the resources' listeners
/// and count their `changed` emissions.
class ResourceResolverTest : public testing::Test
{
protected:
    void SetUp() override { ResourceFileWatch::setNotifyInterval(0); }
    void TearDown() override { ResourceFileWatch::setNotifyInterval(1000); }

    /// The handle of the resource's resolver for the tile; its emissions are
    /// counted in `emitted`.
    ResourceListener::ResolverHandle take(Resource* resource, UVTileCoordinate tile = UVTileCoordinate::invalid())
    {
        ResourceListener* listener = ResourceListener::getOrCreate(DataPointerBox<Resource>(resource));
        EXPECT_NE(listener, nullptr);
        ResourceListener::ResolverHandle handle = listener->getResolver(tile);
        resolver(handle)->changed.connect([this] { ++emitted; });
        return handle;
    }

    static ResourceResolver* resolver(const ResourceListener::ResolverHandle& handle)
    {
        return static_cast<ResourceResolver*>(handle->get());
    }

    QStringList warnings() const { return pkg.services.log->texts(1, resolverTestCategory); }

    GraphServicesFixture::Package pkg;
    int emitted = 0;
};

} // namespace

TEST_F(ResourceResolverTest, LinkedFileIsReadOnceAndKept)
{
    const QString file = pkg.path("wood.png");
    ASSERT_TRUE(TestSupport::writeFile(file, "first"));
    Resource* resource = pkg.addFileResource(file);
    const auto handle = take(resource);

    EXPECT_FALSE(resolver(handle)->hasContent());
    EXPECT_EQ(resolver(handle)->getContent(), "first");
    // Later calls answer the kept bytes without reading the file again.
    ASSERT_TRUE(TestSupport::writeFile(file, "second, unseen"));
    EXPECT_EQ(resolver(handle)->getContent(), "first");
    EXPECT_EQ(resolver(handle)->getFilePath(), file);
    EXPECT_TRUE(resolver(handle)->resolvedFileExists());
    EXPECT_TRUE(resolver(handle)->fileExists());
    EXPECT_TRUE(resolver(handle)->isNotEmbedded());
    EXPECT_EQ(resolver(handle)->getResourceListener(), ResourceListener::getOrCreate(resource));
    EXPECT_EQ(emitted, 0);

    // A linked copy is read from its file name, not from the file path.
    const QString copy = pkg.path("copy.png");
    ASSERT_TRUE(TestSupport::writeFile(copy, "copied"));
    EXPECT_EQ(resolver(take(pkg.addLinkedResource(copy)))->getContent(), "copied");
}

TEST_F(ResourceResolverTest, TilesHaveTheirOwnFilesAndResolvers)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("t_1001.png"), "tile 1001"));
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("t_1012.png"), "tile 1012"));
    Resource* tiled = pkg.addFileResource(pkg.path("t_$(udim).png"));
    const auto first = take(tiled, {0, 0});
    const auto other = take(tiled, {1, 1});
    EXPECT_NE(first->get(), other->get());
    EXPECT_EQ(resolver(first)->getContent(), "tile 1001");
    EXPECT_EQ(resolver(other)->getContent(), "tile 1012");
    EXPECT_EQ(resolver(other)->getTile(), UVTileCoordinate(1, 1));
    // Asked again while held: the same resolver.
    EXPECT_EQ(ResourceListener::getOrCreate(tiled)->getResolver({0, 0})->get(), first->get());
    // A tile without a UDIM number resolves to no file, not to tile 1001's.
    const auto far = take(tiled, {0, 6554});
    EXPECT_EQ(resolver(far)->getFilePath(), QString());
    EXPECT_TRUE(resolver(far)->getContent().isEmpty());

    // Without a variable in the path every tile shares one resolver.
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("plain.png"), "plain"));
    Resource* plain = pkg.addFileResource(pkg.path("plain.png"));
    const auto a = take(plain, {0, 0});
    const auto b = take(plain, {3, 2});
    EXPECT_EQ(a->get(), b->get());
    EXPECT_EQ(resolver(a)->getTile(), UVTileCoordinate::invalid());

    // The resource's listener holds that one resolver: nobody else needs to.
    const Resolver* old = a->get();
    std::weak_ptr<std::unique_ptr<Resolver>> weak = a;
    const_cast<ResourceListener::ResolverHandle&>(a).reset();
    const_cast<ResourceListener::ResolverHandle&>(b).reset();
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(ResourceListener::getOrCreate(plain)->getResolver({0, 0})->get(), old);

    // A tile's resolver lives while someone holds it (no recorder is
    // registered): once nobody does, the next request makes a new one.
    std::weak_ptr<std::unique_ptr<Resolver>> tile = far;
    const_cast<ResourceListener::ResolverHandle&>(far).reset();
    EXPECT_TRUE(tile.expired());
    EXPECT_NE(ResourceListener::getOrCreate(tiled)->getResolver({0, 6554}), nullptr);
}

TEST_F(ResourceResolverTest, UnreachableBytesWarnOnEveryRequest)
{
    const auto missing = take(pkg.addFileResource(pkg.path("missing.png")));
    EXPECT_TRUE(resolver(missing)->getContent().isEmpty());
    EXPECT_TRUE(resolver(missing)->getContent().isEmpty());
    EXPECT_FALSE(resolver(missing)->reload());
    EXPECT_FALSE(resolver(missing)->fileExists());

    ASSERT_TRUE(TestSupport::writeFile(pkg.path("empty.png"), QByteArray()));
    const auto empty = take(pkg.addFileResource(pkg.path("empty.png")));
    EXPECT_TRUE(resolver(empty)->getContent().isEmpty());
    EXPECT_TRUE(resolver(empty)->fileExists());

    const auto nothing = take(pkg.addFileResource(QString()));
    EXPECT_TRUE(resolver(nothing)->getContent().isEmpty());

    EXPECT_EQ(warnings(), QStringList(4, QStringLiteral("Unreachable resource")));
    EXPECT_EQ(emitted, 0);
}

TEST_F(ResourceResolverTest, ClearingAndReloadingTellTheUsers)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("a.png"), "bytes"));
    const auto handle = take(pkg.addFileResource(pkg.path("a.png")));
    ResourceResolver* r = resolver(handle);

    EXPECT_TRUE(r->clearContent(true)); // nothing held: no emission
    EXPECT_EQ(emitted, 0);
    r->getContent();
    EXPECT_TRUE(r->clearContent(false));
    EXPECT_FALSE(r->hasContent());
    EXPECT_EQ(emitted, 0);
    r->getContent();
    EXPECT_TRUE(r->clearContent(true));
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(r->reload());
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(r->getContent(), "bytes");
}

TEST_F(ResourceResolverTest, ChangesOnDiskReloadTheBytes)
{
    const QString file = pkg.path("watched.png");
    ASSERT_TRUE(TestSupport::writeFile(file, "old"));
    const auto handle = take(pkg.addFileResource(file));
    EXPECT_EQ(resolver(handle)->getContent(), "old");
    // The watching starts at the next event-loop pass, through the folder.
    ASSERT_TRUE(waitUntil([&] { return !resolver(handle)->getWatchedFolder().isEmpty(); }));
    EXPECT_EQ(resolver(handle)->getWatchedFolder(), QFileInfo(file).absolutePath());

    ASSERT_TRUE(replaceFile(file, "new and longer"));
    ASSERT_TRUE(waitUntil([&] { return emitted > 0; }));
    settle();
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(resolver(handle)->getContent(), "new and longer");

    // Rewritten in place: also seen.
    ASSERT_TRUE(TestSupport::writeFile(file, "rewritten in place"));
    ASSERT_TRUE(waitUntil([&] { return resolver(handle)->getContent() == "rewritten in place"; }));
    EXPECT_GE(emitted, 2);

    // An emptied file drops nothing it can replace and emits nothing.
    const int before = emitted;
    ASSERT_TRUE(replaceFile(file, QByteArray()));
    settle(400);
    EXPECT_EQ(emitted, before);
}

// The watching starts at the next event-loop pass, which a busy or slow loop
// may hold back for long: a change of the file before then, once the
// resolver is made or has read the bytes, reaches it all the same. Here the
// loop does not run at all between the two steps.
TEST_F(ResourceResolverTest, AChangeBeforeTheWatchingStartsIsReported)
{
    enum Change { Rewrite, Remove, None };
    struct Case
    {
        const char* label;
        const char* name;
        QByteArray before; // empty: no file
        bool read;
        Change change;
        QByteArray after;
        int emissions;
    };
    const Case cases[] = {
        {"followed, then rewritten", "followed.png", "old", false, Rewrite, "new and longer", 1},
        {"followed, then made", "made.png", QByteArray(), false, Rewrite, "appeared", 1},
        {"read, then rewritten", "read.png", "old", true, Rewrite, "new and longer", 1},
        {"read, then removed", "removed.png", "old", true, Remove, QByteArray(), 2},
        {"read, left alone", "alone.png", "old", true, None, "old", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString file = pkg.path(QString::fromLatin1(c.name));
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(TestSupport::writeFile(file, c.before));
        }
        emitted = 0;
        const auto handle = take(pkg.addFileResource(file));
        if (c.read) {
            EXPECT_EQ(resolver(handle)->getContent(), c.before);
        }
        ASSERT_TRUE(resolver(handle)->getWatchedFolder().isEmpty());
        if (c.change == Rewrite) {
            ASSERT_TRUE(replaceFile(file, c.after));
        } else if (c.change == Remove) {
            ASSERT_TRUE(QFile::remove(file));
        }

        if (c.emissions > 0) {
            EXPECT_TRUE(waitUntil([&] { return emitted >= c.emissions; }));
        }
        ASSERT_TRUE(waitUntil([&] { return !resolver(handle)->getWatchedFolder().isEmpty(); }));
        settle();
        EXPECT_EQ(emitted, c.emissions);
        EXPECT_EQ(resolver(handle)->hasContent(), !c.after.isEmpty());
        if (!c.after.isEmpty()) {
            EXPECT_EQ(resolver(handle)->getContent(), c.after);
        }
    }
}

// A resource file that is a link: its target is rewritten where it lives,
// outside the link's folder or under another name, and the link may be
// pointed at another file of the same size and time. The bytes follow.
TEST_F(ResourceResolverTest, AFileThatIsALinkFollowsWhatItLeadsTo)
{
    struct Case
    {
        const char* label;
        const char* target;
        const char* other;
    };
    const Case cases[] = {
        {"target in another folder", "store/real.png", "store/other.png"},
        {"target in the same folder", "real.png", "other.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString target = pkg.path(QString::fromLatin1(c.target));
        const QString other = pkg.path(QString::fromLatin1(c.other));
        const QString link = pkg.path(QStringLiteral("linked.png"));
        QFile::remove(link);
        ASSERT_TRUE(TestSupport::writeFile(target, "old"));
        ASSERT_TRUE(TestSupport::writeFile(other, "new"));
        ASSERT_TRUE(QFile::link(target, link));
        emitted = 0;
        const auto handle = take(pkg.addFileResource(link));
        EXPECT_EQ(resolver(handle)->getContent(), "old");
        ASSERT_TRUE(waitUntil([&] { return !resolver(handle)->getWatchedFolder().isEmpty(); }));

        // The target rewritten in place, where it lives.
        ASSERT_TRUE(TestSupport::writeFile(target, "rewritten"));
        EXPECT_TRUE(waitUntil([&] { return resolver(handle)->getContent() == "rewritten"; }));

        // The link pointed at another file of the same size and time.
        ASSERT_TRUE(TestSupport::writeFile(target, "one"));
        const QDateTime time = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString& file : {target, other}) {
            QFile touched(file);
            ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
            ASSERT_TRUE(touched.setFileTime(time, QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(waitUntil([&] { return resolver(handle)->getContent() == "one"; }));
        settle();
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::link(other, link));
        EXPECT_TRUE(waitUntil([&] { return resolver(handle)->getContent() == "new"; }));

        // Its new target rewritten in place, then the old one: only the new
        // one's bytes count.
        ASSERT_TRUE(TestSupport::writeFile(other, "newer"));
        EXPECT_TRUE(waitUntil([&] { return resolver(handle)->getContent() == "newer"; }));
        ASSERT_TRUE(TestSupport::writeFile(target, "not ours"));
        settle(400);
        EXPECT_EQ(resolver(handle)->getContent(), "newer");
    }
}

TEST_F(ResourceResolverTest, RemovedFileEmitsTwiceWhenBytesWereHeld)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("held.png"), "held"));
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("idle.png"), "idle"));
    const auto held = take(pkg.addFileResource(pkg.path("held.png")));
    EXPECT_EQ(resolver(held)->getContent(), "held");
    int idleEmitted = 0;
    const auto idle = ResourceListener::getOrCreate(pkg.addFileResource(pkg.path("idle.png")))->getResolver({});
    resolver(idle)->changed.connect([&] { ++idleEmitted; });
    ASSERT_TRUE(waitUntil([&] {
        return !resolver(held)->getWatchedFolder().isEmpty() && !resolver(idle)->getWatchedFolder().isEmpty();
    }));

    ASSERT_TRUE(QFile::remove(pkg.path("held.png")));
    ASSERT_TRUE(QFile::remove(pkg.path("idle.png")));
    ASSERT_TRUE(waitUntil([&] { return emitted >= 2 && idleEmitted >= 1; }));
    settle();
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(idleEmitted, 1);
    EXPECT_FALSE(resolver(held)->hasContent());

    // Coming back changes nothing until its content is reported: then the
    // bytes are read again.
    ASSERT_TRUE(replaceFile(pkg.path("held.png"), "back"));
    ASSERT_TRUE(waitUntil([&] { return emitted == 3; }));
    EXPECT_EQ(resolver(held)->getContent(), "back");
}

// The file of a resolver holding bytes is removed, and a user lets the
// resolver go when told that the bytes were dropped: it tells nothing more
// and is not touched again.
TEST_F(ResourceResolverTest, AUserMayLetTheResolverGoWhenItsFileIsRemoved)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("held.png"), "held"));
    Resource* resource = pkg.addFileResource(pkg.path("held.png"));
    auto own = std::make_unique<ResourceResolver>(DataPointerBox<Resource>(resource), UVTileCoordinate::invalid());
    ASSERT_EQ(own->getContent(), "held");
    int told = 0;
    own->changed.connect([&own, &told] {
        ++told;
        own.reset();
    });
    ASSERT_TRUE(waitUntil([&] { return !own->getWatchedFolder().isEmpty(); }));
    ASSERT_TRUE(QFile::remove(pkg.path("held.png")));
    ASSERT_TRUE(waitUntil([&] { return own == nullptr; }));
    settle();
    EXPECT_EQ(told, 1);
}

// The commit of embedded bytes is a modification whose users may let the
// committing resolver go: the bytes are written all the same.
TEST_F(ResourceResolverTest, AUserMayLetTheResolverGoWhileItCommits)
{
    Resource* resource = pkg.addEmbeddedResource("embedded bytes");
    const auto handle = take(resource);
    ResourceResolver* r = resolver(handle);
    ASSERT_EQ(r->getContent(), "embedded bytes");
    const QByteArray replacement(100, 'x');
    r->setContent(replacement);
    r->changed.connect([&handle] { handle->reset(); });
    EXPECT_TRUE(r->commit());
    EXPECT_EQ(handle->get(), nullptr);
    EXPECT_EQ(resource->source.childAs<BinEmbedded>()->datalength.value(), 100u);
}

TEST_F(ResourceResolverTest, TilesOfOneFolderShareOnePlatformWatch)
{
    const int foldersBefore = ResourceFileWatch::watchedFolderCount();
    const int watchesBefore = ResourceFileWatch::watchCount();
    Resource* tiled = pkg.addFileResource(pkg.path("set/t_$(udim).png"));
    std::vector<ResourceListener::ResolverHandle> handles;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(TestSupport::writeFile(pkg.path(QStringLiteral("set/t_%1.png").arg(1001 + i)), "tile"));
        handles.push_back(take(tiled, {i % 10, i / 10}));
    }
    ASSERT_TRUE(waitUntil([&] { return ResourceFileWatch::watchCount() == watchesBefore + 30; }));
    EXPECT_EQ(ResourceFileWatch::watchedFolderCount(), foldersBefore + 1);

    // One of them changes: only its resolver hears of it.
    ASSERT_TRUE(replaceFile(pkg.path("set/t_1017.png"), "changed tile"));
    ASSERT_TRUE(waitUntil([&] { return emitted > 0; }));
    settle();
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(resolver(handles[16])->getContent(), "changed tile");

    handles.clear();
    EXPECT_EQ(ResourceFileWatch::watchCount(), watchesBefore);
    EXPECT_EQ(ResourceFileWatch::watchedFolderCount(), foldersBefore);
}

TEST_F(ResourceResolverTest, MissingFoldersAreWatchedThroughTheNearestExistingOne)
{
    const QString file = pkg.path("later/deeper/tex.png");
    const auto handle = take(pkg.addFileResource(file));
    EXPECT_TRUE(resolver(handle)->getContent().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !resolver(handle)->getWatchedFolder().isEmpty(); }));
    EXPECT_EQ(resolver(handle)->getWatchedFolder(), QDir(pkg.services.folder.path()).absolutePath());

    ASSERT_TRUE(replaceFile(file, "appeared"));
    ASSERT_TRUE(waitUntil([&] { return emitted > 0; }));
    EXPECT_EQ(resolver(handle)->getContent(), "appeared");
    EXPECT_EQ(resolver(handle)->getWatchedFolder(), QFileInfo(file).absolutePath());
}

TEST_F(ResourceResolverTest, ChangesOfPathOrSourceServeTheNewBytes)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("one.png"), "one"));
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("two.png"), "two"));
    Resource* resource = pkg.addFileResource(pkg.path("one.png"));
    const auto handle = take(resource);
    EXPECT_EQ(resolver(handle)->getContent(), "one");

    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        resource->filepath.setValue(context, pkg.path("two.png").toStdString());
        return true;
    });
    // Held bytes dropped (one emission) and the change told (one more).
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(resolver(handle)->getContent(), "two");

    // A new source in the union: the embedded bytes, never the old ones.
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        auto* embedded = new BinEmbedded();
        embedded->datalength.setValueNoHistory(8);
        embedded->strdata.setValueNoHistory(GraphServicesFixture::embeddedText("embedded"));
        resource->source.set(context, embedded);
        return true;
    });
    EXPECT_EQ(emitted, 4);
    EXPECT_EQ(resolver(handle)->getContent(), "embedded");
    EXPECT_FALSE(resolver(handle)->isNotEmbedded());
    EXPECT_EQ(resolver(handle)->getFilePath(), QString());
}

TEST_F(ResourceResolverTest, EmbeddedBytesLoadAndCommitAsOneUndoableEdit)
{
    Resource* resource = pkg.addEmbeddedResource("embedded bytes");
    const auto handle = take(resource);
    ResourceResolver* r = resolver(handle);
    EXPECT_EQ(r->getContent(), "embedded bytes");
    EXPECT_TRUE(r->fileExists());
    EXPECT_FALSE(r->isNotEmbedded());

    const QByteArray replacement(3000, 'x');
    r->setContent(replacement);
    ASSERT_TRUE(r->commit());
    auto* embedded = resource->source.childAs<BinEmbedded>();
    EXPECT_EQ(embedded->datalength.value(), 3000u);
    EXPECT_EQ(QByteArray::fromStdString(embedded->strdata.value()), qCompress(replacement).toBase64());
    // The commit tells nothing itself; the resource's listener sees the
    // edit of the source and tells the users that the bytes were renewed.
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(r->getContent(), replacement);
    EXPECT_TRUE(r->commit()); // nothing left to write

    // The listener keeps the resolver, which serves the committed bytes
    // to the next one who asks.
    std::weak_ptr<std::unique_ptr<Resolver>> weak = handle;
    const_cast<ResourceListener::ResolverHandle&>(handle).reset();
    ASSERT_FALSE(weak.expired());
    const auto fresh = take(resource);
    EXPECT_EQ(resolver(fresh)->getContent(), replacement);

    ASSERT_TRUE(pkg.services.undoLast());
    EXPECT_EQ(embedded->datalength.value(), 14u);
    EXPECT_EQ(embedded->strdata.value(), GraphServicesFixture::embeddedText("embedded bytes"));

    // Embedded data is never watched.
    settle(50);
    EXPECT_EQ(resolver(fresh)->getWatchedFolder(), QString());
}

TEST_F(ResourceResolverTest, DamagedEmbeddedDataIsUnreachable)
{
    // A length header that announces far more than the recorded length.
    Resource* resource = pkg.addEmbeddedResource("abc");
    QByteArray hostile = qCompress(QByteArray("abc"));
    hostile[0] = char(0x7f);
    resource->source.childAs<BinEmbedded>()->strdata.setValueNoHistory(hostile.toBase64().toStdString());
    EXPECT_TRUE(resolver(take(resource))->getContent().isEmpty());

    Resource* zero = pkg.addEmbeddedResource(QByteArray());
    EXPECT_FALSE(resolver(take(zero))->fileExists());
    EXPECT_TRUE(resolver(take(zero))->getContent().isEmpty());
    EXPECT_EQ(warnings().size(), 2);
}

TEST_F(ResourceResolverTest, CommitRewritesTheLinkedFileAtomically)
{
    const QString file = pkg.path("out/written.png");
    const auto handle = take(pkg.addFileResource(file));
    ResourceResolver* r = resolver(handle);
    EXPECT_TRUE(r->commit()); // nothing set: nothing to write
    EXPECT_FALSE(QFileInfo::exists(file));

    ASSERT_TRUE(QDir().mkpath(pkg.path("out")));
    r->setContent("created");
    ASSERT_TRUE(r->commit());
    EXPECT_EQ(TestSupport::readFile(file), "created");
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(r->commit()); // written once: nothing more to write
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ResourceResolverTest, FailedOrRefusedCommitsKeepTheBytesToWrite)
{
    // The folder is missing: the write fails and stays to be done.
    const QString file = pkg.path("absent/out.png");
    Resource* resource = pkg.addFileResource(file);
    const auto handle = take(resource);
    ResourceResolver* r = resolver(handle);
    r->setContent("kept");
    EXPECT_FALSE(r->commit());
    ASSERT_TRUE(QDir().mkpath(pkg.path("absent")));
    EXPECT_TRUE(r->commit());
    EXPECT_EQ(TestSupport::readFile(file), "kept");

    // The path changed since the bytes were set: neither file is written.
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("other.png"), "other"));
    r->setContent("for out.png only");
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        resource->filepath.setValue(context, pkg.path("other.png").toStdString());
        return true;
    });
    EXPECT_FALSE(r->commit());
    EXPECT_EQ(TestSupport::readFile(pkg.path("other.png")), "other");
    EXPECT_EQ(TestSupport::readFile(file), "kept");

    // A folder, or bytes dropped since they were set, are not written.
    const auto folder = take(pkg.addFileResource(pkg.path("absent")));
    resolver(folder)->setContent("x");
    EXPECT_FALSE(resolver(folder)->commit());
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("keep.png"), "user data"));
    const auto cleared = take(pkg.addFileResource(pkg.path("keep.png")));
    resolver(cleared)->setContent("edit");
    resolver(cleared)->clearContent(false);
    EXPECT_FALSE(resolver(cleared)->commit());
    EXPECT_EQ(TestSupport::readFile(pkg.path("keep.png")), "user data");
}

#if defined(Q_OS_LINUX)
TEST_F(ResourceResolverTest, WriteErrorsAreReportedAndLeaveTheFileWhole)
{
    const QString file = pkg.path("limited.png");
    ASSERT_TRUE(TestSupport::writeFile(file, "original"));
    const auto handle = take(pkg.addFileResource(file));
    resolver(handle)->setContent(QByteArray(100000, 'z'));

    // Files may not grow past 1 kB while the commit runs.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool committed = resolver(handle)->commit();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(committed);
    EXPECT_EQ(TestSupport::readFile(file), "original");
    EXPECT_TRUE(resolver(handle)->commit()); // still to write, now possible
    EXPECT_EQ(TestSupport::readFile(file).size(), 100000);
}
#endif

TEST(ResourceResolverAloneTest, CommitOfEmbeddedDataNeedsTheDataModifier)
{
    // A live package without services: no data modifier to run the edit.
    PackagesList root;
    auto* package = new Ptv::MVXData::Content::Package();
    root.content.pushBackNoHistory(package);
    auto* resource = new Resource();
    auto* embedded = new BinEmbedded();
    embedded->datalength.setValueNoHistory(3);
    embedded->strdata.setValueNoHistory(GraphServicesFixture::embeddedText("abc"));
    resource->source.setNoHistory(embedded);
    package->content.pushBackNoHistory(resource);

    const auto handle = ResourceListener::getOrCreate(DataPointerBox<Resource>(resource))->getResolver({});
    auto* resolver = static_cast<ResourceResolver*>(handle->get());
    EXPECT_EQ(resolver->getContent(), "abc");
    resolver->setContent("new");
    EXPECT_FALSE(resolver->commit());
    EXPECT_EQ(embedded->datalength.value(), 3u);
    EXPECT_FALSE(resolver->commit()); // still to write
}

TEST_F(ResourceResolverTest, GoneResourceIsSafe)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("gone.png"), "gone"));
    Resource* removed = pkg.addFileResource(pkg.path("gone.png"));
    const auto handle = take(removed);
    // A resolver made on its own outlives the resource it resolves.
    Resource* destroyed = pkg.addFileResource(pkg.path("gone.png"));
    ResourceResolver alone{DataPointerBox<Resource>(destroyed), UVTileCoordinate::invalid()};
    EXPECT_EQ(alone.getContent(), "gone");

    // Out of the tree (in the undo history): its listener went, and with
    // it the resolvers it handed out; holders see an empty handle.
    pkg.edit([&](Ptv::Data::ModificationContext& context) { return pkg.package->content.remove(context, removed); });
    EXPECT_EQ(handle->get(), nullptr);

    delete pkg.package->content.takeNoHistory(destroyed);
    EXPECT_EQ(alone.getFilePath(), QString());
    EXPECT_FALSE(alone.fileExists());
    EXPECT_FALSE(alone.resolvedFileExists());
    EXPECT_EQ(alone.getResourceListener(), nullptr);
    EXPECT_TRUE(alone.isNotEmbedded());
    EXPECT_FALSE(alone.reload());
    alone.setContent("nowhere to go");
    EXPECT_FALSE(alone.commit());
    settle(20);
    EXPECT_EQ(alone.getWatchedFolder(), QString());
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// A resolver of its own over an embedded resource (which a listener may
/// drop): reading the bytes again is the change each call announces.
class ResolverPoint : public TestSupport::EmitterPoint
{
public:
    ResolverPoint()
    {
        Resource* resource = m_pkg.addEmbeddedResource("embedded bytes");
        m_resolver = std::make_unique<ResourceResolver>(DataPointerBox<Resource>(resource), UVTileCoordinate::invalid());
        drop = [this] { m_resolver.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        boost::signals2::connection connection = m_resolver->changed.connect([heard] { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override { m_resolver->reload(); }

private:
    GraphServicesFixture::Package m_pkg;
    std::unique_ptr<ResourceResolver> m_resolver;
};

const std::vector<TestSupport::EmitterRow>& resolverRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"Resolver changed", [] { return std::make_unique<ResolverPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(ResolverListenerActionsTest, resolverRows);
