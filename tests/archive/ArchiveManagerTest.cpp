#include "archive/ArchiveManager.h"
#include "archive/ArchiveProvider.h"
#include "archive/ArchiveUrls.h"
#include "archive/DefaultArchive.h"
#include "archive/IArchiveListener.h"

#include "ArchiveTestTools.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMap>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Ptv::Archive;

namespace {

// An archive of texts held in memory, for the provider below.
class MemoryArchive : public IArchive
{
public:
    explicit MemoryArchive(QMap<QString, QByteArray> files) : m_files(std::move(files)) {}
    std::shared_ptr<IArchive> parent() const override { return nullptr; }
    std::shared_ptr<QIODevice> openDevice(const QString&) override { return nullptr; }
    QStringList list(const QString& path) override { return path.isEmpty() ? m_files.keys() : QStringList(); }
    std::shared_ptr<ArchiveFileInfo> fileInfo(const QString& path) override
    {
        auto info = std::make_shared<ArchiveFileInfo>();
        if (path.isEmpty()) {
            return info; // the archive itself: a folder
        }
        const QString name = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
        if (!m_files.contains(name)) {
            return nullptr;
        }
        info->isFile = true;
        info->name = name.section(QLatin1Char('.'), 0, -2);
        info->suffix = name.section(QLatin1Char('.'), -1);
        return info;
    }
    void setListener(IArchiveListener* listener) override { this->listener = listener; }

    IArchiveListener* listener = nullptr;

private:
    QMap<QString, QByteArray> m_files;
};

// Opens "mem://" URLs at the top level; `makeNothing` makes it accept but
// create no archive.
class MemoryProvider : public ArchiveProvider
{
public:
    bool canOpen(const std::shared_ptr<IArchive>& parent, const QString& path) override
    {
        return !parent && path.startsWith(QLatin1String("mem://"));
    }
    std::shared_ptr<IArchive> open(const std::shared_ptr<IArchive>&, const QString&, const QString&, int) override
    {
        if (makeNothing) {
            return nullptr;
        }
        last = std::make_shared<MemoryArchive>(QMap<QString, QByteArray>{{"a.txt", "a"}, {"b.png", "b"}});
        return last;
    }
    bool makeNothing = false;
    std::shared_ptr<MemoryArchive> last;
};

class ArchiveManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
        QFile file(m_dir.filePath(QStringLiteral("lib.v2.mvxar")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("archive bytes");
    }

    QString fileUrl(const QString& relative) const
    {
        return QUrl::fromLocalFile(m_dir.filePath(relative)).toString();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ArchiveManagerTest, DefaultArchiveDescribesAndOpensLocalFiles)
{
    static_assert(std::is_same_v<decltype(ArchiveFileInfo::time), qint64>, "times hold 64 bits");
    DefaultArchive archive;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const auto file = archive.fileInfo(fileUrl(QStringLiteral("lib.v2.mvxar")));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isFile);
    EXPECT_EQ(file->name, QStringLiteral("lib.v2"));
    EXPECT_EQ(file->suffix, QStringLiteral("mvxar"));
    EXPECT_GE(file->time, before);
    EXPECT_FALSE(file->isRoot);
    EXPECT_TRUE(file->archiveUrl.isEmpty());

    const auto folder = archive.fileInfo(fileUrl(QStringLiteral("folder")));
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(folder->isFile);
    EXPECT_EQ(folder->name, QStringLiteral("folder"));
    EXPECT_TRUE(folder->suffix.isEmpty());

    for (const QString& url : {fileUrl(QStringLiteral("missing.mvx")), QStringLiteral("pkg:///lib/noise?dependency=3"),
                               QString()}) {
        EXPECT_EQ(archive.fileInfo(url), nullptr) << url.toStdString();
        EXPECT_EQ(archive.openDevice(url), nullptr) << url.toStdString();
    }
    EXPECT_FALSE(archive.exists(QString()));
    EXPECT_TRUE(archive.exists(fileUrl(QStringLiteral("lib.v2.mvxar"))));
    EXPECT_TRUE(archive.list(fileUrl(QStringLiteral("folder"))).isEmpty());
    const auto device = archive.openDevice(fileUrl(QStringLiteral("lib.v2.mvxar")));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->readAll(), QByteArray("archive bytes"));
}

