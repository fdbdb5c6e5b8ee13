// The core's emitters against every listener action (EmitterRowSlotEdits.h):
// a progress task's value, range and message, the metadata dictionary's
// changes, the progress handler's tasks, the command manager's three
// announcements (ICommandManager), the display delegate's changes and
// cancel requests (IProgressDisplayDelegate), the progress manager (the one
// AbstractProgressManager) through its display delegate, a logger's
// streams, the Qt messages forwarded to the log dispatcher
// (installQtMessageHandler), the application settings' delegate, the
// file-system watcher manager and its clients over a platform watcher the
// test drives, a file status watcher, and the platform watcher over Qt's
// (QtFileSystemWatcher, an AbstractFileSystemWatcher) on a file that grows,
// and the temporary directory's moves (TempFiles).
// Qt's signals carry a slot's exception on to the emitting call; the log
// dispatcher passes a delegate's exception to the caller that logged, which
// a logger's stream and Qt's message handler contain.
#include "core/AbstractFileSystemWatcher.h"
#include "core/ApplicationSettings.h"
#include "core/ApplicationSettingsDefaultDelegate.h"
#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/DisplayDelegate.h"
#include "core/FileStatusWatcher.h"
#include "core/FileSystemWatcher.h"
#include "core/FileSystemWatcherMgr.h"
#include "core/LazySignal.h"
#include "core/Log.h"
#include "core/Logger.h"
#include "core/MetadataDict.h"
#include "core/ProgressHandler.h"
#include "core/ProgressManager.h"
#include "core/ProgressTask.h"
#include "core/QtFileSystemWatcher.h"
#include "core/TempFiles.h"

#include "support/EmitterRowSlotEdits.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Ptv::Core;

namespace {

/// A command that succeeds or fails as it is made.
class FixedCommand final : public ICommand
{
public:
    explicit FixedCommand(bool succeeds) : m_succeeds(succeeds) {}
    bool execute() override { return m_succeeds; }
    QString name() const override { return {}; }

private:
    bool m_succeeds;
};

/// A metadata dictionary holding the keys "k0".."k9".
std::unique_ptr<MetadataDict> filledDict()
{
    auto dict = std::make_unique<MetadataDict>();
    for (int i = 0; i < 10; ++i)
        dict->setMetaData(QStringLiteral("k%1").arg(i), i);
    return dict;
}

/// A progress handler with tasks it lists, and the tasks.
struct HandlerWithTasks : ProgressHandler
{
    HandlerWithTasks()
    {
        for (ProgressTask& task : tasks)
            addTask(&task);
    }
    std::array<ProgressTask, 8> tasks;
    std::array<ProgressTask, 8> fresh;
};

/// A display delegate that an own progress manager shows on.
struct ManagedDisplay : DisplayDelegate
{
    ManagedDisplay() { manager->setDisplayDelegate(QSharedPointer<DisplayDelegate>(this, [](DisplayDelegate*) {})); }
    ~ManagedDisplay() override { manager.reset(); }
    std::unique_ptr<ProgressManager> manager = std::make_unique<ProgressManager>();
};

/// A managed display whose manager has eight nested steps open.
std::unique_ptr<ManagedDisplay> displayWithSteps()
{
    auto display = std::make_unique<ManagedDisplay>();
    for (int i = 0; i < 8; ++i)
        display->manager->beginStep(QStringLiteral("step %1").arg(i));
    return display;
}

/// A managed display whose manager has one step open.
std::unique_ptr<ManagedDisplay> displayWithStep()
{
    auto display = std::make_unique<ManagedDisplay>();
    display->manager->beginStep(QStringLiteral("step"));
    return display;
}

/// Calls `heard` for each message whose text holds the marker.
class MarkedDelegate final : public Log::AbstractDelegate
{
public:
    MarkedDelegate(QString marker, std::function<void()> heard) : m_marker(std::move(marker)), m_heard(std::move(heard)) {}
    void log(int, const QString&, const QString& text) override
    {
        if (text.contains(m_marker))
            m_heard();
    }

private:
    QString m_marker;
    std::function<void()> m_heard;
};

/// A delivery point of the log dispatcher, reached by `reach`; listeners
/// are delegates that hear the messages holding "listened".
class LogPoint : public TestSupport::EmitterPoint
{
public:
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QSharedPointer<Log::AbstractDelegate> delegate =
            QSharedPointer<MarkedDelegate>::create(QStringLiteral("listened"), std::move(heard));
        Log::pushDelegate(delegate);
        return [delegate] { Log::removeDelegate(delegate); };
    }
};

