#pragma once

#include <optional>

#include <boost/signals2/connection.hpp>
#include "core/LazySignal.h"

#include <QSharedPointer>

#include "data/DataPointerBox.h"
#include "mvxdatacontrol/errors/ErrorData.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl::Errors {

class ErrorMessageListener;

/// A stable handle on the error state of one data object, whatever happens
/// to its listener: every query looks the listener up again (creating it
/// when the object is in the live tree), and the listener's changes are
/// announced again under the proxy's own signal. Shared through
/// `std::shared_ptr`.
class ErrorMessageProxy
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    explicit ErrorMessageProxy(ObjectBox data);
    ~ErrorMessageProxy();
    ErrorMessageProxy(const ErrorMessageProxy&) = delete;
    ErrorMessageProxy& operator=(const ErrorMessageProxy&) = delete;

    /// A copy of the object's current error data; none without listener or
    /// data.
    std::optional<ErrorData> getErrorData();
    /// The message tree of that data, or null.
    QSharedPointer<Ptv::Core::Msg> getMessage();
    /// The object's listener, or null.
    ErrorMessageListener* getListener();
    /// Whether the listener holds a provider message of its own.
    bool hasMessages();
    const ObjectBox& getData() const { return m_data; }

    /// Emitted with the object when its error state changed or its listener
    /// went with it.
    Ptv::Core::LazySignal<void(const ObjectBox&)> messageChanged;

private:
    void reacquire();
    void setListener(ErrorMessageListener* listener);
    void onListenerAboutToBeDeleted();
    void onListenerMessageChanged();
    /// Emits `messageChanged` with a copy of the box.
    void announce();

    ObjectBox m_data;
    ErrorMessageListener* m_listener = nullptr;
    boost::signals2::connection m_aboutToBeDeletedConnection;
    boost::signals2::connection m_messageChangedConnection;
};

} // namespace Ptv::MVXDataControl::Errors