TEST_F(ArchiveManagerTest, UrlsAreNormalisedAndJoined)
{
    struct Case
    {
        QString url;
        QString normalized;
    };
    for (const Case& c : QList<Case>{{"", ""},
                                     {"file:///c:/a/b/", "file:///c:/a/b"},
                                     {"c:/a/b/", "C:/a/b"},
                                     {"mem://", "mem://"},
                                     {"mem://box/?x=1&a=2", "mem://box?x=1&a=2"}}) {
        EXPECT_EQ(ArchiveUrls::normalizeUrl(c.url), c.normalized) << c.url.toStdString();
    }
    EXPECT_EQ(ArchiveUrls::joinUrl("mem://box?q=1", "."), "mem://box?q=1");
    EXPECT_EQ(ArchiveUrls::joinUrl("mem://box?q=1", "/a.txt?v=2"), "mem://box/a.txt?v=2");
    EXPECT_EQ(ArchiveUrls::joinUrl("mem://box", "a.txt"), "mem://box/a.txt");
    EXPECT_EQ(ArchiveUrls::joinUrl("pkg:///", "a"), "pkg:///a");
    EXPECT_EQ(ArchiveUrls::joinUrl("", "a"), "a");
    EXPECT_EQ(ArchiveUrls::relativeUrl("mem://box", "mem://box/a.txt"), "/a.txt");
}

TEST_F(ArchiveManagerTest, LocalFilesAreServedWithFlagFourOnly)
{
    ArchiveManager manager;
    const QString url = fileUrl(QStringLiteral("lib.v2.mvxar"));
    EXPECT_EQ(manager.getArchive(url, 0), nullptr);
    const auto info = manager.getArchive(url + QLatin1Char('/'), ArchiveManager::ServeLocalFiles);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->archiveUrl.isEmpty());
    EXPECT_EQ(info->url, url);
    EXPECT_EQ(info->name, QStringLiteral("lib.v2"));
    EXPECT_TRUE(manager.exists(url, ArchiveManager::ServeLocalFiles));
    EXPECT_FALSE(manager.exists(url, ArchiveManager::ServeLocalFiles | ArchiveManager::RegisteredOnly));
    EXPECT_FALSE(manager.exists(fileUrl(QStringLiteral("missing.mvx")), ArchiveManager::ServeLocalFiles));

    const auto device = manager.getDevice(url, ArchiveManager::ServeLocalFiles);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->readAll(), QByteArray("archive bytes"));
    EXPECT_EQ(manager.getDevice(url, 0), nullptr);
    EXPECT_EQ(manager.getDevice(QString(), ArchiveManager::ServeLocalFiles), nullptr);

    for (const int flags : {0, 4, 15}) {
        const auto root = manager.getArchive(QString(), flags);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->isRoot);
    }
    EXPECT_TRUE(manager.getFileList(QString(), 0).isEmpty());

    // Exclusions hide whole URLs; suffix rules hide other suffixes.
    manager.setExcludedPatterns({QStringLiteral(".*\\.mvxar")});
    EXPECT_EQ(manager.getArchive(url, ArchiveManager::ServeLocalFiles | ArchiveManager::ApplyExclusions), nullptr);
    EXPECT_NE(manager.getArchive(url, ArchiveManager::ServeLocalFiles), nullptr);
    manager.setExcludedPatterns({QStringLiteral("(")}); // not valid: no exclusion
    EXPECT_NE(manager.getArchive(url, ArchiveManager::ServeLocalFiles | ArchiveManager::ApplyExclusions), nullptr);
    manager.addAllowedSuffixes({QStringLiteral("MVX")});
    EXPECT_EQ(manager.getArchive(url, ArchiveManager::ServeLocalFiles | ArchiveManager::ApplySuffixRules), nullptr);
    manager.addAllowedSuffixes({QStringLiteral("mvxAR")});
    EXPECT_NE(manager.getArchive(url, ArchiveManager::ServeLocalFiles | ArchiveManager::ApplySuffixRules), nullptr);
}

