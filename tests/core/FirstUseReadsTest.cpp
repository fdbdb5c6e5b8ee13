// The core layer's shared objects read on four threads at once as the first
// thing done with them once made (the process-wide ones, which cannot be
// made afresh, as they stand): every thread must find what one thread finds
// alone. scripts/check-first-use-reads.sh holds the table to the headers.
#include "core/AbstractProgressManager.h"
#include "core/ApplicationSettings.h"
#include "core/ApplicationVersion.h"
#include "core/BuiltOnce.h"
#include "core/BuiltOnceMap.h"
#include "core/ComponentsTable.h"
#include "core/GlobalMsgList.h"
#include "core/JournalFile.h"
#include "core/LogDelegate.h"
#include "core/LogDispatcher.h"
#include "core/Msg.h"
#include "core/Profiler.h"
#include "core/ProgressManager.h"
#include "core/QtMessageForwarder.h"
#include "core/ResourceFormats.h"
#include "core/TempFiles.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Ptv::Core;
using TestSupport::FirstUseRead;
using TestSupport::onFresh;

namespace {

/// A manager with two steps open, half-way through the inner one.
std::shared_ptr<ProgressManager> freshProgress()
{
    auto manager = std::make_shared<ProgressManager>();
    manager->beginStep("outer");
    manager->setProgress(0.5f, "half");
    manager->beginStep("inner");
    manager->setProgress(0.5f);
    return manager;
}

std::shared_ptr<ApplicationVersion> freshVersion()
{
    auto version = std::make_shared<ApplicationVersion>();
    version->init(15, 0, 3, 2112, "ce35c36e");
    version->label = "beta";
    return version;
}

/// A component type no other table looks up: the table keeps one list of
/// matches per looked-up type.
class ReadComponent : public QObject
{
public:
    explicit ReadComponent(int number) : number(number) {}
    int number;
};

/// A table of its own with three components of the type among others.
std::shared_ptr<ComponentsTable::Instance> freshComponents()
{
    auto record = std::make_shared<ComponentsTable::Instance>();
    for (int i = 0; i < 3; ++i) {
        ComponentsTable::addShared(record.get(), QSharedPointer<QObject>(new QObject));
        ComponentsTable::addShared(record.get(), QSharedPointer<QObject>(new ReadComponent(i)));
    }
    return record;
}

/// A journal in a folder of its own, with the folder.
struct Journal
{
    QTemporaryDir folder;
    std::unique_ptr<JournalFile> file;
};
std::shared_ptr<Journal> freshJournal()
{
    auto journal = std::make_shared<Journal>();
    journal->file = std::make_unique<JournalFile>(QDir(journal->folder.path()).filePath("j.log").toStdString(),
                                                  "header\n");
    return journal;
}

/// A registry of resource formats with a kind of its own.
std::shared_ptr<Ptv::MVXDataControl::ResourceFormats> freshFormats()
{
    auto formats = std::make_shared<Ptv::MVXDataControl::ResourceFormats>();
    formats->registerFormats("mesh", {{"Mesh", {"obj", "fbx"}}});
    formats->registerExportFormats("mesh", {{"Mesh out", {"glb"}}});
    return formats;
}

std::string formatsText(const Ptv::MVXDataControl::ResourceFormats::FormatList& list)
{
    std::string text;
    for (const auto& format : list)
        text += format.filterString().toStdString() + ";";
    return text;
}

/// A temporary-files owner in a folder of its own.
struct Temp
{
    QTemporaryDir folder;
    std::unique_ptr<TempFiles> files;
};
std::shared_ptr<Temp> freshTemp()
{
    auto temp = std::make_shared<Temp>();
    temp->files = std::make_unique<TempFiles>(temp->folder.path());
    return temp;
}

/// An owner of values built on first use: a slow build, so that the other
/// threads ask during it.
struct Built
{
    std::recursive_mutex mutex;
    BuiltOnce<std::shared_ptr<std::string>> value;
    BuiltOnceMap<int, std::string> keyed;
    std::atomic<int> builds{0};
    std::atomic<int> keyedBuilds{0};
    /// The value, built by the one slow build whichever read asks first.
    const std::shared_ptr<std::string>& get()
    {
        return value.get(mutex, [this] {
            ++builds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::make_shared<std::string>("value");
        });
    }
};

/// A delegate that counts what reaches it: the messages of the category
/// "FirstUseReads", and the located ones of the text "a located message"
/// (which go under the default category).
class CountingDelegate : public Log::AbstractDelegate
{
public:
    void log(int, const QString& category, const QString& text) override
    {
        if (category == "FirstUseReads" || text.endsWith(": a located message"))
            ++count;
    }
    std::atomic<int> count{0};
};

/// A counting delegate pushed for the object's life; at its end every
/// message logged meanwhile has reached it once (the reads count what they
/// logged in `logged`).
struct PushedDelegate
{
    PushedDelegate() { Log::LogDispatcher::instance().pushDelegate(delegate); }
    ~PushedDelegate()
    {
        Log::LogDispatcher::instance().removeDelegate(delegate);
        const int count = static_cast<CountingDelegate&>(*delegate).count;
        EXPECT_EQ(count, logged.load()) << count << " messages reached the delegate";
    }
    QSharedPointer<Log::AbstractDelegate> delegate{new CountingDelegate};
    std::atomic<int> logged{0};
};

/// A profiler that sums what it is told, by name.
class SummingProfiler : public Profiler
{
public:
    void report(const std::string& name, const std::chrono::steady_clock::duration&) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ++reports[name];
    }
    std::mutex mutex;
    std::map<std::string, int> reports;
};

