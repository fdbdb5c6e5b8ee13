#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QSharedPointer>

namespace Ptv::SceneLoad {

class SceneHandler;
class SceneHandlerProvider;
class SceneLoaderMgr;

/// The ordered list of scene handler providers of a scene registry: a URL is
/// offered to each provider in insertion order and the first handler made
/// wins. One recursive mutex is held for the whole of every operation, so a
/// provider (or a visiting function) may call back into the list on the
/// same thread.
class SceneHandlerProviderMgr
{
public:
    /// The loader manager is kept for the list's life.
    explicit SceneHandlerProviderMgr(QSharedPointer<SceneLoaderMgr> loaderMgr);
    ~SceneHandlerProviderMgr();

    SceneHandlerProviderMgr(const SceneHandlerProviderMgr&) = delete;
    SceneHandlerProviderMgr& operator=(const SceneHandlerProviderMgr&) = delete;

    /// Appends the provider (a null one is ignored); a provider added twice
    /// is listed twice.
    void addProvider(std::shared_ptr<SceneHandlerProvider> provider);
    /// Removes the first entry holding the same provider; the others keep
    /// their order.
    void removeProvider(const std::shared_ptr<SceneHandlerProvider>& provider);
    /// The first handler a provider makes for the URL, or null.
    std::shared_ptr<SceneHandler> createSceneHandler(const std::string& url);
    /// Calls the function on each provider in order until it answers false.
    void forEachProvider(const std::function<bool(const std::shared_ptr<SceneHandlerProvider>&)>& fn);

private:
    std::recursive_mutex m_mutex;
    std::vector<std::shared_ptr<SceneHandlerProvider>> m_providers;
    QSharedPointer<SceneLoaderMgr> m_loaderMgr;
};

} // namespace Ptv::SceneLoad
