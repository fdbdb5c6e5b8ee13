#include "scene/SceneLoad/SceneMgr.h"

#include <QDebug>
#include <QMetaObject>
#include <QMetaType>
#include <QScopeGuard>
#include <QThread>

#include "core/AbstractProgressManager.h"
#include "core/CallsUnderWay.h"
#include "core/ListenerCall.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneHandlerProvider.h"
#include "scene/SceneLoad/SceneHandlerProviderMgr.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"
#include "scene/SceneLoad/UrlSceneHandlerProvider.h"

namespace Ptv::SceneLoad {

namespace {

void sceneMgrEmptyIdMessage()
{
    qDebug() << "Can't register a scene with an id null or empty !";
}

/// Drops a reference to a handler on the handler's own thread. A handler
/// is a Qt object of the thread that registered it (with its file watch
/// and timers); a load on another thread holds a reference, which is the
/// last one when the id was unregistered meanwhile. Should that thread
/// process no events any more, the handler is not destroyed at all.
void releaseOnOwnThread(std::shared_ptr<SceneHandler>& handler)
{
    QThread* own = handler ? handler->thread() : nullptr;
    if (!own || own == QThread::currentThread()) {
        handler.reset();
        return;
    }
    auto* releaser = new QObject();
    releaser->moveToThread(own);
    QMetaObject::invokeMethod(
        releaser,
        [held = std::move(handler), releaser]() mutable {
            held.reset();
            releaser->deleteLater();
        },
        Qt::QueuedConnection);
}

} // namespace

// ---- Registration token -------------------------------------------------------------

SceneRegistrationToken::SceneRegistrationToken(SceneMgr* sceneMgr, SceneId sceneId,
                                               std::shared_ptr<SceneHandler> handler)
    : m_sceneMgr(sceneMgr)
    , m_sceneId(std::move(sceneId))
    , m_handler(std::move(handler))
{
}

SceneRegistrationToken::~SceneRegistrationToken()
{
    // The end is announced from a destructor, which an exception may not
    // leave.
    if (m_sceneMgr)
        Ptv::Core::callListener(QStringLiteral("SceneMgr"), QStringLiteral("A listener of the scene registry failed"),
                                [this] { m_sceneMgr->releaseToken(*this); });
}

void SceneRegistrationToken::unregister()
{
    if (!m_sceneMgr)
        return;
    m_sceneMgr->releaseToken(*this);
    m_sceneMgr = nullptr;
}

// ---- Scoped options ------------------------------------------------------------------

SceneMgr::ScopedOptions::ScopedOptions(const QSharedPointer<SceneMgr>& registry)
    : m_registry(registry)
    , m_saved(registry ? registry->getOptions() : Ptv::SceneGraph::Options())
{
}

SceneMgr::ScopedOptions::~ScopedOptions()
{
    if (m_registry)
        m_registry->setOptions(m_saved);
}

// ---- Registry -----------------------------------------------------------------------

SceneMgr::SceneMgr(const QSharedPointer<SceneLoaderMgr>& loaderMgr, const QSharedPointer<QObject>& keepAlive)
    : QObject(nullptr)
    , m_loadingThreads(8)
    , m_providerMgr(std::make_shared<SceneHandlerProviderMgr>(loaderMgr))
    , m_loaderMgr(loaderMgr)
    , m_keepAlive(keepAlive)
{
    m_loadingThreads.max_load_factor(1.0f);
    // Once per process, also when managers are made on several threads.
    static const bool registered = [] {
        if (qstrcmp(QMetaType::fromType<std::string>().name(), "Ptv::SceneLoad::SceneId") != 0)
            qRegisterMetaType<std::string>("Ptv::SceneLoad::SceneId");
        return true;
    }();
    (void)registered;
    m_providerMgr->addProvider(std::make_shared<UrlSceneHandlerProvider>());
}

SceneMgr::~SceneMgr() = default;

std::shared_ptr<SceneRegistrationToken> SceneMgr::registerScene(SceneId sceneId, std::shared_ptr<SceneHandler> handler)
{
    const QSharedPointer<SceneMgr> held = holdWhileCalledOut();
    std::shared_ptr<SceneRegistrationToken> token;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (sceneId.empty()) {
            sceneMgrEmptyIdMessage();
            return {};
        }
        const auto known = m_tokens.find(sceneId);
        if (known != m_tokens.end()) {
            if (std::shared_ptr<SceneRegistrationToken> live = known->token.lock())
                return live;
            m_tokens.erase(known);
        }
        token = std::make_shared<SceneRegistrationToken>(this, sceneId, handler);
        m_tokens.insert(sceneId, TokenSlot{token, token.get()});
        fileHandler(sceneId, handler);
        storeSceneEntry(sceneId, {}, std::nullopt);
    }
    // Told with the registry free: a listener may wait for a thread that
    // asks it.
    Q_EMIT sceneIsLoadedChanged(sceneId, true);
    return token;
}