std::vector<FirstUseRead> rows()
{
    return {
        onFresh("ProgressManager::isCancelRequested", freshProgress,
                [](const ProgressManager& manager) { return std::to_string(manager.isCancelRequested()); }),
        onFresh("AbstractProgressManager::isCancelRequested", freshProgress,
                [](const AbstractProgressManager& manager) { return std::to_string(manager.isCancelRequested()); }),
        onFresh("ProgressManager::overallProgress", freshProgress,
                [](const ProgressManager& manager) { return std::to_string(manager.overallProgress()); }),
        onFresh("ProgressManager::overallText", freshProgress,
                [](const ProgressManager& manager) { return manager.overallText().toStdString(); }),
        onFresh("ApplicationVersion::toString", freshVersion,
                [](const ApplicationVersion& version) { return version.toString().toStdString(); }),
        onFresh("ApplicationVersion::isSet", freshVersion,
                [](const ApplicationVersion& version) { return std::to_string(version.isSet()); }),
        onFresh("ApplicationVersion::versionLine", freshVersion,
                [](const ApplicationVersion& version) { return version.versionLine().toStdString(); }),
        onFresh("ApplicationVersion::logVersion", freshVersion,
                [](const ApplicationVersion& version) {
                    version.logVersion();
                    return std::string("logged");
                }),
        {"ApplicationSettings::delegate",
         [] {
             return std::function<std::string()>(
                 [] { return std::string(ApplicationSettings::instance().delegate() ? "a delegate" : "none"); });
         }},
        onFresh("ComponentsTable::size", freshComponents,
                [](const ComponentsTable::Instance& record) { return std::to_string(record.table.size()); }),
        onFresh("ComponentsTable::getComponent", freshComponents,
                [](ComponentsTable::Instance& record) {
                    const auto found = ComponentsTable::getComponent<ReadComponent>(&record);
                    return found ? std::to_string(found->number) : std::string("-");
                }),
        onFresh("ComponentsTable::getComponents", freshComponents,
                [](ComponentsTable::Instance& record) {
                    std::string text;
                    for (const auto& found : ComponentsTable::getComponents<ReadComponent>(&record))
                        text += std::to_string(found->number) + ",";
                    return text;
                }),
        {"GlobalMsgList::copyTo",
         [] {
             return std::function<std::string()>([] {
                 QList<Msg::SPtr> messages;
                 GlobalMsgList::instance().copyTo(messages);
                 return std::to_string(messages.size());
             });
         }},
        {"GlobalMsgList::hasMessages",
         [] {
             return std::function<std::string()>(
                 [] { return std::to_string(GlobalMsgList::instance().hasMessages()); });
         }},
        onFresh("JournalFile::isOpen", freshJournal,
                [](const Journal& journal) { return std::to_string(journal.file->isOpen()); }),
        onFresh("JournalFile::path", freshJournal,
                [](const Journal& journal) {
                    return QFileInfo(QString::fromStdString(journal.file->path())).fileName().toStdString();
                }),
        onFresh("JournalFile::errorText", freshJournal,
                [](const Journal& journal) { return journal.file->errorText(); }),
        onFresh("JournalFile::wasReplaced", freshJournal,
                [](const Journal& journal) { return std::to_string(journal.file->wasReplaced()); }),
        // Its header calls appending safe on several threads: each record
        // is whole in the file.
        onFresh("JournalFile::append", freshJournal,
                [](Journal& journal) {
                    std::string reason;
                    for (int i = 0; i < 20; ++i) {
                        if (!journal.file->append("a record of one line\n", reason))
                            return "refused: " + reason;
                    }
                    const QByteArray bytes = TestSupport::readFile(QString::fromStdString(journal.file->path()));
                    return std::string(bytes.startsWith("header\n") && bytes.count("a record of one line\n") >= 20
                                           ? "whole"
                                           : "torn");
                }),
        {"QtMessageForwarder::mask",
         [] {
             return std::function<std::string()>(
                 [] { return std::to_string(Log::QtMessageForwarder::instance().mask()); });
         }},
        onFresh("ResourceFormats::formats", freshFormats,
                [](const Ptv::MVXDataControl::ResourceFormats& formats) {
                    return formatsText(formats.formats("mesh")) + "|" + std::to_string(formats.formats("").size());
                }),
        onFresh("ResourceFormats::exportFormats", freshFormats,
                [](const Ptv::MVXDataControl::ResourceFormats& formats) {
                    return formatsText(formats.exportFormats("mesh"));
                }),
        onFresh("ResourceFormats::kindOf", freshFormats,
                [](const Ptv::MVXDataControl::ResourceFormats& formats) {
                    return formats.kindOf({"Any", {"FBX"}}) + "|" + formats.kindOf({"Any", {"glb"}});
                }),
        onFresh("TempFiles::processTempDirPath", freshTemp,
                [](const Temp& temp) {
                    return std::string(temp.files->processTempDirPath().startsWith(temp.folder.path()) ? "inside"
                                                                                                       : "outside");
                }),
        onFresh("TempFiles::tempDirPath", freshTemp,
                [](const Temp& temp) {
                    return std::string(temp.files->tempDirPath() == temp.files->processTempDirPath() ? "private"
                                                                                                      : "other");
                }),
        onFresh("BuiltOnce::get", std::make_shared<Built>,
                [](Built& built) {
                    const std::string value = *built.get();
                    return value + " " + std::to_string(built.builds);
                }),
        onFresh("BuiltOnce::isBuilt", std::make_shared<Built>,
                [](Built& built) {
                    built.get();
                    return std::to_string(built.value.isBuilt());
                }),
        onFresh("BuiltOnceMap::get", std::make_shared<Built>,
                [](Built& built) {
                    std::string text;
                    for (int key = 0; key < 4; ++key) {
                        text += built.keyed.get(built.mutex, key, [&built, key] {
                            ++built.keyedBuilds;
                            return std::to_string(key * key);
                        });
                        text += ",";
                    }
                    return text + std::to_string(built.keyedBuilds);
                }),
        // Messages come from any thread: each reaches the delegate once.
        // A message logged while another thread delivers is delivered by
        // that thread, maybe after this one's call returned: the read checks
        // that the calls return, and the delegate's end that every message
        // reached it once.
        onFresh("LogDispatcher::dispatch", std::make_shared<PushedDelegate>,
                [](PushedDelegate& pushed) {
                    pushed.logged += 10;
                    for (int i = 0; i < 10; ++i)
                        Log::LogDispatcher::instance().dispatch(0, "FirstUseReads", "a message");
                    return std::string("dispatched");
                }),
        onFresh("LogDispatcher::logWithLocation", std::make_shared<PushedDelegate>,
                [](PushedDelegate& pushed) {
                    pushed.logged += 10;
                    for (int i = 0; i < 5; ++i) {
                        Log::LogDispatcher::instance().logWithLocation(0, "a located message", __FILE__, __LINE__);
                        Log::LogDispatcher::instance().logWithLocation(0, QString("a located message"), __FILE__,
                                                                       __LINE__);
                    }
                    return std::string("dispatched");
                }),
        // Measurements are kept per thread: each thread's reaches the
        // profiler once.
        onFresh("Profiler::begin", std::make_shared<SummingProfiler>,
                [](SummingProfiler& profiler) {
                    const std::string name = "m" + std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
                    profiler.begin(name);
                    profiler.end(name);
                    const std::lock_guard<std::mutex> lock(profiler.mutex);
                    return std::to_string(profiler.reports[name]);
                }),
        onFresh("Profiler::end", std::make_shared<SummingProfiler>,
                [](SummingProfiler& profiler) {
                    profiler.end("never begun");
                    const std::lock_guard<std::mutex> lock(profiler.mutex);
                    return std::to_string(profiler.reports.count("never begun"));
                }),
    };
}