/// A logger's streams, which contain what the dispatcher passes on.
class LoggerPoint final : public LogPoint
{
public:
    LoggerPoint()
    {
        exceptionReachesCaller = false;
        drop = [this] { m_logger.reset(); };
        // The dispatcher delivers the message the logger made: the
        // delegates after one that ended the logger still hear it, from the
        // dispatcher, which lives.
        isGone = [] { return false; };
        onOtherThread = [logger = m_logger.get()] { logger->info("Other") << "listened from another thread"; };
    }
    void reach() override { m_logger->info("Step") << "listened " << ++m_calls; }

private:
    std::unique_ptr<Ptv::Logger> m_logger = Log::createLogger(QStringLiteral("Test"));
    int m_calls = 0;
};

/// Qt's messages, forwarded to the dispatcher by the handler installed.
class QtMessagePoint final : public LogPoint
{
public:
    QtMessagePoint()
        : m_previous(qInstallMessageHandler(nullptr))
        , m_mask(Log::QtMessageForwarder::instance().mask())
    {
        exceptionReachesCaller = false;
        Log::installQtMessageHandler();
        Log::setQtMessageMask(Log::QtMessageForwarder::DefaultMask);
        onOtherThread = [] { qWarning("listened from another thread"); };
    }
    ~QtMessagePoint() override
    {
        Log::setQtMessageMask(m_mask);
        qInstallMessageHandler(m_previous);
    }
    void reach() override { qWarning("listened %d", ++m_calls); }

private:
    QtMessageHandler m_previous;
    int m_mask;
    int m_calls = 0;
};

/// A platform watcher the test makes notify.
class DrivenWatcher final : public AbstractFileSystemWatcher
{
public:
    void addPath(const QString& path) override { m_paths.append(path); }
    void removePath(const QString& path) override { m_paths.removeAll(path); }
    QStringList files() const override { return m_paths; }
    QStringList directories() const override { return {}; }

private:
    QStringList m_paths;
};

/// The file-system watcher manager over a driven platform watcher, and a
/// client watching "d/file"; listeners connect to the manager's or the
/// client's `fileChanged`.
class WatcherPoint final : public TestSupport::EmitterPoint
{
public:
    WatcherPoint(bool client, bool directory)
        : m_client(client)
        , m_directory(directory)
    {
        ComponentsTable::Instance* record = ComponentsTable::instance();
        for (const auto& manager : ComponentsTable::getComponents<FileSystemWatcherMgr>(record))
            ComponentsTable::removeComponent(record, manager.staticCast<QObject>());
        m_manager = ComponentsTable::addComponent(new FileSystemWatcherMgr(m_platform));
        m_watcher = std::make_unique<FileSystemWatcher>();
        m_watcher->addPath(QStringLiteral("d/file"));
        m_watcher->addPath(QStringLiteral("d"));
        // The manager's operations are safe on any thread. The share is
        // taken for the call only: one kept here would outlive a listener's
        // drop and keep the manager it ended alive.
        onOtherThread = [this] {
            if (const QSharedPointer<FileSystemWatcherMgr> manager = m_manager)
                manager->watchPath(QStringLiteral("d/other"));
        };
        drop = [this] {
            if (m_client) {
                m_watcher.reset();
            } else {
                m_dropped = m_manager.data();
                unregister();
                m_manager.reset();
            }
        };
        // A manager let go may be held until the emission under way ends.
        isGone = [this] { return m_client || m_dropped.isNull(); };
    }
    ~WatcherPoint() override
    {
        m_watcher.reset();
        unregister();
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        QObject* emitter = m_client ? static_cast<QObject*>(m_watcher.get()) : m_manager.data();
        const auto slot = [heard] { heard(); };
        const QMetaObject::Connection connection =
            m_client ? QObject::connect(m_watcher.get(),
                                        m_directory ? &FileSystemWatcher::directoryChanged : &FileSystemWatcher::fileChanged,
                                        emitter, slot)
                     : QObject::connect(m_manager.data(),
                                        m_directory ? &FileSystemWatcherMgr::directoryChanged
                                                    : &FileSystemWatcherMgr::fileChanged,
                                        emitter, slot);
        return [connection] { QObject::disconnect(connection); };
    }
    void reach() override
    {
        if (m_directory)
            Q_EMIT m_platform->directoryChanged(QStringLiteral("d"));
        else
            Q_EMIT m_platform->fileChanged(QStringLiteral("d/file"));
    }

private:
    void unregister()
    {
        if (m_manager)
            ComponentsTable::removeComponent(ComponentsTable::instance(), m_manager.staticCast<QObject>());
    }