void SceneMgr::storeSceneEntry(const SceneId& sceneId, const std::shared_ptr<Ptv::SceneGraph::Scene>& scene,
                               std::optional<std::uint64_t> revision)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto handler = m_handlers.constFind(sceneId);
    if (handler != m_handlers.constEnd() && *handler)
        listenToVersions(handler->get());
    const std::uint64_t current = ++m_revisionCounter;
    const auto entry = m_entries.find(sceneId);
    if (entry == m_entries.end()) {
        m_entries.insert(sceneId, SceneEntry{scene, current, 0});
    } else {
        entry->scene = scene;
        if (scene)
            entry->loadedRevision = revision ? *revision : current;
        else
            entry->invalidatedRevision = current;
    }
}

void SceneMgr::fileHandler(const SceneId& sceneId, const std::shared_ptr<SceneHandler>& handler)
{
    const auto former = m_handlers.constFind(sceneId);
    if (former != m_handlers.constEnd())
        unfileHandler(sceneId, former->get());
    m_handlers.insert(sceneId, handler);
    if (handler)
        m_filings[handler.get()].ids.insert(sceneId);
}

void SceneMgr::unfileHandler(const SceneId& sceneId, const SceneHandler* handler)
{
    const auto filing = m_filings.find(handler);
    if (filing == m_filings.end())
        return;
    filing->second.ids.erase(sceneId);
    if (!filing->second.ids.empty())
        return;
    // Its last id gone, the handler is no longer heard.
    disconnect(filing->second.versions);
    m_filings.erase(filing);
}

void SceneMgr::listenToVersions(SceneHandler* handler)
{
    // The handler is told by the connection itself: the sender of a slot is
    // found among every source connected to the registry.
    const auto filing = m_filings.find(handler);
    if (filing == m_filings.end() || filing->second.versions)
        return;
    filing->second.versions = connect(handler, &SceneHandler::newVersionAvailable, this,
                                      [this, handler] { onNewVersionOf(handler); });
}

std::shared_ptr<Ptv::SceneGraph::Scene> SceneMgr::currentScene(const SceneEntry& entry) const
{
    if (entry.loadedRevision < entry.invalidatedRevision)
        return {};
    return entry.scene.lock();
}

void SceneMgr::releaseToken(const SceneRegistrationToken& token)
{
    const QSharedPointer<SceneMgr> held = holdWhileCalledOut();
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    const auto slot = m_tokens.constFind(token.m_sceneId);
    // The registration ended already (the id was unregistered, perhaps
    // registered again with another token): nothing of it is left to drop.
    if (slot == m_tokens.constEnd() || slot->address != &token)
        return;
    const bool removed = dropRegistration(token.m_sceneId);
    // Told with the registry free: a listener may wait for a thread that
    // asks it.
    lock.unlock();
    if (removed)
        Q_EMIT sceneIsLoadedChanged(token.m_sceneId, false);
}

