/*
 * Collects stale listeners and evaluates them together when a timer fires. A queued listener
 * carries its own flag and key, which lets it be taken out without a search. Draining goes on
 * until the queue is empty, so work queued by an evaluation joins the running batch. After each
 * changed result, the objects involved may be gone and are tested before further use.
 */
#include "mvxdatacontrol/errors/ErrorMgrImpl.h"

#include <QTimerEvent>

#include "core/LifeGuard.h"
#include "data/DataPointerBox.h"
#include "data/FindParent.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/errors/ErrorMgr.h"
#include "mvxdatacontrol/errors/ResourceWatcherMgr.h"

namespace Ptv::MVXDataControl::Errors {

ErrorMgrImpl::ErrorMgrImpl(QPointer<ErrorMgr> manager, QSharedPointer<DependenciesDictionary> dictionary)
    : m_resourceWatcherMgr(std::make_unique<ResourceWatcherMgr>(std::move(manager), std::move(dictionary)))
{
}

ErrorMgrImpl::~ErrorMgrImpl()
{
    if (m_timerId > 0)
        killTimer(m_timerId);
    m_timerId = 0;
    // The listeners stay as they are; they only lose their place.
    m_queue.clear();
    m_resourceWatcherMgr.reset();
}

void ErrorMgrImpl::enqueue(ErrorMessageListener* listener)
{
    if (!listener)
        return;
    // Depth and arrival number are stored on the listener so that dequeue can rebuild the exact
    // key even if its ancestors have changed since. Depth 2, arrival 5 sorts before depth 0,
    // arrival 1.
    if (!listener->m_queued) {
        std::uint32_t depth = 0;
        for (const ErrorMessageListener* ancestor = listener->getParent(); ancestor; ancestor = ancestor->getParent())
            ++depth;
        listener->m_queued = true;
        listener->m_queueDepth = depth;
        listener->m_queueOrder = ++m_arrivals;
        m_queue.emplace(QueueKey{depth, listener->m_queueOrder}, listener);
    }
    // A running timer is not restarted, so steady arrivals cannot postpone the batch.
    if (m_timerId == 0)
        m_timerId = startTimer(500, Qt::CoarseTimer);
}

void ErrorMgrImpl::dequeue(ErrorMessageListener* listener)
{
    if (!listener || !listener->m_queued)
        return;
    m_queue.erase(QueueKey{listener->m_queueDepth, listener->m_queueOrder});
    listener->m_queued = false;
}

void ErrorMgrImpl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return;
    drain();
}

void ErrorMgrImpl::drain()
{
    // A slot of a listener's announcement may delete the listener's object,
    // and the listener with it, or end the error manager.
    const Ptv::Core::LifeGuard alive(this);
    while (!m_queue.empty()) {
        const auto first = m_queue.begin();
        ErrorMessageListener* listener = first->second;
        m_queue.erase(first);
        // Cleared before update(), so a listener that goes stale again meanwhile can be queued
        // anew.
        listener->m_queued = false;
        const Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> listening(listener);
        if (!listener->update())
            continue;
        // Tested before any member is touched, the timer id included.
        if (!alive)
            return;
        if (!listening)
            continue;
        // A changed result below a parameter shows on the parameter, whose
        // getter may summarise it: the parameter gets a listener.
        Ptv::Data::BaseObject* object = listener->getData().get();
        if (!object)
            continue;
        auto* parameter = dynamic_cast<Ptv::MVXData::Content::Parameter*>(object);
        if (!parameter)
            parameter = Ptv::Data::findParent<Ptv::MVXData::Content::Parameter>(object->parent());
        if (parameter)
            ErrorMessageListener::getOrCreate(parameter);
    }
    if (m_timerId > 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

} // namespace Ptv::MVXDataControl::Errors
