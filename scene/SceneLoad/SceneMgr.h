#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include "scene/SceneGraph/Options.h"

class QThread;

namespace Ptv::Core {
class AbstractProgressManager;
}

namespace Ptv::SceneGraph {
class Scene;
}

namespace Ptv::SceneLoad {

class SceneHandler;
class SceneHandlerProvider;
class SceneHandlerProviderMgr;
class SceneLoaderMgr;
class SceneMgr;

/// Text id of a registered scene.
using SceneId = std::string;

/// One registration of a scene handler with the scene registry: it lasts as
/// long as the token (always held through `std::shared_ptr`), which also
/// keeps the handler alive.
class SceneRegistrationToken
{
public:
    SceneRegistrationToken(SceneMgr* sceneMgr, SceneId sceneId, std::shared_ptr<SceneHandler> handler);
    /// Ends the registration unless it ended before (a registration the
    /// registry dropped through `unregisterScene` stays ended: a later
    /// registration of the same id is not touched). A listener's exception
    /// at the announcement of the end stops there and is logged.
    ~SceneRegistrationToken();
    SceneRegistrationToken(const SceneRegistrationToken&) = delete;
    SceneRegistrationToken& operator=(const SceneRegistrationToken&) = delete;

    /// Ends the registration now; the destructor then does nothing more.
    void unregister();

    const SceneId& getSceneId() const { return m_sceneId; }
    const std::shared_ptr<SceneHandler>& getHandler() const { return m_handler; }

private:
    friend class SceneMgr;

    QPointer<SceneMgr> m_sceneMgr;
    SceneId m_sceneId;
    std::shared_ptr<SceneHandler> m_handler;
};

/// The registry of scenes by scene id. A client registers an id with a
/// scene handler and keeps the token; the registry loads the scene through
/// the handler on request, keeps a weak reference to it, hands the same
/// scene out while it is current and marks it stale when the handler
/// announces a new version of its source. One recursive mutex guards it;
/// loads and announcements run without it (a listener may wait for
/// another thread that asks the registry). It also owns the providers that
/// turn scene URLs into handlers, starting with the one for local "file:"
/// URLs. A registry held through `QSharedPointer` keeps itself alive while
/// it announces or loads: a listener, or the handler, may drop the last
/// holder.
class SceneMgr : public QObject, public QEnableSharedFromThis<SceneMgr>
{
    Q_OBJECT
public:
    /// Saves the registry's options and writes them back when it ends; the
    /// registry stays alive meanwhile.
    class ScopedOptions
    {
    public:
        explicit ScopedOptions(const QSharedPointer<SceneMgr>& registry);
        ~ScopedOptions();
        ScopedOptions(const ScopedOptions&) = delete;
        ScopedOptions& operator=(const ScopedOptions&) = delete;

    private:
        QSharedPointer<SceneMgr> m_registry;
        Ptv::SceneGraph::Options m_saved;
    };

    /// The loader manager (may be null) is handed to every load; `keepAlive`
    /// is only held for the registry's life.
    explicit SceneMgr(const QSharedPointer<SceneLoaderMgr>& loaderMgr = {},
                      const QSharedPointer<QObject>& keepAlive = {});
    ~SceneMgr() override;

    /// Registers the handler under the id and returns the token; the token
    /// of a live registration of the same id is returned instead (the new
    /// handler is dropped). Null for an empty id (with a debug message).
    std::shared_ptr<SceneRegistrationToken> registerScene(SceneId sceneId, std::shared_ptr<SceneHandler> handler);
    /// Drops the id's handler, entry and registration: the id can be
    /// registered anew at once.
    void unregisterScene(const SceneId& sceneId);
    /// Unregisters every id that has an entry (what listeners register
    /// meanwhile stays).
    void unregisterAllScenes();

    /// The current scene of the id, loaded through its handler when needed;
    /// null when the id has no handler, the load fails or a load runs on
    /// this thread already. A scene loaded by a handler that was replaced or
    /// unregistered while it loaded is returned but not recorded, and the
    /// load's reference to the handler is dropped on the handler's thread.
    /// An exception of the load passes through. `sceneIsLoadedChanged` of
    /// the new entry is emitted after the mutex is released. Threads asking
    /// for the scene of one handler at once share one load: the others wait
    /// for it and answer the scene it recorded (they load in turn when it
    /// failed or recorded none), unless waiting would close a cycle of
    /// waits (`Ptv::Core::CallsUnderWay`), when they load beside it.
    std::shared_ptr<Ptv::SceneGraph::Scene> getOrLoadScene(
        const SceneId& sceneId, const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress = {});
    /// The current scene of the id without loading; null when there is none.
    std::shared_ptr<Ptv::SceneGraph::Scene> getScene(const SceneId& sceneId);
    /// Whether the id has an entry (whatever the state of its scene).
    bool isSceneLoaded(const SceneId& sceneId);
    /// Marks the id's scene stale and emits `sceneInvalidated`, unless the
    /// id has no valid handler.
    void invalidateScene(const SceneId& sceneId);
    /// Erases the id's entry (the handler stays); false when there was none.
    bool releaseScene(const SceneId& sceneId);

