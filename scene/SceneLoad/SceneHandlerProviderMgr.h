#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QSharedPointer>

namespace Ptv::SceneLoad {

class SceneHandler;
class SceneHandlerProvider;
class SceneLoaderMgr;

/// The ordered list of scene handler providers of a scene registry: a URL is
/// offered to each provider in insertion order and the first handler made
/// wins. The mutex guards the list alone and is never held across a
/// provider's call (nor a visiting function's): a call walks the list as it
/// was when it began, so a provider may add and remove providers (itself
/// included) from inside its call, which takes effect from the next call,
/// may wait for another thread that uses the list, and may end the list
/// (its registry), which ends the walk with that call. A provider removed
/// on another thread is not called any more once `removeProvider`
/// returned, and its call under way there has ended by then (see there).
/// Calls on several threads may reach one provider at once: a provider
/// guards what it keeps.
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
    /// their order. Once it returns no call on another thread asks that
    /// entry, and its call under way there has ended (what the provider
    /// reaches may go), but for a call on a thread that waits for this one
    /// (`Ptv::Core::CallsUnderWay`: a provider removed from a callback that
    /// the provider's thread is waiting for): the answer is then false,
    /// that call ends after this thread's callback returns, holding the
    /// provider, and the caller keeps what the provider reaches alive until
    /// then. A provider removing itself from inside its own call does not
    /// wait for itself. True otherwise, also when no entry held it.
    bool removeProvider(const std::shared_ptr<SceneHandlerProvider>& provider);
    /// The first handler a provider makes for the URL, or null.
    std::shared_ptr<SceneHandler> createSceneHandler(const std::string& url);
    /// Calls the function on each provider in order until it answers false.
    void forEachProvider(const std::function<bool(const std::shared_ptr<SceneHandlerProvider>&)>& fn);

private:
    /// A listed provider; `removed` and `remover` (guarded by the mutex) are
    /// set when `removeProvider` takes it out.
    struct Entry
    {
        std::shared_ptr<SceneHandlerProvider> provider;
        bool removed = false;
        std::thread::id remover;
    };

    /// Calls `call` on each provider listed when the walk began, outside
    /// the lock, but for those another thread removed meanwhile, until it
    /// answers false; each call is marked under way under the lock a
    /// removal takes, so that the removal waits for it.
    void walk(const std::function<bool(const std::shared_ptr<SceneHandlerProvider>&)>& call);

    /// The list, shared with the walks under way: a provider may end the
    /// manager from inside its call.
    struct List
    {
        std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
        /// Set (under the mutex) when the manager goes.
        bool ended = false;
    };

    std::shared_ptr<List> m_list;
    QSharedPointer<SceneLoaderMgr> m_loaderMgr;
};

} // namespace Ptv::SceneLoad
