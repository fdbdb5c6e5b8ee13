#include "scene/usdtools/USDObjectChangeDispatcher.h"

#include <algorithm>
#include <map>

namespace Ptv::USDTools {

namespace {

/// The live dispatchers by stage address.
std::map<const void*, std::weak_ptr<USDObjectChangeDispatcher>>& objectChangeDispatchers()
{
    static std::map<const void*, std::weak_ptr<USDObjectChangeDispatcher>> dispatchers;
    return dispatchers;
}

} // namespace

std::shared_ptr<USDObjectChangeDispatcher> USDObjectChangeDispatcher::forStage(const TfWeakPtr<UsdStage>& stage)
{
    if (stage.IsExpired())
        return nullptr;
    auto& dispatchers = objectChangeDispatchers();
    std::weak_ptr<USDObjectChangeDispatcher>& slot = dispatchers[stage.GetUniqueIdentifier()];
    std::shared_ptr<USDObjectChangeDispatcher> dispatcher = slot.lock();
    // A dispatcher left over from a dead stage at the same address is not
    // shared with the new one.
    if (!dispatcher || dispatcher->getStage().IsExpired()) {
        dispatcher = std::make_shared<USDObjectChangeDispatcher>(stage);
        slot = dispatcher;
    }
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
    auto& dispatchers = objectChangeDispatchers();
    const auto found = dispatchers.find(m_stage.GetUniqueIdentifier());
    // The slot may belong to a newer dispatcher already.
    if (found != dispatchers.end() && found->second.expired())
        dispatchers.erase(found);
}

void USDObjectChangeDispatcher::addWatch(const SdfPath& path, const std::shared_ptr<const Callback>& callback)
{
    m_watches[path].push_back(callback);
}

void USDObjectChangeDispatcher::removeWatch(const SdfPath& path, const std::shared_ptr<const Callback>& callback)
{
    const auto found = m_watches.find(path);
    if (found == m_watches.end())
        return;
    auto& callbacks = found->second;
    callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(),
                                   [&](const std::weak_ptr<const Callback>& held) {
                                       const auto locked = held.lock();
                                       return !locked || locked == callback;
                                   }),
                    callbacks.end());
    if (callbacks.empty())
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
        if (found != m_watches.end() && notice.HasChangedFields(path))
            due.insert(due.end(), found->second.begin(), found->second.end());
    }
    for (const std::weak_ptr<const Callback>& held : due) {
        // A watch removed by an earlier callback of this notice is passed over.
        if (const std::shared_ptr<const Callback> callback = held.lock(); callback && *callback)
            (*callback)();
    }
}

} // namespace Ptv::USDTools
