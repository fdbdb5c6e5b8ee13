// The archive manager's signals against every listener action
// (EmitterRowSlotEdits.h): a URL added, a URL removed, and a change an
// archive reports to its listener (IArchive::setListener), which the
// manager announces as a changed URL. The manager is safe on any thread and
// emits outside its lock, so a slot may wait for a thread that asks it; a
// slot's exception reaches the call that announced. The local-files archive
// (DefaultArchive) keeps no listener: it reports no change.
#include "archive/ArchiveManager.h"
#include "archive/ArchiveProvider.h"
#include "archive/DefaultArchive.h"
#include "archive/IArchive.h"
#include "archive/IArchiveListener.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <tuple>
#include <vector>

using namespace Ptv::Archive;

namespace {

/// An archive that holds nothing and reports a change when told to.
class ReportingArchive final : public IArchive
{
public:
    std::shared_ptr<IArchive> parent() const override { return nullptr; }
    std::shared_ptr<QIODevice> openDevice(const QString&) override { return nullptr; }
    QStringList list(const QString&) override { return {}; }
    std::shared_ptr<ArchiveFileInfo> fileInfo(const QString&) override { return nullptr; }
    void setListener(IArchiveListener* listener) override { m_listener = listener; }
    void report(const QString& path)
    {
        if (m_listener)
            m_listener->archiveChanged(this, path);
    }

private:
    IArchiveListener* m_listener = nullptr;
};

/// Opens a reporting archive for every top-level path, and keeps the last.
class ReportingProvider final : public ArchiveProvider
{
public:
    bool canOpen(const std::shared_ptr<IArchive>& parent, const QString&) override { return !parent; }
    std::shared_ptr<IArchive> open(const std::shared_ptr<IArchive>&, const QString&, const QString&, int) override
    {
        last = std::make_shared<ReportingArchive>();
        return last;
    }
    std::shared_ptr<ReportingArchive> last;
};

/// A manager of its own over the reporting provider, with the archives
/// "/a0".."/a9" registered.
struct ManagerWorld : ArchiveManager
{
    ManagerWorld()
    {
        addProvider(provider);
        for (int i = 0; i < 10; ++i)
            addUrl(url("/a", i), QString(), {}, 0);
        reporting = provider->last;
    }
    static QString url(const char* stem, int n) { return QString::fromLatin1(stem) + QString::number(n); }

    std::shared_ptr<ReportingProvider> provider = std::make_shared<ReportingProvider>();
    std::shared_ptr<ReportingArchive> reporting;
};

std::unique_ptr<ManagerWorld> freshManager()
{
    return std::make_unique<ManagerWorld>();
}

/// What another thread asks the manager meanwhile.
void askOnOtherThread(ManagerWorld& manager, int)
{
    EXPECT_FALSE(manager.getUrls().isEmpty());
    manager.addUrl(QStringLiteral("/other"), QString(), {}, 0);
}

const std::vector<TestSupport::EmitterRow>& archiveEmitterRows()
{
    using TestSupport::qtSignalRow;
    static const std::vector<TestSupport::EmitterRow> rows = {
        qtSignalRow<ManagerWorld>(
            "ArchiveManager added", freshManager, &ArchiveManager::urlAdded,
            [](ManagerWorld& manager, int n) {
                EXPECT_TRUE(manager.addUrl(ManagerWorld::url("/added", n), QString(), {}, 0));
            },
            {}, askOnOtherThread),
        qtSignalRow<ManagerWorld>(
            "ArchiveManager removed", freshManager, &ArchiveManager::urlRemoved,
            [](ManagerWorld& manager, int n) { manager.removeUrl(ManagerWorld::url("/a", n)); }, {},
            askOnOtherThread),
        qtSignalRow<ManagerWorld>(
            "IArchive changed", freshManager, &ArchiveManager::urlChanged,
            [](ManagerWorld& manager, int n) {
                // Held for the report: the manager and its registry may go.
                const std::shared_ptr<ReportingArchive> archive = manager.reporting;
                archive->report(QStringLiteral("inside/%1").arg(n));
            },
            {}, askOnOtherThread),
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(ArchiveEmittersListenerActionsTest, archiveEmitterRows);

namespace {

/// Fails the test when it hears a change.
class NoChangeExpected final : public IArchiveListener
{
public:
    void archiveChanged(IArchive*, const QString& path) override
    {
        ADD_FAILURE() << "the local-files archive reported a change of " << path.toStdString();
    }
};

} // namespace

TEST(DefaultArchiveListenerTest, TheLocalFilesArchiveCallsNoListener)
{
    // Its files change under it, it is read and given its listener again,
    // and the listener hears nothing: there is nothing to meet.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("local.txt"));
    const QString url = QUrl::fromLocalFile(path).toString();
    NoChangeExpected listener;
    DefaultArchive archive;
    archive.setListener(&listener);
    for (const char* text : {"one", "two"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        EXPECT_TRUE(archive.fileInfo(url));
        EXPECT_TRUE(archive.openDevice(url));
        archive.setListener(&listener);
    }
    archive.setListener(nullptr);
}
