#include "scene/usdtools/USDObjectChangeDispatcher.h"

#include "core/CallsUnderWay.h"
#include "core/ListenerCall.h"

#include <algorithm>
#include <mutex>
#include <optional>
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
    const std::lock_guard<std::mutex> lock(m_mutex);
    PathWatches& watches = m_watches[path];
    const std::uint64_t key = m_nextKey++;
    watches.callbacks.emplace(key, callback);
    watches.keys.emplace(callback.get(), key);
}

bool USDObjectChangeDispatcher::removeWatch(const SdfPath& path, const std::shared_ptr<const Callback>& callback)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto found = m_watches.find(path);
    if (found != m_watches.end()) {
        PathWatches& watches = found->second;
        // Every watch of the callback at the path.
        const auto [first, last] = watches.keys.equal_range(callback.get());
        for (auto key = first; key != last; ++key)
            watches.callbacks.erase(key->second);
        watches.keys.erase(first, last);
        if (watches.callbacks.empty())
            m_watches.erase(found);
    }
    lock.unlock();
    // A call of the callback on another thread ends before its owner may go;
    // one on this thread (the callback removing itself, or a callback it
    // reached) is below this frame and ends later, and so does one on a
    // thread that waits for this one.
    return Ptv::Core::CallsUnderWay::waitForOthers(callback.get());
}

bool USDObjectChangeDispatcher::isWatched(const SdfPath& path, std::uint64_t key) const
{
    const auto found = m_watches.find(path);
    return found != m_watches.end() && found->second.callbacks.contains(key);
}

void USDObjectChangeDispatcher::onUSDObjectsChanged(const UsdNotice::ObjectsChanged& notice,
                                                    const TfWeakPtr<UsdStage>&)
{
    // The last handler may go while its callback runs; a dispatcher already
    // going (on another thread, which waits for this delivery) does nothing.
    const std::shared_ptr<USDObjectChangeDispatcher> self = weak_from_this().lock();
    if (!self)
        return;
    // Collected first: the callbacks may change the watches.
    struct Due
    {
        SdfPath path;
        std::uint64_t key;
        std::shared_ptr<const Callback> callback;
    };
    std::vector<Due> due;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_watches.empty())
            return;
        for (const SdfPath& path : notice.GetChangedInfoOnlyPaths()) {
            const auto found = m_watches.find(path);
            if (found == m_watches.end() || !notice.HasChangedFields(path))
                continue;
            for (const auto& [key, callback] : found->second.callbacks) {
                if (std::shared_ptr<const Callback> held = callback.lock())
                    due.push_back({path, key, std::move(held)});
            }
        }
    }
    for (const Due& call : due) {
        std::optional<Ptv::Core::CallsUnderWay::Running> underWay;
        {
            // A watch removed since, by an earlier callback of this notice
            // or by another thread, is passed over.
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!*call.callback || !isWatched(call.path, call.key))
                continue;
            underWay.emplace(call.callback.get());
        }
        // Notices are sent as an authoring call's change block ends, which
        // an exception may not leave: a callback's exception stops here
        // and is logged, and the callbacks after it are still called.
        Ptv::Core::callListener(QStringLiteral("Scene"), QStringLiteral("A USD object change callback failed"),
                                [&] { (*call.callback)(); });
    }
}

} // namespace Ptv::USDTools
