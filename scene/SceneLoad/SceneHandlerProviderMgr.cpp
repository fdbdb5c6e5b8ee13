#include "scene/SceneLoad/SceneHandlerProviderMgr.h"

#include <algorithm>

#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneHandlerProvider.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"

namespace Ptv::SceneLoad {

SceneHandlerProviderMgr::SceneHandlerProviderMgr(QSharedPointer<SceneLoaderMgr> loaderMgr)
    : m_loaderMgr(std::move(loaderMgr))
{
}

SceneHandlerProviderMgr::~SceneHandlerProviderMgr() = default;

void SceneHandlerProviderMgr::addProvider(std::shared_ptr<SceneHandlerProvider> provider)
{
    if (!provider)
        return;
    std::lock_guard lock(m_mutex);
    m_providers.push_back(std::move(provider));
}

void SceneHandlerProviderMgr::removeProvider(const std::shared_ptr<SceneHandlerProvider>& provider)
{
    if (!provider)
        return;
    std::lock_guard lock(m_mutex);
    const auto found = std::find(m_providers.begin(), m_providers.end(), provider);
    if (found != m_providers.end())
        m_providers.erase(found);
}

std::shared_ptr<SceneHandler> SceneHandlerProviderMgr::createSceneHandler(const std::string& url)
{
    std::lock_guard lock(m_mutex);
    // A snapshot: a provider may edit the list from inside the call.
    const std::vector<std::shared_ptr<SceneHandlerProvider>> providers = m_providers;
    for (const std::shared_ptr<SceneHandlerProvider>& provider : providers) {
        if (std::shared_ptr<SceneHandler> handler = provider->createSceneHandler(url))
            return handler;
    }
    return {};
}

void SceneHandlerProviderMgr::forEachProvider(
    const std::function<bool(const std::shared_ptr<SceneHandlerProvider>&)>& fn)
{
    std::lock_guard lock(m_mutex);
    const std::vector<std::shared_ptr<SceneHandlerProvider>> providers = m_providers;
    for (const std::shared_ptr<SceneHandlerProvider>& provider : providers) {
        if (!fn(provider))
            return;
    }
}

} // namespace Ptv::SceneLoad
