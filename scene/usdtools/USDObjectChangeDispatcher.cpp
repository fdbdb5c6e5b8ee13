#include "scene/usdtools/USDObjectChangeDispatcher.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace Ptv::USDTools {

namespace {

/// The live dispatchers by the unique identifier of their stage (which a
/// dispatcher's weak pointer to its stage keeps from being taken by another
/// stage). Stages of several threads make and drop dispatchers at once.
struct DispatcherTable
{
    std::mutex mutex;
    std::unordered_map<const void*, std::weak_ptr<USDObjectChangeDispatcher>> dispatchers;
};

DispatcherTable& dispatcherTable()
{
    static auto* table = new DispatcherTable(); // kept until exit
    return *table;
}

} // namespace

std::shared_ptr<USDObjectChangeDispatcher> USDObjectChangeDispatcher::forStage(const TfWeakPtr<UsdStage>& stage)
{
    if (stage.IsExpired())
        return nullptr;
    DispatcherTable& table = dispatcherTable();
    const std::lock_guard<std::mutex> lock(table.mutex);
    std::weak_ptr<USDObjectChangeDispatcher>& slot = table.dispatchers[stage.GetUniqueIdentifier()];
    if (std::shared_ptr<USDObjectChangeDispatcher> dispatcher = slot.lock())
        return dispatcher;
    // Made under the lock (it takes no lock of this table); a dispatcher
    // going away meanwhile finds its slot taken and leaves it.
    auto dispatcher = std::make_shared<USDObjectChangeDispatcher>(stage);
    slot = dispatcher;
    return dispatcher;
}

USDObjectChangeDispatcher::USDObjectChangeDispatcher(TfWeakPtr<UsdStage> stage)
    : m_stage(std::move(stage))
{
    m_key = TfNotice::Register(TfWeakPtr<USDObjectChangeDispatcher>(this),
                               &USDObjectChangeDispatcher::onUSDObjectsChanged, m_stage);
}

USDObjectChangeDispatcher::~USDObjectChangeDispatcher()
{
    TfNotice::Revoke(m_key);
    DispatcherTable& table = dispatcherTable();
    const std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.dispatchers.find(m_stage.GetUniqueIdentifier());
    // The slot may belong to a newer dispatcher already.
    if (found != table.dispatchers.end() && found->second.expired())
        table.dispatchers.erase(found);
}

void USDObjectChangeDispatcher::addWatch(const SdfPath& path, const std::shared_ptr<const Callback>& callback)
{
    PathWatches& watches = m_watches[path];
    const std::uint64_t key = m_nextKey++;
    watches.callbacks.emplace(key, callback);
    watches.keys.emplace(callback.get(), key);
}

void USDObjectChangeDispatcher::removeWatch(const SdfPath& path, const std::shared_ptr<const Callback>& callback)
{
    const auto found = m_watches.find(path);
    if (found == m_watches.end())
        return;
    PathWatches& watches = found->second;
    // Every watch of the callback at the path.
    const auto [first, last] = watches.keys.equal_range(callback.get());
    for (auto key = first; key != last; ++key)
        watches.callbacks.erase(key->second);
    watches.keys.erase(first, last);
    if (watches.callbacks.empty())
        m_watches.erase(found);
}

void USDObjectChangeDispatcher::onUSDObjectsChanged(const UsdNotice::ObjectsChanged& notice,
                                                    const TfWeakPtr<UsdStage>&)
{
    if (m_watches.empty())
        return;
    // The last handler may go while its callback runs.
    const std::shared_ptr<USDObjectChangeDispatcher> self = shared_from_this();
    // Collected first: the callbacks may change the watches.
    std::vector<std::weak_ptr<const Callback>> due;
    for (const SdfPath& path : notice.GetChangedInfoOnlyPaths()) {
        const auto found = m_watches.find(path);
        if (found == m_watches.end() || !notice.HasChangedFields(path))
            continue;
        for (const auto& [key, callback] : found->second.callbacks)
            due.push_back(callback);
    }
    for (const std::weak_ptr<const Callback>& held : due) {
        // A watch removed by an earlier callback of this notice is passed over.
        if (const std::shared_ptr<const Callback> callback = held.lock(); callback && *callback)
            (*callback)();
    }
}

} // namespace Ptv::USDTools