    bool m_client;
    bool m_directory;
    QSharedPointer<DrivenWatcher> m_platform = QSharedPointer<DrivenWatcher>::create();
    QSharedPointer<FileSystemWatcherMgr> m_manager;
    QPointer<FileSystemWatcherMgr> m_dropped;
    std::unique_ptr<FileSystemWatcher> m_watcher;
};

/// What another thread does to a display delegate, or its manager.
void updateOnOtherThread(DisplayDelegate& display, int)
{
    display.updateDisplay(QStringLiteral("other"), 0.25f);
}

void progressOnOtherThread(ManagedDisplay& display, int)
{
    display.manager->setProgress(0.25f);
}

/// A file status watcher of the growing file; its size changes come from
/// the status read on the thread pool.
class FileStatusPoint final : public TestSupport::GrowingFilePoint
{
public:
    FileStatusPoint()
    {
        m_watcher->setFilePath(file);
        countDeliveries();
        drop = [this] {
            dropped();
            m_watcher.reset();
        };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QMetaObject::Connection connection = QObject::connect(
            m_watcher.get(), &FileStatusWatcher::fileSizeChanged, m_watcher.get(), [heard] { heard(); });
        return [connection] { QObject::disconnect(connection); };
    }
    void reachAgain() override
    {
        grow();
        // The notification the platform watcher would send.
        QMetaObject::invokeMethod(m_watcher.get(), "onFileChanged", Qt::DirectConnection, Q_ARG(QString, file));
    }

private:
    std::unique_ptr<FileStatusWatcher> m_watcher = std::make_unique<FileStatusWatcher>();
};

/// The platform watcher over Qt's, watching the growing file.
class QtWatcherPoint final : public TestSupport::GrowingFilePoint
{
public:
    QtWatcherPoint()
    {
        m_watcher->addPath(file);
        countDeliveries();
        drop = [this] {
            dropped();
            m_watcher.reset();
        };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QMetaObject::Connection connection = QObject::connect(
            m_watcher.get(), &AbstractFileSystemWatcher::fileChanged, m_watcher.get(), [heard] { heard(); });
        return [connection] { QObject::disconnect(connection); };
    }

private:
    std::unique_ptr<QtFileSystemWatcher> m_watcher = std::make_unique<QtFileSystemWatcher>(QtFileSystemWatcher::Native);
};

/// Listeners of a one-listener emitter, called in turn over a snapshot (a
/// listener taken off is not called any more).
class ListenerChain
{
public:
    std::function<void()> listen(std::function<void()> heard)
    {
        auto entry = std::make_shared<std::function<void()>>(std::move(heard));
        m_listeners.push_back(entry);
        return [entry] { *entry = nullptr; };
    }
    void call() const
    {
        const std::vector<std::shared_ptr<std::function<void()>>> listeners = m_listeners;
        for (const auto& listener : listeners)
            if (*listener)
                (*listener)();
    }

private:
    std::vector<std::shared_ptr<std::function<void()>>> m_listeners;
};

/// A settings delegate that calls the chain on every question, then
/// answers from its own state (a folder "cache", no settings).
class ChainDelegate final : public ApplicationSettingsDefaultDelegate
{
public:
    explicit ChainDelegate(const ListenerChain& chain) : m_chain(chain) { live().insert(this); }
    ~ChainDelegate() override { live().erase(this); }
    QSharedPointer<ISettings> createSettings(const QString&) override { return heard(QSharedPointer<ISettings>()); }
    QSharedPointer<ISettings> getApplicationSettings() override { return heard(QSharedPointer<ISettings>()); }
    QSharedPointer<ISettings> getDefaultSettings() override { return heard(QSharedPointer<ISettings>()); }
    QList<QSharedPointer<ISettings>> getAllSettings() override { return heard(QList<QSharedPointer<ISettings>>()); }
    QDir getApplicationDir() override { return heardDir(); }
    QDir getApplicationInstallDir() override { return heardDir(); }
    QDir getApplicationDataDir(int, int) override { return heardDir(); }
    QDir getApplicationDataDir() override { return heardDir(); }
    QDir getApplicationDocumentsDir() override { return heardDir(); }
    QDir getApplicationTempDir() override { return heardDir(); }
    QDir getApplicationCacheDir() override { return heardDir(); }

private:
    template <typename Answer>
    Answer heard(Answer answer)
    {
        m_chain.call();
        // Told apart without reading the object: one destroyed under its
        // call is freed memory.
        if (live().count(this) == 0)
            ADD_FAILURE() << "the delegate was destroyed under its own call";
        return answer;
    }
    QDir heardDir()
    {
        const QDir answer = heard(QDir(QStringLiteral("cache")));
        return live().count(this) == 0 ? answer : QDir(m_answer);
    }