bool SceneMgr::dropRegistration(const SceneId& sceneId)
{
    // The registration ends with its handler: a live token must not keep
    // the id from being registered again.
    m_tokens.remove(sceneId);
    const auto handler = m_handlers.find(sceneId);
    if (handler != m_handlers.end()) {
        unfileHandler(sceneId, handler->get());
        m_handlers.erase(handler);
    }
    return m_entries.remove(sceneId) > 0;
}

void SceneMgr::unregisterScene(const SceneId& sceneId)
{
    const QSharedPointer<SceneMgr> held = holdWhileCalledOut();
    bool removed = false;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        removed = dropRegistration(sceneId);
    }
    // Told with the registry free: a listener may wait for a thread that
    // asks it.
    if (removed)
        Q_EMIT sceneIsLoadedChanged(sceneId, false);
}

void SceneMgr::unregisterAllScenes()
{
    const QSharedPointer<SceneMgr> held = holdWhileCalledOut();
    // The ids of this moment, each unregistered and announced (with the
    // registry free): an entry a listener makes meanwhile is neither
    // dropped unannounced nor unregistered.
    QList<SceneId> ids;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        ids = m_entries.keys();
    }
    for (const SceneId& id : ids)
        unregisterScene(id);
}

std::shared_ptr<Ptv::SceneGraph::Scene> SceneMgr::getOrLoadScene(
    const SceneId& sceneId, const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    const QSharedPointer<SceneMgr> held = holdWhileCalledOut();
    std::shared_ptr<SceneHandler> handler;
    Ptv::SceneGraph::Options options;
    std::optional<std::uint64_t> revision;
    QThread* thread = QThread::currentThread();
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        handler = m_handlers.value(sceneId);
        if (!handler)
            return {};
        options = m_options;
        const auto entry = m_entries.constFind(sceneId);
        if (entry != m_entries.constEnd()) {
            if (std::shared_ptr<Ptv::SceneGraph::Scene> scene = currentScene(*entry))
                return scene;
            revision = entry->invalidatedRevision;
        }
        bool& loading = m_loadingThreads[thread];
        if (loading)
            return {};
        loading = true;
    }
    // The handler reference goes on the handler's thread, and the thread
    // leaves its load also when the load throws.
    const auto release = qScopeGuard([&handler] { releaseOnOwnThread(handler); });
    const auto endLoading = qScopeGuard([this, thread] {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_loadingThreads[thread] = false;
    });
    // Threads asking at once load the scene once: the others wait for that
    // load and take the scene it recorded, unless waiting would close a
    // cycle of waits (the loading thread waits for this one), when this
    // thread loads as well.
    std::optional<Ptv::Core::CallsUnderWay::RunningAlone> alone(std::in_place, handler.get());
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const auto entry = m_entries.constFind(sceneId);
        if (m_handlers.value(sceneId) == handler && entry != m_entries.constEnd()) {
            if (std::shared_ptr<Ptv::SceneGraph::Scene> scene = currentScene(*entry))
                return scene;
            revision = entry->invalidatedRevision;
        }
    }
    std::shared_ptr<Ptv::SceneGraph::Scene> scene = handler->loadScene(options, m_loaderMgr, progress);
    bool stored = false;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // An id unregistered (or given another handler) while its scene
        // loaded gets no entry back from this load.
        if (m_handlers.value(sceneId) == handler) {
            storeSceneEntry(sceneId, scene, revision);
            stored = true;
        }
    }
    alone.reset();
    // Told with the mutex free: a listener may wait for another thread
    // that uses the registry. A load it asks for on this thread is still
    // refused as one inside a load.
    if (stored)
        Q_EMIT sceneIsLoadedChanged(sceneId, true);
    return scene;
}

