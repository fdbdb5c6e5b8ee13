#pragma once

#include "data/ListenerBase.h"

namespace Ptv::Data {

/// Listener that hands every message to a plain function of its owner, with
/// the priority and interest given at construction. It is a member of the
/// owner: registering it allocates nothing, unlike a bridge holding a
/// std::function.
template <class Owner>
class ListenerRelay final : public ListenerBase
{
public:
    using Handler = void (*)(Owner& owner, const DataMessage& message);

    ListenerRelay(Owner& owner, ListenerPriority priority, std::int32_t interest, Handler handler)
        : m_owner(owner)
        , m_handler(handler)
        , m_priority(priority)
        , m_interest(interest)
    {
    }

    bool isOwnedByObject() const override { return false; }
    ListenerPriority priority() const override { return m_priority; }
    std::int32_t interest() const override { return m_interest; }
    void notify(const DataMessage& message) override { m_handler(m_owner, message); }

private:
    Owner& m_owner;
    Handler m_handler;
    ListenerPriority m_priority;
    std::int32_t m_interest;
};

} // namespace Ptv::Data