TEST_F(ArchiveManagerTest, ArchivesRegisteredThroughProvidersAnswerTheirUrls)
{
    ArchiveManager manager;
    QStringList added;
    QStringList removed;
    QStringList changed;
    QObject::connect(&manager, &ArchiveManager::urlAdded, [&](const QString& url) { added.append(url); });
    QObject::connect(&manager, &ArchiveManager::urlRemoved, [&](const QString& url) { removed.append(url); });
    QObject::connect(&manager, &ArchiveManager::urlChanged, [&](const QString& url) { changed.append(url); });

    // Without a provider nothing registers; nothing is announced.
    EXPECT_FALSE(manager.addUrl(QStringLiteral("mem://box"), QString(), {}, 0));
    manager.removeUrl(QString());
    manager.removeUrl(QStringLiteral("mem://never"));
    EXPECT_EQ(added.count() + removed.count(), 0);

    auto provider = std::make_shared<MemoryProvider>();
    manager.addProvider(provider);
    provider->makeNothing = true;
    EXPECT_FALSE(manager.addUrl(QStringLiteral("mem://box"), QString(), {}, 0));
    EXPECT_TRUE(manager.getUrls().isEmpty());
    provider->makeNothing = false;

    ASSERT_TRUE(manager.addUrl(QStringLiteral("mem://box/"), QStringLiteral("B*"), {}, 0));
    EXPECT_TRUE(manager.addUrl(QStringLiteral("mem://box"), QString(), {}, 0)); // present already
    EXPECT_EQ(manager.getUrls(), QStringList{QStringLiteral("mem://box")});
    EXPECT_EQ(added, QStringList{QStringLiteral("mem://box")});

    const auto info = manager.getArchive(QStringLiteral("mem://box/a.txt"), 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->archiveUrl, QStringLiteral("mem://box"));
    EXPECT_EQ(info->url, QStringLiteral("mem://box/a.txt"));
    EXPECT_EQ(manager.getArchive(QStringLiteral("mem://box/c.txt"), 0), nullptr);
    // The wildcard hides "b.png" (name "b") under the suffix rules.
    EXPECT_NE(manager.getArchive(QStringLiteral("mem://box/b.png"), 0), nullptr);
    EXPECT_EQ(manager.getArchive(QStringLiteral("mem://box/b.png"), ArchiveManager::ApplySuffixRules), nullptr);
    EXPECT_EQ(manager.getFileList(QStringLiteral("mem://box"), 0),
              (QStringList{QStringLiteral("mem://box/a.txt"), QStringLiteral("mem://box/b.png")}));
    EXPECT_EQ(manager.getFileList(QString(), 0), QStringList{QStringLiteral("mem://box")});

    ASSERT_NE(provider->last->listener, nullptr);
    provider->last->listener->archiveChanged(provider->last.get(), QStringLiteral("a.txt"));
    EXPECT_EQ(changed, QStringList{QStringLiteral("mem://box/a.txt")});

    manager.removeUrl(QStringLiteral("mem://box/"));
    EXPECT_EQ(removed, QStringList{QStringLiteral("mem://box")});
    EXPECT_TRUE(manager.getUrls().isEmpty());
    EXPECT_EQ(manager.getArchive(QStringLiteral("mem://box/a.txt"), 0), nullptr);
}

// A provider that adds providers from inside its call (enough that the
// manager's list moves) does not break the search under way: the provider
// after it still opens the archive, and the added ones are not asked in it.
TEST_F(ArchiveManagerTest, AProviderAddedFromInsideASearchLeavesTheSearchWhole)
{
    ArchiveManager manager;
    struct AddingProvider final : ArchiveProvider
    {
        bool canOpen(const std::shared_ptr<IArchive>&, const QString&) override
        {
            if (!target)
                return false;
            for (auto& each : added) {
                each = std::make_shared<MemoryProvider>();
                target->addProvider(each);
            }
            target = nullptr;
            // The memory the list was moved out of is handed out again,
            // cleared: a walk that went on over it would find no provider.
            for (std::size_t size = 16; size <= 256; size *= 2) {
                for (int i = 0; i < 8; ++i)
                    scrub.push_back(std::make_unique<char[]>(size));
            }
            return false;
        }
        std::shared_ptr<IArchive> open(const std::shared_ptr<IArchive>&, const QString&, const QString&, int) override
        {
            return nullptr;
        }
        ArchiveManager* target = nullptr;
        std::vector<std::shared_ptr<MemoryProvider>> added = std::vector<std::shared_ptr<MemoryProvider>>(64);
        std::vector<std::unique_ptr<char[]>> scrub;
    };
    auto adding = std::make_shared<AddingProvider>();
    adding->target = &manager;
    auto follower = std::make_shared<MemoryProvider>();
    manager.addProvider(adding);
    manager.addProvider(follower);

    EXPECT_TRUE(manager.addUrl(QStringLiteral("mem://first"), QString(), {}, 0));
    EXPECT_NE(follower->last, nullptr);
    for (const auto& each : adding->added) {
        ASSERT_NE(each, nullptr);
        EXPECT_EQ(each->last, nullptr);
    }
    // The next search: the follower still comes first among those that can
    // open the URL.
    follower->last.reset();
    EXPECT_TRUE(manager.addUrl(QStringLiteral("mem://second"), QString(), {}, 0));
    EXPECT_NE(follower->last, nullptr);
}