std::shared_ptr<Ptv::SceneGraph::Scene> SceneMgr::getScene(const SceneId& sceneId)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto entry = m_entries.constFind(sceneId);
    return entry == m_entries.constEnd() ? nullptr : currentScene(*entry);
}

bool SceneMgr::isSceneLoaded(const SceneId& sceneId)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_entries.contains(sceneId);
}

void SceneMgr::invalidateScene(const SceneId& sceneId)
{
    const QSharedPointer<SceneMgr> held = holdWhileCalledOut();
    bool hadEntry = false;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const std::shared_ptr<SceneHandler> handler = m_handlers.value(sceneId);
        if (!handler || !handler->isValid())
            return;
        hadEntry = m_entries.contains(sceneId);
        if (hadEntry)
            storeSceneEntry(sceneId, {}, std::nullopt);
    }
    // Told with the registry free: a listener may wait for a thread that
    // asks it.
    if (hadEntry)
        Q_EMIT sceneIsLoadedChanged(sceneId, true);
    Q_EMIT sceneInvalidated(sceneId);
}

bool SceneMgr::releaseScene(const SceneId& sceneId)
{
    const QSharedPointer<SceneMgr> held = holdWhileCalledOut();
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_entries.remove(sceneId) == 0)
            return false;
    }
    // Told with the registry free: a listener may wait for a thread that
    // asks it.
    Q_EMIT sceneIsLoadedChanged(sceneId, false);
    return true;
}

std::shared_ptr<SceneHandler> SceneMgr::getSceneHandler(const SceneId& sceneId)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_handlers.value(sceneId);
}

// The handler is asked with the registry free: it may wait for a thread
// that uses the registry.
std::uint64_t SceneMgr::getSceneContentHash(const SceneId& sceneId)
{
    const std::shared_ptr<SceneHandler> handler = getSceneHandler(sceneId);
    return handler ? handler->computeContentHash() : 0;
}

bool SceneMgr::isSceneHandlerValid(const SceneId& sceneId)
{
    const std::shared_ptr<SceneHandler> handler = getSceneHandler(sceneId);
    return handler && handler->isValid();
}

std::shared_ptr<SceneHandler> SceneMgr::createSceneHandler(const std::string& url)
{
    return m_providerMgr->createSceneHandler(url);
}

void SceneMgr::addSceneHandlerProvider(std::shared_ptr<SceneHandlerProvider> provider)
{
    m_providerMgr->addProvider(std::move(provider));
}

bool SceneMgr::removeSceneHandlerProvider(const std::shared_ptr<SceneHandlerProvider>& provider)
{
    return m_providerMgr->removeProvider(provider);
}

void SceneMgr::forEachSceneHandlerProvider(
    const std::function<bool(const std::shared_ptr<SceneHandlerProvider>&)>& fn)
{
    m_providerMgr->forEachProvider(fn);
}

Ptv::SceneGraph::Options SceneMgr::getOptions()
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_options;
}

void SceneMgr::setOptions(const Ptv::SceneGraph::Options& options)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_options = options;
}

QSharedPointer<SceneMgr> SceneMgr::holdWhileCalledOut()
{
    return sharedFromThis();
}

void SceneMgr::onNewSceneVersionAvailable()
{
    if (const auto* handler = dynamic_cast<SceneHandler*>(sender()))
        onNewVersionOf(handler);
}

void SceneMgr::onNewVersionOf(const SceneHandler* handler)
{
    const QSharedPointer<SceneMgr> held = holdWhileCalledOut();
    std::optional<SceneId> invalidated;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The handler's first id, found among its own ids.
        const auto filing = m_filings.find(handler);
        if (filing != m_filings.end() && !filing->second.ids.empty()
            && m_entries.contains(*filing->second.ids.begin()))
            invalidated = *filing->second.ids.begin();
    }
    if (invalidated)
        invalidateScene(*invalidated);
}

} // namespace Ptv::SceneLoad
