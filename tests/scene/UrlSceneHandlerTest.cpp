/*
 * Tests how a file URL becomes a scene handler and what that handler does with its file. Each test
 * writes files into the fixture's own temporary directory, gets a handler from the provider and
 * then changes or replaces the file, as the handler has to go by what is there at the moment of
 * each call. Loading is tested with a loader that reads no file content but records the format it
 * was asked for, so a test can tell a refused load from one that reached the loader. The
 * announcements of new versions need a running event loop, which a helper turns by hand.
 */
#include "core/MurmurHash3.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneLoader.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"
#include "scene/SceneLoad/SceneReader.h"
#include "scene/SceneLoad/UrlSceneHandler.h"
#include "scene/SceneLoad/UrlSceneHandlerProvider.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>

using Ptv::SceneGraph::Options;
using Ptv::SceneGraph::Scene;
using Ptv::SceneLoad::SceneHandler;
using Ptv::SceneLoad::SceneLoaderMgr;
using Ptv::SceneLoad::UrlSceneHandler;
using Ptv::SceneLoad::UrlSceneHandlerProvider;

namespace {

/// Accepts every format, remembers it, and reads a scene.
class FormatRecordingLoader : public Ptv::SceneLoad::SceneLoader
{
public:
    explicit FormatRecordingLoader(QByteArray& format)
        : format(format)
    {
    }
    bool canLoad(const QByteArray& asked, const Options&) override
    {
        // Written on each question, so a format still empty after a load shows that no loader was
        // asked.
        format = asked;
        return true;
    }
    Ptv::SceneLoad::SceneReader* createReader(QIODevice*, const QByteArray&) override { return new Reader; }
    std::vector<Ptv::SceneLoad::SceneFormat> getSupportedFormats() override { return {}; }

private:
    class Reader : public Ptv::SceneLoad::SceneReader
    {
    public:
        // Makes the scene from the options alone, so the test can see that they came through and
        // the file needs no valid content.
        Scene* read(const Options& options, Ptv::Core::AbstractProgressManager*) override { return new Scene(options); }
    };
    // Refers to the test's own variable, which must outlive the loader and so is declared before
    // the manager that holds it.
    QByteArray& format;
};

// Turns the event loop until the condition holds or the time is up, and tells which it was. A
// condition that is already true returns at once; one that is never true makes this a plain wait
// with events still delivered.
bool urlHandlerEventsUntil(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // `processEvents` returns as soon as nothing is pending, so without the pause the loop
        // would spin at full load.
        QThread::msleep(5);
    }
    return true;
}

class UrlSceneHandlerTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    std::string fileUrl(const QString& name) const { return "file:" + path(name).toStdString(); }
    // Null when the provider refuses the URL or gives another kind of handler, so tests check the
    // result before using it.
    std::shared_ptr<UrlSceneHandler> handlerOf(const QString& name)
    {
        return std::dynamic_pointer_cast<UrlSceneHandler>(UrlSceneHandlerProvider().createSceneHandler(fileUrl(name)));
    }

    // Made anew for each test and removed with its contents afterwards, so the same file names can
    // be used again.
    QTemporaryDir dir;
};

} // namespace