    static std::set<const ChainDelegate*>& live()
    {
        static std::set<const ChainDelegate*> delegates;
        return delegates;
    }

    const ListenerChain& m_chain;
    QString m_answer = QStringLiteral("cache");
};

/// The application settings' delegate, which a listener may replace from
/// inside its call (dropping the one called).
class SettingsPoint final : public TestSupport::EmitterPoint
{
public:
    /// `ask` is the question of the settings that reaches the delegate;
    /// by default the cache folder's.
    explicit SettingsPoint(std::function<void()> ask = {})
        : m_saved(ApplicationSettings::instance().delegate())
        , m_ask(std::move(ask))
    {
        install();
        drop = [this] {
            m_dropped = m_installed;
            install();
        };
        // The settings hold the delegate they ask until its answer came.
        isGone = [this] { return m_dropped.isNull(); };
    }
    ~SettingsPoint() override { ApplicationSettings::instance().setDelegate(m_saved); }
    std::function<void()> listen(std::function<void()> heard) override { return m_chain.listen(std::move(heard)); }
    void reach() override
    {
        if (m_ask)
            m_ask();
        else
            EXPECT_EQ(ApplicationSettings::instance().getApplicationCacheDir().path(), "cache");
    }

private:
    void install()
    {
        const auto delegate = QSharedPointer<ChainDelegate>::create(m_chain);
        m_installed = delegate;
        ApplicationSettings::instance().setDelegate(delegate);
    }

    QSharedPointer<ApplicationSettings::IDelegate> m_saved;
    std::function<void()> m_ask;
    QWeakPointer<ChainDelegate> m_installed;
    QWeakPointer<ChainDelegate> m_dropped;
    ListenerChain m_chain;
};

/// A row of a question of the application settings that reaches the
/// delegate.
TestSupport::EmitterRow settingsRow(const char* name, void (*ask)(ApplicationSettings&))
{
    return {name, [ask] { return std::make_unique<SettingsPoint>([ask] { ask(ApplicationSettings::instance()); }); }};
}

