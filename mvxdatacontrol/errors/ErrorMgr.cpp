/*
 * Ties the provider factories, the getters that combine results and the update queue to the
 * lifetime of one manager. The constructor registers the factories with the notifier, which is
 * held only weakly, and the destructor takes them back. Queue and reference calls are forwarded to
 * `ErrorMgrImpl`, while queries for an object's errors go to the listener it already has.
 */
#include "mvxdatacontrol/errors/ErrorMgr.h"

#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/errors/CompNodeErrorProviderCheckFont.h"
#include "mvxdatacontrol/errors/DataUrlChecker.h"
#include "mvxdatacontrol/errors/ErrorMessageGetterAllChildren.h"
#include "mvxdatacontrol/errors/ErrorMessageGetterUpToParameter.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/errors/ErrorMgrImpl.h"
#include "mvxdatacontrol/errors/FuncGraphErrorProviderCheckOutput.h"
#include "mvxdatacontrol/errors/FuncNodeErrorProvider.h"
#include "mvxdatacontrol/errors/FxMapGraphErrorProviderCheckOutput.h"
#include "mvxdatacontrol/errors/GraphRootErrorProvider.h"
#include "mvxdatacontrol/errors/PackageErrorProvider.h"
#include "mvxdatacontrol/errors/ResourceErrorProviderCheckColorSpace.h"
#include "mvxdatacontrol/errors/ResourceErrorProviderCheckLinkedFile.h"
#include "mvxdatacontrol/errors/ResourceWatcher.h"
#include "mvxdatacontrol/errors/ResourceWatcherMgr.h"
#include "mvxdatacontrol/errors/UVSetMaterialMapErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

ErrorMgr::ErrorMgr(const QSharedPointer<DataNotifier>& notifier, const QSharedPointer<DependenciesDictionary>& dictionary)
    : QObject(nullptr)
    , m_notifier(notifier)
{
    m_impl = std::make_unique<ErrorMgrImpl>(QPointer<ErrorMgr>(this), dictionary);
    // The order in which the notifier calls them, and so the order in which
    // the providers first report on a new object.
    registerStaticFactory<GraphRootErrorProvider>();
    registerStaticFactory<CompNodeErrorProviderCheckFont>();
    registerStaticFactory<PackageErrorProvider>();
    registerDynamicFactory<ResourceErrorProviderCheckLinkedFile>();
    registerStaticFactory<ResourceErrorProviderCheckColorSpace>();
    registerStaticFactory<UVSetMaterialMapErrorProvider>();
    registerStaticFactory<FuncNodeErrorProvider>();
    registerStaticFactory<FuncGraphErrorProviderCheckOutput>();
    registerStaticFactory<FxMapGraphErrorProviderCheckOutput>();
    addErrorMessageGetter(std::make_shared<ErrorMessageGetterUpToParameter>());
    // Held apart from the list, so getters added later are still asked before it.
    m_defaultGetter = std::make_shared<ErrorMessageGetterAllChildren>();
}

ErrorMgr::~ErrorMgr()
{
    // The factories leave while the queue still exists. `QPointer`s to the manager still read
    // non-null during these steps, since Qt clears them in the `QObject` destructor that runs
    // afterwards.
    unregisterFactories();
    m_getters.clear();
    m_defaultGetter.reset();
    m_notifier.clear();
    m_impl.reset();
}

// Takes the functor over in either case: with the notifier gone it is deleted here, so a caller
// must not use the pointer afterwards.
void ErrorMgr::registerFunctor(DataNotifier::Functor* functor)
{
    const QSharedPointer<DataNotifier> notifier = m_notifier.toStrongRef();
    if (!notifier) {
        delete functor;
        return;
    }
    notifier->addFunctor(functor);
    m_factories.push_back(functor);
}

void ErrorMgr::unregisterFactories()
{
    // Without the notifier the factories went with it (it owned them).
    if (const QSharedPointer<DataNotifier> notifier = m_notifier.toStrongRef()) {
        for (DataNotifier::Functor* functor : m_factories) {
            // Taken out before the delete, so that the notifier is not left with a pointer to
            // freed memory.
            notifier->removeFunctor(functor);
            delete functor;
        }
    }
    // Emptied on both paths, so a second call finds nothing to delete.
    m_factories.clear();
}

void ErrorMgr::enqueue(ErrorMessageListener* listener)
{
    m_impl->enqueue(listener);
}

void ErrorMgr::dequeue(ErrorMessageListener* listener)
{
    m_impl->dequeue(listener);
}

std::shared_ptr<ErrorMessageGetter> ErrorMgr::getErrorMessageGetter(const ObjectBox& object) const
{
    // The first getter that accepts wins: if two accept the same object, the one added earlier is
    // returned.
    for (const std::shared_ptr<ErrorMessageGetter>& getter : m_getters) {
        if (getter->accepts(object))
            return getter;
    }
    return m_defaultGetter;
}

void ErrorMgr::addErrorMessageGetter(const std::shared_ptr<ErrorMessageGetter>& getter)
{
    if (getter)
        m_getters.push_back(getter);
}

std::optional<ErrorData> ErrorMgr::getErrorData(const ObjectBox& object)
{
    // Uses `find`, not `getOrCreate`, so asking here creates no listener and an object without one
    // answers no data; `ErrorMessageProxy::getErrorData` does create it.
    ErrorMessageListener* listener = ErrorMessageListener::find(object);
    if (!listener)
        return std::nullopt;
    // With a manager registered, a listener still waiting in the queue answers its last combined
    // result, not a fresh one.
    return listener->getErrorData();
}

QSharedPointer<Ptv::Core::Msg> ErrorMgr::getErrorMessage(const ObjectBox& object)
{
    const std::optional<ErrorData> data = getErrorData(object);
    // Null covers both no data and data without a message; `getErrorData` tells them apart.
    return data ? data->message : QSharedPointer<Ptv::Core::Msg>();
}

void ErrorMgr::processQueue()
{
    m_impl->drain();
}

std::size_t ErrorMgr::queuedCount() const
{
    return m_impl->queuedCount();
}

bool ErrorMgr::isQueueTimerRunning() const
{
    return m_impl->isTimerRunning();
}

void ErrorMgr::retryReferencesNow()
{
    m_impl->resourceWatchers().checker().retryAll();
}

int ErrorMgr::referenceRetryInterval(const QString& url) const
{
    const ResourceWatcher* watcher = m_impl->resourceWatchers().findWatcher(url);
    // -1 means that no watcher exists for the URL, and the checker is asked only about a watcher
    // that was found.
    return watcher ? m_impl->resourceWatchers().checker().retryDelay(watcher) : -1;
}

std::size_t ErrorMgr::watchedReferenceCount() const
{
    return m_impl->resourceWatchers().watcherCount();
}

} // namespace Ptv::MVXDataControl::Errors