TEST_F(UrlSceneHandlerTest, OnlyFileUrlsOfExistingFilesAreServed)
{
    ASSERT_TRUE(TestSupport::writeFile(path("scene.usd"), "#usda"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // Opening a FIFO for reading waits for a writer, and `/dev/zero` never comes to an end, so
    // both must be turned down by their file type and not by trying to read them.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.usd")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.usd")));
    UrlSceneHandlerProvider provider;
    const struct
    {
        std::string url;
        bool served;
    } cases[] = {
        {fileUrl("scene.usd"), true},
        {"file://" + path("scene.usd").toStdString(), true},
        {"FILE://" + path("scene.usd").toStdString(), false},
        {"File:" + path("scene.usd").toStdString(), false},
        {fileUrl("missing.usd"), false},
        {fileUrl("folder"), false},
        {fileUrl("pipe.usd"), false},
        {fileUrl("zero.usd"), false},
        {"file", false},
        {"", false},
        {path("scene.usd").toStdString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(provider.createSceneHandler(c.url) != nullptr, c.served) << c.url;

    // Path forms of one file give one handler URL: a relative path is made
    // absolute.
    const auto direct = handlerOf("scene.usd");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto relative =
        std::dynamic_pointer_cast<UrlSceneHandler>(provider.createSceneHandler("file:scene.usd"));
    // The working directory belongs to the whole process, so it is set back before the assertions
    // below, which could leave the test early.
    QDir::setCurrent(current);
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(direct->getUrl(), relative->getUrl());
    EXPECT_EQ(direct->getUrl(), QUrl::fromLocalFile(path("scene.usd")));
    EXPECT_TRUE(direct->isValid());
}

// The fingerprint is MurmurHash3 x86_32, seed 0, of the file's bytes, widened.
TEST_F(UrlSceneHandlerTest, ContentHashesArePublishedMurmurVectors)
{
    const struct
    {
        // Built with an explicit length, since a zero byte would otherwise end the text and make
        // those cases empty.
        QByteArray bytes;
        // Values such as 0xF55B516B have the top bit of 32 set, so the widening must be unsigned,
        // or the upper half would fill with ones.
        std::uint64_t hash;
    } cases[] = {
        {QByteArray(), 0},
        {QByteArray("\xff\xff\xff\xff", 4), 0x76293B50},
        {QByteArray("\x21\x43\x65\x87", 4), 0xF55B516B},
        {QByteArray("\x21\x43\x65", 3), 0x7E4A8634},
        {QByteArray("\x21\x43", 2), 0xA0F7B07A},
        {QByteArray("\x21", 1), 0x72661CF4},
        {QByteArray("\x00\x00\x00\x00", 4), 0x2362F9DE},
        {QByteArray("\x00", 1), 0x514E28B7},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QString("case%1.bin").arg(n++);
        ASSERT_TRUE(TestSupport::writeFile(path(name), c.bytes));
        const auto handler = handlerOf(name);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->computeContentHash(), c.hash) << name.toStdString();
    }
}

TEST_F(UrlSceneHandlerTest, ContentHashesFollowTheFile)
{
    // Larger than one read step: the pieces hash like the whole.
    QByteArray big(5 * 1024 * 1024 / 2 + 3, '\0');
    // The buffer has 2621443 bytes, three more than a multiple of four, so the hash also has a
    // tail to finish. The pattern repeats every 251 bytes, so pieces of a power-of-two size differ
    // and one lost or swapped would change the result.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) % 251);
    ASSERT_TRUE(TestSupport::writeFile(path("big.usd"), big));
    ASSERT_TRUE(TestSupport::writeFile(path("same.usd"), big));
    const auto handler = handlerOf("big.usd");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->computeContentHash(), Ptv::Core::murmurHash3x86_32(big.constData(), std::size_t(big.size()), 0));
    EXPECT_EQ(handler->computeContentHash(), handlerOf("same.usd")->computeContentHash());

    // The handler is the same as before, so this holds only if the hash is computed from the file
    // on each call and not kept.
    ASSERT_TRUE(TestSupport::writeFile(path("big.usd"), "other bytes"));
    EXPECT_EQ(handler->computeContentHash(), Ptv::Core::murmurHash3x86_32("other bytes", 11, 0));
    ASSERT_TRUE(QFile::remove(path("big.usd")));
    EXPECT_EQ(handler->computeContentHash(), 0u);

    // A path that cannot be read as a file fingerprints like a missing one.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // Constructed directly, because the provider would give no handler for a folder.
    EXPECT_EQ(UrlSceneHandler(QUrl::fromLocalFile(path("folder"))).computeContentHash(), 0u);
}

TEST_F(UrlSceneHandlerTest, LoadsThroughTheLoaderManagerWithTheSuffixAsFormat)
{
    ASSERT_TRUE(TestSupport::writeFile(path("Scene.USD"), "#usda"));
    QByteArray format;
    QSharedPointer<SceneLoaderMgr> loaders(new SceneLoaderMgr({new FormatRecordingLoader(format)}));
    const auto handler = handlerOf("Scene.USD");
    ASSERT_NE(handler, nullptr);
    Options options;
    options.forceMeshPreparation = true;

    EXPECT_EQ(handler->loadScene(options, {}, {}), nullptr);
    EXPECT_TRUE(format.isEmpty()) << "without loader manager nothing is asked";
    const std::shared_ptr<Scene> scene = handler->loadScene(options, loaders, {});
    ASSERT_NE(scene, nullptr);
    // The suffix is passed on as it is spelled in the file name, not in lower case.
    EXPECT_EQ(format, QByteArray("USD"));
    EXPECT_TRUE(scene->getOptions().forceMeshPreparation);

    // Cleared so that an empty format below means again that the loader was not asked. The handler
    // was made while the file existed, so the load itself has to look at the path anew.
    format.clear();
    ASSERT_TRUE(QFile::remove(path("Scene.USD")));
    EXPECT_EQ(handler->loadScene(options, loaders, {}), nullptr);
    EXPECT_TRUE(format.isEmpty());

    // A FIFO or a device in its place is not read either, nor hashed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("Scene.USD")).constData(), 0600), 0);
    EXPECT_EQ(handler->loadScene(options, loaders, {}), nullptr);
    EXPECT_EQ(handler->computeContentHash(), 0u);
    ASSERT_TRUE(QFile::remove(path("Scene.USD")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("Scene.USD")));
    EXPECT_EQ(handler->loadScene(options, loaders, {}), nullptr);
    EXPECT_EQ(handler->computeContentHash(), 0u);
    EXPECT_TRUE(format.isEmpty());
}

TEST_F(UrlSceneHandlerTest, EachRewriteOfTheFileAnnouncesOneNewVersion)
{
    ASSERT_TRUE(TestSupport::writeFile(path("watched.usd"), "1"));
    const auto handler = handlerOf("watched.usd");
    ASSERT_NE(handler, nullptr);
    int versions = 0;
    QObject::connect(handler.get(), &SceneHandler::newVersionAvailable, [&versions] { ++versions; });
    // Let the first status reading settle.
    urlHandlerEventsUntil([] { return false; }, 300);
    EXPECT_EQ(versions, 0);

    for (int rewrite = 1; rewrite <= 2; ++rewrite) {
        // The file grows from 1 byte to 10 and then 20, so each rewrite changes the size as well,
        // even if two modification times should be equal.
        ASSERT_TRUE(TestSupport::writeFile(path("watched.usd"), QByteArray(rewrite * 10, 'x')));
        ASSERT_TRUE(urlHandlerEventsUntil([&] { return versions >= rewrite; }, 5000)) << "rewrite " << rewrite;
        // Goes on for a while after the announcement came, so that a second one for the same
        // rewrite would be counted and fail the exact comparison.
        urlHandlerEventsUntil([] { return false; }, 300);
        EXPECT_EQ(versions, rewrite);
    }
}
