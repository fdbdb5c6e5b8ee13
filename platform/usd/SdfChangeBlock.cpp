#include "platform/usd/SdfChangeBlock.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace Ptv::Usd {

namespace {

struct ChangeListenerEntry
{
    Detail::LayerChangeListener listener;
    bool active = true;
};

using ChangeListenerList = std::vector<std::shared_ptr<ChangeListenerEntry>>;

struct ChangeListenerTable
{
    std::mutex mutex;
    int nextKey = 1;
    std::map<int, std::shared_ptr<ChangeListenerEntry>> listeners;
    /// The listeners in key order, rebuilt when they change: deliveries
    /// share it instead of copying the table.
    std::shared_ptr<const ChangeListenerList> snapshot = std::make_shared<ChangeListenerList>();

    void rebuildSnapshot()
    {
        auto list = std::make_shared<ChangeListenerList>();
        for (const auto& [key, entry] : listeners)
            list->push_back(entry);
        snapshot = std::move(list);
    }
};

ChangeListenerTable& changeListenerTable()
{
    static auto* table = new ChangeListenerTable(); // kept until exit
    return *table;
}

struct ThreadChangeState
{
    int depth = 0;
    bool flushNeeded = false;
};

ThreadChangeState& threadChangeState()
{
    thread_local ThreadChangeState state;
    return state;
}

std::shared_ptr<const ChangeListenerList> changeListenerSnapshot()
{
    ChangeListenerTable& table = changeListenerTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.snapshot;
}

} // namespace

namespace Detail {

namespace {
std::atomic<uint64_t> compositionGenerationCounter{1};
} // namespace

uint64_t compositionGeneration()
{
    return compositionGenerationCounter.load();
}

void bumpCompositionGeneration()
{
    ++compositionGenerationCounter;
}

int addLayerChangeListener(LayerChangeListener listener)
{
    ChangeListenerTable& table = changeListenerTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    const int key = table.nextKey++;
    auto entry = std::make_shared<ChangeListenerEntry>();
    entry->listener = std::move(listener);
    table.listeners.emplace(key, std::move(entry));
    table.rebuildSnapshot();
    return key;
}

void removeLayerChangeListener(int key)
{
    ChangeListenerTable& table = changeListenerTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.listeners.find(key);
    if (found == table.listeners.end())
        return;
    // A delivery running on this thread skips it; its functions live on
    // until that delivery lets go of them.
    found->second->active = false;
    table.listeners.erase(found);
    table.rebuildSnapshot();
}

void recordLayerChange(const LayerChange& change)
{
    SdfChangeBlock block;
    threadChangeState().flushNeeded = true;
    const std::shared_ptr<const ChangeListenerList> listeners = changeListenerSnapshot();
    for (const auto& entry : *listeners) {
        if (entry->active && entry->listener.onChange)
            entry->listener.onChange(change);
    }
}

} // namespace Detail

SdfChangeBlock::SdfChangeBlock()
{
    ++threadChangeState().depth;
}

SdfChangeBlock::~SdfChangeBlock()
{
    ThreadChangeState& state = threadChangeState();
    if (--state.depth > 0 || !state.flushNeeded)
        return;
    state.flushNeeded = false;
    const std::shared_ptr<const ChangeListenerList> listeners = changeListenerSnapshot();
    for (const auto& entry : *listeners) {
        if (entry->active && entry->listener.onFlush)
            entry->listener.onFlush();
    }
}

} // namespace Ptv::Usd