TEST_F(ArchiveManagerTest, TheProcessHasOneManager)
{
    EXPECT_EQ(&ArchiveManager::instance(), &ArchiveManager::instance());
    EXPECT_NE(ArchiveManager::instance().getArchive(fileUrl(QStringLiteral("lib.v2.mvxar")),
                                                    ArchiveManager::ServeLocalFiles),
              nullptr);
}

// A slot of `urlAdded` or `urlRemoved` that waits for another thread asking
// the manager for its URLs: announced under the manager's lock, the other
// thread waited for the lock and the slot for the other thread, for good.
// Bounded by a time-out: a thread that has not returned by then is left
// (with what it uses) and the test fails.
TEST_F(ArchiveManagerTest, ASlotMayWaitForAThreadAskingTheManager)
{
    struct Round
    {
        ArchiveManager manager;
        std::atomic<bool> otherReturned{false};
        std::atomic<bool> gaveUp{false};
        std::thread other;
    };
    auto shared = std::make_shared<Round>();
    shared->manager.addProvider(std::make_shared<MemoryProvider>());
    // The slots hold the round weakly: it holds the manager, which holds
    // them.
    const auto waitForAsker = [weak = std::weak_ptr<Round>(shared)](const QString&) {
        const std::shared_ptr<Round> shared = weak.lock();
        if (!shared)
            return;
        shared->otherReturned = false;
        shared->other = std::thread([shared] {
            (void)shared->manager.getUrls();
            shared->otherReturned = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!shared->otherReturned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        shared->gaveUp = shared->gaveUp || !shared->otherReturned;
    };
    QObject::connect(&shared->manager, &ArchiveManager::urlAdded, waitForAsker);
    QObject::connect(&shared->manager, &ArchiveManager::urlRemoved, waitForAsker);
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "added" : "removed");
        if (adding) {
            EXPECT_TRUE(shared->manager.addUrl(QStringLiteral("mem://box"), QString(), {}, 0));
        } else {
            shared->manager.removeUrl(QStringLiteral("mem://box"));
        }
        if (shared->gaveUp) {
            ADD_FAILURE() << "the other thread's question did not return";
            shared->other.detach();
            new std::shared_ptr<Round>(std::move(shared)); // kept for the stuck thread
            return;
        }
        shared->other.join();
    }
    EXPECT_TRUE(shared->manager.getUrls().isEmpty());
}

