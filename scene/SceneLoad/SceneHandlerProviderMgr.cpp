/*
 * Keeps an ordered list of providers and offers URLs to them without holding the mutex during a
 * call. Both `createSceneHandler` and `forEachProvider` go through `walk`, which copies the
 * entries and rechecks each one under the lock before calling it. Removal flags the entry under
 * that same lock, then waits for calls already marked as running.
 */
#include "scene/SceneLoad/SceneHandlerProviderMgr.h"

#include <algorithm>

#include "core/CallsUnderWay.h"
#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneHandlerProvider.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"

namespace Ptv::SceneLoad {

SceneHandlerProviderMgr::SceneHandlerProviderMgr(QSharedPointer<SceneLoaderMgr> loaderMgr)
    : m_list(std::make_shared<List>())
    , m_loaderMgr(std::move(loaderMgr))
{
}

SceneHandlerProviderMgr::~SceneHandlerProviderMgr()
{
    // Walks under way hold the list themselves and stop at their next entry once they see `ended`.
    std::lock_guard lock(m_list->mutex);
    m_list->ended = true;
}

void SceneHandlerProviderMgr::addProvider(std::shared_ptr<SceneHandlerProvider> provider)
{
    if (!provider)
        return;
    auto entry = std::make_shared<Entry>();
    entry->provider = std::move(provider);
    std::lock_guard lock(m_list->mutex);
    m_list->entries.push_back(std::move(entry));
}

bool SceneHandlerProviderMgr::removeProvider(const std::shared_ptr<SceneHandlerProvider>& provider)
{
    if (!provider)
        return true;
    // Declared outside the locked block: the entry must outlive its erasure, as its address
    // identifies the calls to wait for, and the wait must run unlocked because other walks need
    // the mutex to go on.
    std::shared_ptr<Entry> removed;
    {
        std::lock_guard lock(m_list->mutex);
        auto& entries = m_list->entries;
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const auto& entry) { return entry->provider == provider; });
        if (found == entries.end())
            return true;
        removed = *found;
        // Erasing alone would not reach walks that have already copied the entries; the flag does.
        removed->removed = true;
        removed->remover = std::this_thread::get_id();
        entries.erase(found);
    }
    // The entry's call under way on another thread ends before this
    // returns, unless that thread waits for this one.
    return Ptv::Core::CallsUnderWay::waitForOthers(removed.get());
}

std::shared_ptr<SceneHandler> SceneHandlerProviderMgr::createSceneHandler(const std::string& url)
{
    std::shared_ptr<SceneHandler> made;
    walk([&](const std::shared_ptr<SceneHandlerProvider>& provider) {
        made = provider->createSceneHandler(url);
        // Going on while nothing is made ends the walk at the first handler.
        return !made;
    });
    return made;
}

void SceneHandlerProviderMgr::forEachProvider(
    const std::function<bool(const std::shared_ptr<SceneHandlerProvider>&)>& fn)
{
    walk(fn);
}

void SceneHandlerProviderMgr::walk(const std::function<bool(const std::shared_ptr<SceneHandlerProvider>&)>& call)
{
    // Held for the walk: a provider may end the manager.
    const std::shared_ptr<List> list = m_list;
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(list->mutex);
        entries = list->entries;
    }
    for (const std::shared_ptr<Entry>& entry : entries) {
        std::unique_lock lock(list->mutex);
        // Checked before each call, since the previous one may have destroyed the manager; from
        // here on the walk touches `list` and not the members.
        if (list->ended)
            return;
        // An entry removed by this same thread is still called: if the first provider removes the
        // second from inside its call, this walk still reaches the second.
        if (entry->removed && entry->remover != std::this_thread::get_id())
            continue;
        // Marked before unlocking. Otherwise a removal could slip in between the check and the
        // mark, find no call to wait for and return just as the call starts.
        const Ptv::Core::CallsUnderWay::Running running(entry.get());
        lock.unlock();
        if (!call(entry->provider))
            return;
    }
}

} // namespace Ptv::SceneLoad