class CoreFirstUseReads : public ::testing::TestWithParam<FirstUseRead>
{
};

} // namespace

TEST_P(CoreFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

INSTANTIATE_TEST_SUITE_P(CoreLayer, CoreFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<FirstUseRead>& info) {
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });

// The drawing of the pairs every table runs: rows over one kind of object
// meet (all pairs of a few, each with the next of more), rows over other
// kinds and rows kept alone never do, and a pair's threads start with
// either read.
TEST(FirstUseTableDraws, PairsOfReadsOverOneKindOfObjectStartingWithEither)
{
    for (std::size_t rows = 0; rows <= 9; ++rows) {
        const auto pairs = TestSupport::firstUsePairs(rows);
        std::set<std::pair<std::size_t, std::size_t>> distinct;
        std::vector<int> met(rows, 0);
        for (const auto& [first, second] : pairs) {
            ASSERT_LT(first, rows);
            ASSERT_LT(second, rows);
            ASSERT_NE(first, second);
            distinct.insert(std::minmax(first, second));
            ++met[first];
            ++met[second];
        }
        EXPECT_EQ(distinct.size(), pairs.size()) << rows << " rows";
        EXPECT_EQ(pairs.size(), rows <= 3 ? rows * (rows - (rows > 0)) / 2 : rows) << rows << " rows";
        for (std::size_t row = 0; row < rows && rows > 1; ++row)
            EXPECT_GT(met[row], 0) << "row " << row << " of " << rows << " meets no other";
    }

    // Each thread's reads of a pair, in the order it made them.
    struct Order
    {
        std::mutex mutex;
        std::map<std::thread::id, std::vector<std::string>> reads;
    };
    const auto read = [](std::string name) {
        return [name](Order& order) {
            const std::lock_guard<std::mutex> lock(order.mutex);
            order.reads[std::this_thread::get_id()].push_back(name);
            return name;
        };
    };
    auto kept = std::make_shared<Order>();
    const auto same = [kept] { return kept; };
    const std::vector<FirstUseRead> table = {
        onFresh("Order::a", same, read("a")), onFresh("Order::b", same, read("b")),
        onFresh("Other::c", std::make_shared<Built>, [](Built&) { return std::string("c"); }),
        TestSupport::unpaired(onFresh("Order::d", same, read("d")))};
    const auto drawn = TestSupport::firstUseTable(table);
    std::vector<std::string> names;
    for (const FirstUseRead& row : drawn)
        names.push_back(row.operation);
    EXPECT_EQ(names, (std::vector<std::string>{"Order::a", "Order::b", "Other::c", "Order::d", "Order::a with Order::b"}));
    EXPECT_EQ(drawn.back().rounds, TestSupport::pairRounds);

    const auto answers = TestSupport::readAtOnce(drawn.back().fresh());
    EXPECT_EQ(answers, std::vector<std::string>(TestSupport::firstUseThreads, "a\n-- and --\nb"));
    ASSERT_EQ(kept->reads.size(), std::size_t(TestSupport::firstUseThreads));
    int startingWithB = 0;
    for (const auto& [thread, reads] : kept->reads) {
        ASSERT_EQ(reads.size(), 2u);
        startingWithB += reads.front() == "b";
    }
    EXPECT_EQ(startingWithB, TestSupport::firstUseThreads / 2) << "threads of a pair starting with its second read";
}