namespace {

/// A provider of "mem://" archives that does one thing when asked, once:
/// throws, waits for another thread that asks the manager, or adds a
/// provider to the manager; afterwards it opens as `MemoryProvider` does.
class ActingProvider final : public MemoryProvider
{
public:
    enum class When { CanOpen, Open };
    ActingProvider(ArchiveManager& manager, When when, std::function<void(ArchiveManager&)> act)
        : m_manager(manager), m_when(when), m_act(std::move(act))
    {
    }
    bool canOpen(const std::shared_ptr<IArchive>& parent, const QString& path) override
    {
        if (m_when == When::CanOpen)
            actOnce();
        return MemoryProvider::canOpen(parent, path);
    }
    std::shared_ptr<IArchive> open(const std::shared_ptr<IArchive>& parent, const QString& path,
                                   const QString& url, int flags) override
    {
        if (m_when == When::Open)
            actOnce();
        return MemoryProvider::open(parent, path, url, flags);
    }

private:
    void actOnce()
    {
        if (auto act = std::exchange(m_act, nullptr))
            act(m_manager);
    }
    ArchiveManager& m_manager;
    When m_when;
    std::function<void(ArchiveManager&)> m_act;
};

/// Whether a provider's wait for another thread closed a cycle, which
/// leaves that thread stuck (with the manager it asks) for good.
std::atomic<bool> providerWaitStuck{false};

/// Runs `ask` on another thread and waits for it, bounded: a provider
/// called under the manager's lock waits for a thread that waits for that
/// lock, and fails here instead of hanging (the thread is then left, and
/// its test leaves the manager to it).
void askOnAnotherThread(ArchiveManager& manager, std::function<void(ArchiveManager&)> ask)
{
    auto returned = std::make_shared<std::atomic<bool>>(false);
    std::thread other([&manager, ask = std::move(ask), returned] {
        ask(manager);
        *returned = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!*returned && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (*returned) {
        other.join();
        return;
    }
    ADD_FAILURE() << "a provider's wait for a thread asking the manager closed a cycle";
    providerWaitStuck = true;
    other.detach();
}

} // namespace

// The providers are the manager's callbacks: each is asked without the
// manager's lock, whatever it does, and the manager stays whole: a provider
// that throws leaves no opening behind (the URL registers at the next
// try), one that waits for a thread asking the manager is not waited for
// by that thread, and one that adds a provider while the providers are
// asked does not disturb the asking.
TEST_F(ArchiveManagerTest, AProviderMayThrowWaitOrAddProviders)
{
    struct Case
    {
        const char* name;
        ActingProvider::When when;
        std::function<void(ArchiveManager&)> act;
        bool throwsOut;
    };
    const auto fail = [](ArchiveManager&) { throw std::runtime_error("provider failed"); };
    const auto waitForAsker = [](ArchiveManager& manager) {
        askOnAnotherThread(manager, [](ArchiveManager& asked) {
            EXPECT_TRUE(asked.getUrls().isEmpty());
            EXPECT_EQ(asked.getArchive(QStringLiteral("mem://other/a.txt"), 0), nullptr);
        });
    };
    const auto waitForAdder = [](ArchiveManager& manager) {
        askOnAnotherThread(manager, [](ArchiveManager& asked) {
            EXPECT_TRUE(asked.addUrl(QStringLiteral("mem://other"), QString(), {}, 0));
        });
    };
    const auto addProviders = [](ArchiveManager& manager) {
        for (int i = 0; i < 64; ++i)
            manager.addProvider(std::make_shared<MemoryProvider>());
    };
    const std::vector<Case> cases = {
        {"throws when asked whether it opens", ActingProvider::When::CanOpen, fail, true},
        {"throws when opening", ActingProvider::When::Open, fail, true},
        {"waits for a thread asking the manager, asked whether it opens", ActingProvider::When::CanOpen,
         waitForAsker, false},
        {"waits for a thread asking the manager, opening", ActingProvider::When::Open, waitForAsker, false},
        {"waits for a thread adding another URL, opening", ActingProvider::When::Open, waitForAdder, false},
        {"adds providers when asked whether it opens", ActingProvider::When::CanOpen, addProviders, false},
        {"adds providers when opening", ActingProvider::When::Open, addProviders, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<ArchiveManager>();
        ArchiveManager& manager = *owned;
        QStringList added;
        QObject::connect(&manager, &ArchiveManager::urlAdded, [&](const QString& url) { added.append(url); });
        manager.addProvider(std::make_shared<ActingProvider>(manager, c.when, c.act));
        const QString box = QStringLiteral("mem://box");
        if (c.throwsOut) {
            EXPECT_THROW(manager.addUrl(box, QString(), {}, 0), std::runtime_error);
            EXPECT_TRUE(added.isEmpty());
            EXPECT_TRUE(manager.getUrls().isEmpty());
        }
        // Registered now, or at the try after the failure: listed, answering,
        // announced once.
        EXPECT_TRUE(manager.addUrl(box, QString(), {}, 0));
        EXPECT_TRUE(manager.getFileList(QString(), 0).contains(box));
        EXPECT_NE(manager.getArchive(QStringLiteral("mem://box/a.txt"), 0), nullptr);
        EXPECT_EQ(added.count(box), 1);
        EXPECT_EQ(manager.getUrls().count(box), 1);
        manager.removeUrl(box);
        EXPECT_FALSE(manager.getFileList(QString(), 0).contains(box));
        if (providerWaitStuck) {
            (void)owned.release(); // asked by the stuck thread
            return;
        }
    }
}