/// The temporary directory of an own TempFiles, moved between two folders:
/// a listener that hears the move after a listener ended the TempFiles was
/// called on an object that is gone.
class TempDirPoint final : public TestSupport::EmitterPoint
{
public:
    TempDirPoint()
    {
        drop = [this] { m_files.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        boost::signals2::connection connection = m_files->tempDirChanged.connect([this, heard] {
            EXPECT_TRUE(m_files) << "a listener was called on a TempFiles that is gone";
            heard();
        });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override
    {
        const QString folder = m_root.filePath(QStringLiteral("dir%1").arg(++m_calls % 2));
        EXPECT_TRUE(m_files->setTempDir(folder));
    }

private:
    QTemporaryDir m_root;
    std::unique_ptr<TempFiles> m_files = std::make_unique<TempFiles>(m_root.filePath(QStringLiteral("app")));
    int m_calls = 0;
};

template <typename Emitter>
std::unique_ptr<Emitter> fresh()
{
    return std::make_unique<Emitter>();
}

/// A lazy signal stands on its own: its world is empty.
struct NoWorld
{
};
using IntLazySignal = Ptv::Core::LazySignal<void(int)>;

TestSupport::EmitterRow lazySignalRow()
{
    return TestSupport::ownedSignalRow<NoWorld, IntLazySignal>(
        "LazySignal emission", fresh<NoWorld>, [](NoWorld&) { return std::make_unique<IntLazySignal>(); },
        [](IntLazySignal& signal, std::function<void()> heard) {
            return signal.connect([heard](int) { heard(); });
        },
        [](NoWorld&, IntLazySignal& signal, int n) { signal(n); });
}

const std::vector<TestSupport::EmitterRow>& coreEmitterRows()
{
    using TestSupport::qtSignalRow;
    static const std::vector<TestSupport::EmitterRow> rows = {
        qtSignalRow<ProgressTask>("ProgressTask value", fresh<ProgressTask>, &ProgressTask::progressChanged,
                                  [](ProgressTask& task, int n) { task.setValue(n); }),
        qtSignalRow<ProgressTask>("ProgressTask advance", fresh<ProgressTask>, &ProgressTask::progressChanged,
                                  [](ProgressTask& task, int) { task.advance(1); }),
        qtSignalRow<ProgressTask>("ProgressTask range", fresh<ProgressTask>, &ProgressTask::rangeChanged,
                                  [](ProgressTask& task, int n) {
                                      task.setValue(-1);
                                      task.setRange(0, 100 + n);
                                  }),
        qtSignalRow<ProgressTask>("ProgressTask message", fresh<ProgressTask>, &ProgressTask::messageChanged,
                                  [](ProgressTask& task, int n) { task.setMessage(QString::number(n)); }),
        qtSignalRow<MetadataDict>("MetadataDict set", fresh<MetadataDict>, &MetadataDict::metaDataChanged,
                                  [](MetadataDict& dict, int n) { dict.setMetaData(QStringLiteral("key"), n); }),
        qtSignalRow<MetadataDict>("MetadataDict remove", filledDict, &MetadataDict::metaDataChanged,
                                  [](MetadataDict& dict, int n) { dict.removeMetaData(QStringLiteral("k%1").arg(n)); }),
        qtSignalRow<MetadataDict>(
            "MetadataDict clear", filledDict, &MetadataDict::metaDataChanged,
            [](MetadataDict& dict, int) { dict.clearMetaData(); },
            [](MetadataDict& dict, int n) { dict.setMetaData(QStringLiteral("key"), n); }),
        qtSignalRow<HandlerWithTasks>("ProgressHandler add", fresh<HandlerWithTasks>, &ProgressHandler::taskAdded,
                                      [](HandlerWithTasks& handler, int n) { handler.addTask(&handler.fresh.at(n)); }),
        qtSignalRow<HandlerWithTasks>("ProgressHandler remove", fresh<HandlerWithTasks>,
                                      &ProgressHandler::taskRemoved,
                                      [](HandlerWithTasks& handler, int n) { handler.removeTask(&handler.tasks.at(n)); }),
        qtSignalRow<CommandManager>("CommandManager before", fresh<CommandManager>,
                                    &ICommandManager::beforeCommandExecutionSignal,
                                    [](CommandManager& manager, int) {
                                        manager.execute(ICommand::SPtr(new FixedCommand(true)));
                                    }),
        qtSignalRow<CommandManager>("CommandManager succeeded", fresh<CommandManager>,
                                    &ICommandManager::commandSucceedSignal,
                                    [](CommandManager& manager, int) {
                                        manager.execute(ICommand::SPtr(new FixedCommand(true)));
                                    }),
        qtSignalRow<CommandManager>("CommandManager failed", fresh<CommandManager>,
                                    &ICommandManager::commandFailedSignal,
                                    [](CommandManager& manager, int) {
                                        manager.execute(ICommand::SPtr(new FixedCommand(false)));
                                    }),
        qtSignalRow<DisplayDelegate>("DisplayDelegate start", fresh<DisplayDelegate>, &DisplayDelegate::infoChanged,
                                     [](DisplayDelegate& display, int n) { display.startDisplay(QString::number(n)); },
                                     {}, updateOnOtherThread),
        qtSignalRow<DisplayDelegate>("DisplayDelegate update", fresh<DisplayDelegate>, &DisplayDelegate::infoChanged,
                                     [](DisplayDelegate& display, int n) {
                                         display.updateDisplay(QString::number(n), 0.5f);
                                     },
                                     {}, updateOnOtherThread),
        qtSignalRow<DisplayDelegate>("DisplayDelegate finish", fresh<DisplayDelegate>, &DisplayDelegate::infoChanged,
                                     [](DisplayDelegate& display, int) { display.finishDisplay(); }, {},
                                     updateOnOtherThread),
        qtSignalRow<ManagedDisplay>(
            "IProgressDisplayDelegate cancel", fresh<ManagedDisplay>, &IProgressDisplayDelegate::cancelRequested,
            [](ManagedDisplay& display, int) { Q_EMIT display.cancelRequested(); },
            [](ManagedDisplay& display, int) {
                display.manager->resetCancelRequest();
                Q_EMIT display.cancelRequested();
                EXPECT_TRUE(display.manager->isCancelRequested());
            }),
        qtSignalRow<ManagedDisplay>("AbstractProgressManager begin", fresh<ManagedDisplay>, &DisplayDelegate::infoChanged,
                                    [](ManagedDisplay& display, int n) {
                                        display.manager->beginStep(QString::number(n));
                                    },
                                    {}, progressOnOtherThread),
        qtSignalRow<ManagedDisplay>("AbstractProgressManager progress", displayWithSteps, &DisplayDelegate::infoChanged,
                                    [](ManagedDisplay& display, int n) {
                                        display.manager->setProgress(1.f / float(n + 1), QString::number(n));
                                    },
                                    {}, progressOnOtherThread),
        qtSignalRow<ManagedDisplay>(
            "AbstractProgressManager end", displayWithStep, &DisplayDelegate::infoChanged,
            [](ManagedDisplay& display, int) { display.manager->endStep(); },
            [](ManagedDisplay& display, int) {
                display.manager->beginStep(QStringLiteral("again"));
                display.manager->endStep();
            },
            progressOnOtherThread),
        lazySignalRow(),
        {"Logger stream", [] { return std::make_unique<LoggerPoint>(); }},
        {"Qt message handler", [] { return std::make_unique<QtMessagePoint>(); }},
        {"FileSystemWatcherMgr file", [] { return std::make_unique<WatcherPoint>(false, false); }},
        {"FileSystemWatcherMgr directory", [] { return std::make_unique<WatcherPoint>(false, true); }},
        {"FileSystemWatcher file", [] { return std::make_unique<WatcherPoint>(true, false); }},
        {"FileSystemWatcher directory", [] { return std::make_unique<WatcherPoint>(true, true); }},
        {"ApplicationSettings delegate", [] { return std::make_unique<SettingsPoint>(); }},
        settingsRow("ApplicationSettings getSettings", [](ApplicationSettings& s) { s.getSettings(); }),
        settingsRow("ApplicationSettings getUserPreferences", [](ApplicationSettings& s) { s.getUserPreferences(); }),
        settingsRow("ApplicationSettings createSettings", [](ApplicationSettings& s) { s.createSettings(QStringLiteral("x")); }),
        settingsRow("ApplicationSettings getApplicationSettings", [](ApplicationSettings& s) { s.getApplicationSettings(); }),
        settingsRow("ApplicationSettings getDefaultSettings", [](ApplicationSettings& s) { s.getDefaultSettings(); }),
        settingsRow("ApplicationSettings getAllSettings", [](ApplicationSettings& s) { s.getAllSettings(); }),
        settingsRow("ApplicationSettings getAllSettingsReversed", [](ApplicationSettings& s) { s.getAllSettingsReversed(); }),
        settingsRow("ApplicationSettings getApplicationDir", [](ApplicationSettings& s) { s.getApplicationDir(); }),
        settingsRow("ApplicationSettings getApplicationInstallDir", [](ApplicationSettings& s) { s.getApplicationInstallDir(); }),
        settingsRow("ApplicationSettings getApplicationDataDir", [](ApplicationSettings& s) { s.getApplicationDataDir(1, 2); }),
        settingsRow("ApplicationSettings getApplicationDocumentsDir", [](ApplicationSettings& s) { s.getApplicationDocumentsDir(); }),
        settingsRow("ApplicationSettings getApplicationTempDir", [](ApplicationSettings& s) { s.getApplicationTempDir(); }),
        settingsRow("ApplicationSettings getSearchDirectories",
                    [](ApplicationSettings& s) { s.getSearchDirectories(QStringLiteral("x")); }),
        settingsRow("ApplicationSettings lookupFile", [](ApplicationSettings& s) { s.lookupFile(QStringLiteral("x")); }),
        settingsRow("ApplicationSettings findFile", [](ApplicationSettings& s) { s.findFile(QStringLiteral("x")); }),
        settingsRow("ApplicationSettings findExecutable", [](ApplicationSettings& s) { s.findExecutable(QStringLiteral("x")); }),
        settingsRow("ApplicationSettings getResourcesDir", [](ApplicationSettings&) { ApplicationSettings::getResourcesDir(); }),
        settingsRow("ApplicationSettings createUniqueTempDir",
                    [](ApplicationSettings& s) { EXPECT_EQ(s.createUniqueTempDir(QStringLiteral("x"), nullptr).path(), "cache"); }),
        {"TempFiles tempDirChanged", [] { return std::make_unique<TempDirPoint>(); }},
        {"FileStatusWatcher size", [] { return std::make_unique<FileStatusPoint>(); }},
        {"QtFileSystemWatcher file", [] { return std::make_unique<QtWatcherPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(CoreEmittersListenerActionsTest, coreEmitterRows);
