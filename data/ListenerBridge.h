#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/FirstFailure.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBase.h"

namespace Ptv::Data {

/// Listener of priority N interested in the kinds M that forwards every
/// message to the functions connected to it, in connection order. Not owned
/// by the objects it is registered on; usually a member of the object whose
/// handlers it calls, which must outlive its registrations. A handler may
/// connect further functions (they hear the next message, not the current
/// one) and may destroy the bridge (the functions after it are not called).
/// A function that throws silences no later one: each is called, and the
/// first exception then leaves `notify`.
template <int N, int M>
class ListenerBridge : public ListenerBase
{
public:
    using Function = std::function<void(const DataMessage&)>;

    bool isOwnedByObject() const override { return false; }
    ListenerPriority priority() const override { return N; }
    std::int32_t interest() const override { return M; }
    void notify(const DataMessage& message) override
    {
        // The first function lives in the bridge, each later one in its own
        // allocation: connecting during a call (which may move the array)
        // leaves the running one in place.
        const DataPointerBox<ListenerBase> alive(this);
        const std::size_t count = connectionCount();
        Ptv::Core::FirstFailure failure;
        for (std::size_t i = 0; i < count && alive; ++i) {
            const Function* function = i == 0 ? &m_first : m_more[i - 1].get();
            failure.run([&] { (*function)(message); });
        }
        failure.rethrow();
    }

    /// Appends a call of the member function on the object.
    template <typename T, typename Handler>
        requires std::is_member_function_pointer_v<Handler>
    void connect(T* object, Handler handler)
    {
        connect(Function([object, handler](const DataMessage& message) { std::invoke(handler, object, message); }));
    }
    /// Appends any callable.
    void connect(Function function)
    {
        if (!m_hasFirst) {
            m_first = std::move(function);
            m_hasFirst = true;
        } else {
            m_more.push_back(std::make_unique<const Function>(std::move(function)));
        }
    }

    std::size_t connectionCount() const { return m_hasFirst ? 1 + m_more.size() : 0; }

private:
    // Most bridges have one function: it costs no allocation of its own.
    Function m_first;
    bool m_hasFirst = false;
    std::vector<std::unique_ptr<const Function>> m_more;
};

} // namespace Ptv::Data
