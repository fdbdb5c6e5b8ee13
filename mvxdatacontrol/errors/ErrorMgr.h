#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include "data/DataPointerBox.h"
#include "mvxdatacontrol/errors/ErrorData.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/io/DataStaticFactory.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {
class DependenciesDictionary;
}

namespace Ptv::MVXDataControl::Errors {

class ErrorMessageGetter;
class ErrorMessageListener;
class ErrorMgrImpl;

/// The optional service that runs validation: registered in the component
/// table, it installs the error providers in the data notifier (so that
/// every content object entering the tree gets its checks), defers the
/// re-evaluation of stale error message listeners to a 500 ms coarse timer
/// (children before their ancestors, each listener once per batch), chooses
/// the message getter of each new listener and runs the referenced-data
/// checks on the references the dependencies dictionary announces.
/// Without one, listeners evaluate at once and no provider is installed.
class ErrorMgr : public QObject
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    ErrorMgr(const QSharedPointer<DataNotifier>& notifier, const QSharedPointer<DependenciesDictionary>& dictionary);
    ~ErrorMgr() override;
    ErrorMgr(const ErrorMgr&) = delete;
    ErrorMgr& operator=(const ErrorMgr&) = delete;

    /// Queues a stale listener for the next batch (starting the timer).
    void enqueue(ErrorMessageListener* listener);
    /// Takes a listener out of the queue.
    void dequeue(ErrorMessageListener* listener);

    /// The first registered getter that accepts the object, else the
    /// default one.
    std::shared_ptr<ErrorMessageGetter> getErrorMessageGetter(const ObjectBox& object) const;
    void addErrorMessageGetter(const std::shared_ptr<ErrorMessageGetter>& getter);

    /// Registers a factory of P in the notifier: one shared P for all
    /// objects (static), or one P per object (dynamic).
    template <typename P>
    void registerStaticFactory()
    {
        registerFunctor(new DataStaticFactory<P>());
    }
    template <typename P>
    void registerDynamicFactory()
    {
        registerFunctor(new DataDynamicFactory<P>());
    }
    /// Takes the registered factories out of the notifier and destroys them.
    void unregisterFactories();

    /// A copy of the object's error data; none without listener or data.
    static std::optional<ErrorData> getErrorData(const ObjectBox& object);
    /// The message tree of that data, or null.
    static QSharedPointer<Ptv::Core::Msg> getErrorMessage(const ObjectBox& object);

    // ---- Running the timers' work directly ----------------------------------

    /// Evaluates every queued listener now (what the timer does) and stops
    /// the timer.
    void processQueue();
    std::size_t queuedCount() const;
    bool isQueueTimerRunning() const;
    /// Resolves every unresolved reference now, whatever its retry delay.
    void retryReferencesNow();
    /// Milliseconds before the next retry of an unresolved reference's URL;
    /// -1 when the URL is not waiting to be resolved.
    int referenceRetryInterval(const QString& url) const;
    /// Number of URLs watched by the referenced-data checks.
    std::size_t watchedReferenceCount() const;

private:
    void registerFunctor(DataNotifier::Functor* functor);

    std::unique_ptr<ErrorMgrImpl> m_impl;
    QWeakPointer<DataNotifier> m_notifier;
    std::vector<DataNotifier::Functor*> m_factories;
    std::shared_ptr<ErrorMessageGetter> m_defaultGetter;
    std::vector<std::shared_ptr<ErrorMessageGetter>> m_getters;
};

} // namespace Ptv::MVXDataControl::Errors
