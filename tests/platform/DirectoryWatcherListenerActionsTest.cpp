// The folder watcher's reports against every listener action
// (EmitterRowSlotEdits.h): a slot of `entryChanged` that drops the watcher
// (DirectoryWatcher), connects or disconnects slots, makes the next change,
// waits for another thread or throws. Reports come from the event loop of
// the watcher's thread, which a slot's exception leaves by; the watcher
// left reports the next change.
#include "platform/DirectoryWatcher.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using namespace Ptv::Platform;

namespace {

/// A watcher of the folder of the growing file.
class FolderPoint final : public TestSupport::GrowingFilePoint
{
public:
    FolderPoint()
    {
        EXPECT_TRUE(m_watcher->addDirectory(folder.path()));
        countDeliveries();
        drop = [this] {
            dropped();
            m_watcher.reset();
        };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QMetaObject::Connection connection = QObject::connect(
            m_watcher.get(), &DirectoryWatcher::entryChanged, m_watcher.get(), [heard] { heard(); });
        return [connection] { QObject::disconnect(connection); };
    }

private:
    std::unique_ptr<DirectoryWatcher> m_watcher = std::make_unique<DirectoryWatcher>();
};

const std::vector<TestSupport::EmitterRow>& watcherRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"DirectoryWatcher entry", [] { return std::make_unique<FolderPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(DirectoryWatcherListenerActionsTest, watcherRows);
