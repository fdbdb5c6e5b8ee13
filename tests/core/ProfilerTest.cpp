/*
 * Checks that measurements started and stopped through the static Profiler calls reach the
 * profiler registered in ComponentsTable, once for each matched pair. The fixture registers a
 * recording profiler before each of its tests and removes it after, since the static calls find it
 * through a shared table and a leftover would break the test that needs none. Reports go from the
 * measuring thread into a locked list, and the tests read a copy of it.
 */
#include "core/ComponentsTable.h"
#include "core/Profiler.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>

#include <thread>

using Ptv::Core::ComponentsTable;
using Ptv::Core::Profiler;
using namespace std::chrono_literals;

namespace {

class TestProfiler : public QObject, public Profiler
{
public:
    struct Report
    {
        std::string name;
        std::chrono::steady_clock::duration elapsed;
        std::thread::id thread;
    };

    // Runs on the thread that stops the measurement, hence the lock; the thread id kept here lets
    // a test tell whose measurement it was.
    void report(const std::string& name, const std::chrono::steady_clock::duration& elapsed) override
    {
        QMutexLocker lock(&mutex);
        reports.push_back({name, elapsed, std::this_thread::get_id()});
    }

    std::vector<Report> taken()
    {
        QMutexLocker lock(&mutex);
        return reports;
    }

private:
    QMutex mutex;
    std::vector<Report> reports;
};

struct ProfilerTest : ::testing::Test
{
    void SetUp() override
    {
        profiler = ComponentsTable::addComponent(new TestProfiler());
    }
    void TearDown() override
    {
        ComponentsTable::removeComponent(ComponentsTable::instance(), profiler.staticCast<QObject>());
    }

    QSharedPointer<TestProfiler> profiler;
};

} // namespace

TEST(ProfilerWithoutRegistration, MeasurementsDoNothing)
{
    ASSERT_TRUE(ComponentsTable::getComponent<Profiler>().isNull());
    Profiler::startMeasure("a");
    Profiler::stopMeasure("a");
    Profiler::startMeasure(nullptr);
    Profiler::stopMeasure(nullptr);

    // A profiler registered afterwards has nothing pending from before.
    auto profiler = ComponentsTable::addComponent(new TestProfiler());
    Profiler::stopMeasure("a");
    EXPECT_TRUE(profiler->taken().empty());
    ComponentsTable::removeComponent(ComponentsTable::instance(), profiler.staticCast<QObject>());
}

TEST_F(ProfilerTest, ReportsFromTheFirstStart)
{
    const auto before = std::chrono::steady_clock::now();
    Profiler::startMeasure("a");
    std::this_thread::sleep_for(20ms);
    Profiler::startMeasure("a"); // ignored: the earlier start stands
    Profiler::stopMeasure("a");
    // Read after the stop, as `before` was read before the first start, so the elapsed time must
    // lie between 20ms and this. Had the second start replaced the first, the sleep would not be
    // counted.
    const auto total = std::chrono::steady_clock::now() - before;
    Profiler::stopMeasure("a"); // not running any more

    const auto reports = profiler->taken();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, "a");
    EXPECT_GE(reports[0].elapsed, 20ms);
    EXPECT_LE(reports[0].elapsed, total);
}

TEST_F(ProfilerTest, NullNamesAndUnmatchedStopsAreIgnored)
{
    Profiler::startMeasure(nullptr);
    Profiler::stopMeasure(nullptr);
    Profiler::stopMeasure("never started");
    EXPECT_TRUE(profiler->taken().empty());
}

TEST_F(ProfilerTest, NamesAreIndependent)
{
    Profiler::startMeasure("outer");
    Profiler::startMeasure("inner");
    Profiler::stopMeasure("inner");
    Profiler::stopMeasure("outer");
    const auto reports = profiler->taken();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].name, "inner");
    EXPECT_EQ(reports[1].name, "outer");
    // The outer measurement encloses the inner one, so it cannot be shorter; the reports come in
    // the order of the stops.
    EXPECT_GE(reports[1].elapsed, reports[0].elapsed);
}

TEST_F(ProfilerTest, EachThreadHasItsOwnMeasurements)
{
    Profiler::startMeasure("shared");
    std::thread::id workerId;
    std::thread worker([&workerId] {
        workerId = std::this_thread::get_id();
        Profiler::stopMeasure("shared"); // the main thread's measurement is not visible here
        Profiler::startMeasure("shared");
        Profiler::stopMeasure("shared");
        Profiler::startMeasure("left running"); // discarded with the thread
    });
    // Joining first makes workerId readable here and puts the worker's report ahead of the main
    // thread's.
    worker.join();
    Profiler::stopMeasure("shared");
    Profiler::stopMeasure("left running");

    const auto reports = profiler->taken();
    // One report per thread: the worker's first stop and the main thread's stop of "left running"
    // add nothing.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].thread, workerId);
    EXPECT_EQ(reports[1].thread, std::this_thread::get_id());
    EXPECT_EQ(reports[1].name, "shared");
}

TEST_F(ProfilerTest, EndStopsAMeasurementOfThatProfiler)
{
    Profiler::startMeasure("a");
    // Called on the object itself, end() closes what the static start opened; the second call
    // finds nothing to close.
    profiler->end("a");
    profiler->end("a");
    EXPECT_EQ(profiler->taken().size(), 1u);
}
