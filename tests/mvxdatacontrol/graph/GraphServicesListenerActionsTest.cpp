// The emitters of the graph services that stand alone (a render cache, a
// graph's profiling data, the UV tile usage recorder, the watch of a
// resource's file) under every listener action of
// EmitterRowSlotEdits.h: dropping the emitter, adding and removing
// listeners, revoking itself, the same operation again, throwing, waiting
// for another thread.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/UVTileCoordinate.h"
#include "mvxdatacontrol/graph/GraphRenderCache.h"
#include "mvxdatacontrol/graph/ResourceFileWatch.h"
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"
#include "mvxdatacontrol/resources/GraphProfilingData.h"
#include "../LazySignalRows.h"
#include "support/EmitterRowSlotEdits.h"

using namespace Ptv::MVXDataControl;
using TestSupport::EmitterPoint;
using TestSupport::EmitterRow;

namespace {

// Two results are equal only when both are TextResult and hold the same text. The rows below put
// the call number in the text, so the results of different calls compare unequal.
class TextResult : public GraphRenderResult
{
public:
    explicit TextResult(std::string text)
        : m_text(std::move(text))
    {
    }
    std::size_t memorySize() const override { return m_text.size(); }
    bool equals(const GraphRenderResult& other) const override
    {
        const auto* result = dynamic_cast<const TextResult*>(&other);
        return result && result->m_text == m_text;
    }

private:
    std::string m_text;
};

// Gives each call from 0 up its own tile, ten to a row and counted from 1: call 0 is (1, 1), call
// 9 is (10, 1), call 10 is (1, 2) and call 23 is (4, 3).
Ptv::Core::UVTileCoordinate tileOf(int call)
{
    return Ptv::Core::UVTileCoordinate(1 + call % 10, 1 + call / 10);
}

/// The watch of a file that grows: the deliveries come from the event loop
/// once the merged report is due.
class FileWatchPoint final : public TestSupport::GrowingFilePoint
{
public:
    FileWatchPoint()
    {
        // The interval is static, shared by every watch, so the old value is kept here for the
        // destructor to put back; otherwise the short one would leak into later tests. It is set
        // before the watch is made.
        m_interval = ResourceFileWatch::notifyInterval();
        ResourceFileWatch::setNotifyInterval(10);
        m_watch = std::make_unique<ResourceFileWatch>(file);
        countDeliveries();
        // The callback captures this, so it must not be called once the point is gone. It resets
        // the watch, which also ends the connections made in listen.
        drop = [this] {
            dropped();
            m_watch.reset();
        };
    }
    ~FileWatchPoint() override { ResourceFileWatch::setNotifyInterval(m_interval); }
    std::function<void()> listen(std::function<void()> heard) override
    {
        // The watch is both sender and context, so the connection ends with it. The returned
        // function holds only the connection handle, and calling it after the watch was dropped
        // does nothing.
        const QMetaObject::Connection connection = QObject::connect(
            m_watch.get(), &ResourceFileWatch::fileContentChanged, m_watch.get(), [heard] { heard(); });
        return [connection] { QObject::disconnect(connection); };
    }

private:
    int m_interval = 0;
    std::unique_ptr<ResourceFileWatch> m_watch;
};

const std::vector<EmitterRow>& graphServiceRows()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid and does not depend on the order of static initialization.
    static const std::vector<EmitterRow> rows = {
        MVXTest::lazySignalRow<GraphRenderCache>(
            "GraphRenderCache changed", [](GraphRenderCache& cache) -> auto& { return cache.changed; },
            [](GraphRenderCache& cache, int call) {
                cache.setValue(std::unique_ptr<GraphRenderResult>(
                    std::make_unique<TextResult>("result " + std::to_string(call))));
            }),
        MVXTest::lazySignalRow<GraphRenderCache>(
            "GraphRenderCache changed on clear", [](GraphRenderCache& cache) -> auto& { return cache.changed; },
            [](GraphRenderCache& cache, int) { cache.clear(); },
            [](GraphRenderCache& cache, int call) {
                // A clear leaves the cache empty, so a value is stored again first to give this
                // clear something to drop. The lambda above only clears and relies on a value
                // already being there, such as the one the last lambda stores.
                cache.setValue(std::make_shared<TextResult>("result " + std::to_string(call)));
                cache.clear();
            },
            [](GraphRenderCache& cache) { cache.setValue(std::make_shared<TextResult>("first")); }),
        TestSupport::qtSignalRow<GraphProfilingData>(
            "GraphProfilingData profilingDataChanged", [] { return std::make_unique<GraphProfilingData>(); },
            &GraphProfilingData::profilingDataChanged,
            [](GraphProfilingData& data, int call) {
                // The merged data is built from the call number, so call 3 merges the pair 3 and
                // 3.0 and no two calls merge the same pair.
                GraphProfilingData other;
                other.setValue(unsigned(call), float(call));
                data.merge(other);
            }),
        TestSupport::qtSignalRow<UVTileUsageRecorder>(
            "UVTileUsageRecorder signalUseTile", [] { return std::make_unique<UVTileUsageRecorder>(); },
            &UVTileUsageRecorder::signalUseTile,
            [](UVTileUsageRecorder& recorder, int call) { recorder.useTile(tileOf(call)); }),
        TestSupport::qtSignalRow<UVTileUsageRecorder>(
            "UVTileUsageRecorder signalUnuseTile", [] { return std::make_unique<UVTileUsageRecorder>(); },
            &UVTileUsageRecorder::signalUnuseTile,
            [](UVTileUsageRecorder& recorder, int call) {
                // The tile is taken first so that the release has a use to end. Both lines must
                // name the same tile; only the release signal is listened to in this row.
                recorder.useTile(tileOf(call));
                recorder.releaseTile(tileOf(call));
            }),
        {"ResourceFileWatch fileContentChanged", [] { return std::make_unique<FileWatchPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(GraphServicesListenerActionsTest, graphServiceRows);
