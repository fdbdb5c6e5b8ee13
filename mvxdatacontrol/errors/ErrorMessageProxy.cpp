/*
 * Follows one object's listener through a raw pointer and two signal connections, which
 * `setListener` switches together. Queries run `reacquire` first, so a listener created or
 * replaced since the last call is picked up at that point. Both a changed result and the
 * listener's end leave through `announce`.
 */
#include "mvxdatacontrol/errors/ErrorMessageProxy.h"

#include "mvxdatacontrol/errors/ErrorMessageListener.h"

namespace Ptv::MVXDataControl::Errors {

ErrorMessageProxy::ErrorMessageProxy(ObjectBox data)
    : m_data(std::move(data))
{
    reacquire();
}

ErrorMessageProxy::~ErrorMessageProxy()
{
    // Both slots capture the bare `this`, so a connection that outlived the proxy would call into
    // freed memory.
    m_messageChangedConnection.disconnect();
    m_aboutToBeDeletedConnection.disconnect();
}

void ErrorMessageProxy::reacquire()
{
    setListener(ErrorMessageListener::getOrCreate(m_data));
}

void ErrorMessageProxy::setListener(ErrorMessageListener* listener)
{
    if (listener == m_listener)
        return;
    if (m_listener) {
        m_messageChangedConnection.disconnect();
        m_aboutToBeDeletedConnection.disconnect();
    }
    m_listener = listener;
    if (!listener)
        return;
    m_aboutToBeDeletedConnection = listener->aboutToBeDeleted.connect([this] { onListenerAboutToBeDeleted(); });
    m_messageChangedConnection = listener->messageChanged.connect([this](const ObjectBox&) { onListenerMessageChanged(); });
}

void ErrorMessageProxy::onListenerAboutToBeDeleted()
{
    // Cleared before anything else: a later listener allocated at the same address would otherwise
    // compare equal in `setListener` and stay unconnected.
    setListener(nullptr);
    announce();
}

void ErrorMessageProxy::onListenerMessageChanged()
{
    announce();
}

void ErrorMessageProxy::announce()
{
    // A copy: a slot may delete this proxy while the slots after it still
    // read the box.
    const ObjectBox data = m_data;
    messageChanged(data);
}

std::optional<ErrorData> ErrorMessageProxy::getErrorData()
{
    reacquire();
    if (!m_listener)
        return std::nullopt;
    // The return type copies what the listener hands out by reference.
    return m_listener->getErrorData();
}

QSharedPointer<Ptv::Core::Msg> ErrorMessageProxy::getMessage()
{
    const std::optional<ErrorData> data = getErrorData();
    return data ? data->message : QSharedPointer<Ptv::Core::Msg>();
}

ErrorMessageListener* ErrorMessageProxy::getListener()
{
    reacquire();
    return m_listener;
}

bool ErrorMessageProxy::hasMessages()
{
    reacquire();
    return m_listener && m_listener->hasMessages();
}

} // namespace Ptv::MVXDataControl::Errors