    std::shared_ptr<SceneHandler> getSceneHandler(const SceneId& sceneId);
    std::uint64_t getSceneContentHash(const SceneId& sceneId);
    bool isSceneHandlerValid(const SceneId& sceneId);

    /// The first handler a provider makes for the URL, or null.
    std::shared_ptr<SceneHandler> createSceneHandler(const std::string& url);
    void addSceneHandlerProvider(std::shared_ptr<SceneHandlerProvider> provider);
    /// As `SceneHandlerProviderMgr::removeProvider`: false when a call of
    /// the provider on a thread waiting for this one may still run.
    bool removeSceneHandlerProvider(const std::shared_ptr<SceneHandlerProvider>& provider);
    void forEachSceneHandlerProvider(const std::function<bool(const std::shared_ptr<SceneHandlerProvider>&)>& fn);

    Ptv::SceneGraph::Options getOptions();
    /// Options of the loads made afterwards.
    void setOptions(const Ptv::SceneGraph::Options& options);

Q_SIGNALS:
    /// The scene registered under the id became stale.
    void sceneInvalidated(const Ptv::SceneLoad::SceneId& sceneId);
    /// The id gained or changed its entry (true) or lost it (false).
    void sceneIsLoadedChanged(const Ptv::SceneLoad::SceneId& sceneId, bool isLoaded);

private Q_SLOTS:
    /// A new version of the source of the sending handler. The registry's
    /// own connections call `onNewVersionOf` with the handler they were made
    /// for instead: finding the sender walks every source connected.
    void onNewSceneVersionAvailable();

private:
    friend class SceneRegistrationToken;

    struct SceneEntry
    {
        std::weak_ptr<Ptv::SceneGraph::Scene> scene;
        std::uint64_t loadedRevision = 0;
        std::uint64_t invalidatedRevision = 0;
    };

    /// Stores the id's handler, and the id among the handler's (under the
    /// mutex); a handler replaced loses the id.
    void fileHandler(const SceneId& sceneId, const std::shared_ptr<SceneHandler>& handler);
    /// Takes the id from the handler's ids (under the mutex); a handler
    /// left without ids is no longer listened to.
    void unfileHandler(const SceneId& sceneId, const SceneHandler* handler);
    /// Listens to the new versions of a filed handler's source, once.
    void listenToVersions(SceneHandler* handler);
    /// Invalidates the scene of the handler's first id, when it has an
    /// entry.
    void onNewVersionOf(const SceneHandler* handler);
    /// Stores the entry (under the mutex); the caller announces it once
    /// the mutex is free.
    void storeSceneEntry(const SceneId& sceneId, const std::shared_ptr<Ptv::SceneGraph::Scene>& scene,
                         std::optional<std::uint64_t> revision);
    std::shared_ptr<Ptv::SceneGraph::Scene> currentScene(const SceneEntry& entry) const;
    /// Ends the token's registration when it is still the id's live one.
    void releaseToken(const SceneRegistrationToken& token);
    /// Drops the id's token, handler and entry (under the mutex); whether
    /// it had an entry, which the caller announces once the mutex is free.
    bool dropRegistration(const SceneId& sceneId);
    /// A holder of this registry while it announces or loads; null for a
    /// registry no `QSharedPointer` holds (no listener can drop it then).
    QSharedPointer<SceneMgr> holdWhileCalledOut();

    /// The live token of an id: the weak pointer, and the token's address to
    /// recognise it while it is being destroyed.
    struct TokenSlot
    {
        std::weak_ptr<SceneRegistrationToken> token;
        const SceneRegistrationToken* address = nullptr;
    };

    QMap<SceneId, std::shared_ptr<SceneHandler>> m_handlers;
    /// The ids of each handler, in id order (a new version of a handler's
    /// source finds its first id here), and the connection to the handler.
    struct HandlerFiling
    {
        std::set<SceneId> ids;
        QMetaObject::Connection versions;
    };
    std::unordered_map<const SceneHandler*, HandlerFiling> m_filings;
    QMap<SceneId, SceneEntry> m_entries;
    std::uint64_t m_revisionCounter = 0;
    Ptv::SceneGraph::Options m_options;
    std::recursive_mutex m_mutex;
    std::unordered_map<QThread*, bool> m_loadingThreads;
    std::shared_ptr<SceneHandlerProviderMgr> m_providerMgr;
    QSharedPointer<SceneLoaderMgr> m_loaderMgr;
    QSharedPointer<QObject> m_keepAlive;
    QMap<SceneId, TokenSlot> m_tokens;
};

} // namespace Ptv::SceneLoad
