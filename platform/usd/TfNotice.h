#pragma once

#include "platform/usd/TfWeakPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Ptv::Usd {

namespace Detail {

/// One listener registration: a delivery function, a liveness test of the
/// listener, and the sender it listens to (null for any sender).
struct NoticeRegistration
{
    std::type_index noticeType = typeid(void);
    /// The unique identifier of the sender's weak pointer (null for any
    /// sender), kept from being taken by a later sender by the anchor.
    const void* sender = nullptr;
    std::shared_ptr<const void> senderAnchor;
    uint64_t sequence = 0;
    /// Guards `active`: a delivery starts only while the registration is
    /// active, and is marked under way (under this registration's address,
    /// `Ptv::Core::CallsUnderWay`) before the lock is let go, so that a
    /// revocation sees every delivery it has to wait for.
    std::mutex mutex;
    bool active = true;
    std::function<bool()> listenerAlive;
    /// Takes the notice and the address of the typed sender (may be null).
    std::function<void(const void* notice, const void* sender, const std::type_info& senderType)> deliver;
};

} // namespace Detail

/// Base of notices. Listeners register a member function for one notice
/// type, through a weak pointer to themselves and optionally for one sender;
/// a notice sent runs the functions of the live listeners that match, on
/// the sending thread, in registration order. A listener that died is
/// skipped. A registration may be revoked from any thread: no delivery to
/// it starts any more, and the revocation waits for the deliveries to it
/// under way on other threads, so that a listener may be destroyed once it
/// returns. A delivery under way on the revoking thread (a listener revoking
/// itself, or one that its callees revoke) is not waited for: it ends later
/// on that thread's stack. Nor is one on a thread that is itself waiting,
/// directly or through others, for a delivery under way on the revoking
/// thread (two listeners on two threads revoking each other): the
/// revocation then returns at once, the registration revoked, and the
/// delivery on the other thread ends once the revoking listener returns;
/// the listener revoked so must be kept alive until then (see
/// `Ptv::Core::CallsUnderWay`, which every such wait of the program goes
/// through). A sender is told by its weak pointer's unique identifier, never
/// by address: a listener of a sender that died hears nothing of another
/// sender made later at the same address. A listener's exception stops at
/// its call and is logged as an error; the listeners after it hear the
/// notice, and the sender goes on (notices are sent from the end of a
/// change block, which an exception may not leave).
class TfNotice
{
public:
    virtual ~TfNotice() = default;

    /// A registration; revoking it stops deliveries.
    class Key
    {
    public:
        Key() = default;
        explicit Key(std::weak_ptr<Detail::NoticeRegistration> registration)
            : m_registration(std::move(registration))
        {
        }
        bool IsValid() const
        {
            auto registration = m_registration.lock();
            if (!registration)
                return false;
            const std::lock_guard<std::mutex> lock(registration->mutex);
            return registration->active;
        }
        explicit operator bool() const { return IsValid(); }

    private:
        friend class TfNotice;
        std::weak_ptr<Detail::NoticeRegistration> m_registration;
    };
    using Keys = std::vector<Key>;

    /// Registers `method` of the listener (`void (L::*)(const N&, const S&)`)
    /// for notices of type N sent by `sender`.
    template <class L, class N, class S, class SenderPtr>
    static Key Register(const TfWeakPtr<L>& listener, void (L::*method)(const N&, const S&), const SenderPtr& sender)
    {
        return registerWith<L, N, S>(listener, method, senderIdentity(sender), sender.GetLivenessRecord());
    }
    /// Registers `method` for notices of type N from any sender.
    template <class L, class N, class S>
    static Key Register(const TfWeakPtr<L>& listener, void (L::*method)(const N&, const S&))
    {
        return registerWith<L, N, S>(listener, method, nullptr, nullptr);
    }
    template <class L, class N>
    static Key Register(const TfWeakPtr<L>& listener, void (L::*method)(const N&))
    {
        auto registration = std::make_shared<Detail::NoticeRegistration>();
        registration->noticeType = typeid(N);
        registration->listenerAlive = [listener] { return !listener.IsExpired(); };
        registration->deliver = [listener, method](const void* notice, const void*, const std::type_info&) {
            if (L* object = listener.get())
                (object->*method)(*static_cast<const N*>(notice));
        };
        return add(std::move(registration));
    }

    /// Stops the deliveries to the registration and returns once none is
    /// under way on another thread (one on the calling thread, such as a
    /// listener revoking itself, goes on, and so does one on a thread that
    /// waits for the calling thread: see above); true when this call
    /// revoked it. With `waited`, tells whether no delivery to it is left
    /// on another thread: false when one is that could not be waited for,
    /// and the caller keeps the listener alive until the callback under way
    /// on its thread has returned.
    static bool Revoke(Key& key, bool* waited = nullptr);
    static void Revoke(Keys* keys);

    /// Delivers the notice to the listeners of its type registered for this
    /// sender or for any sender; answers how many received it.
    template <class SenderPtr>
    size_t Send(const SenderPtr& sender) const
    {
        return deliver(typeid(*this), senderIdentity(sender), &sender, typeid(SenderPtr));
    }
    size_t Send() const { return deliver(typeid(*this), nullptr, nullptr, typeid(void)); }

private:
    template <class SenderPtr>
    static const void* senderIdentity(const SenderPtr& sender)
    {
        return sender.GetUniqueIdentifier();
    }

    template <class L, class N, class S>
    static Key registerWith(const TfWeakPtr<L>& listener, void (L::*method)(const N&, const S&), const void* sender,
                            std::shared_ptr<const void> senderAnchor)
    {
        auto registration = std::make_shared<Detail::NoticeRegistration>();
        registration->noticeType = typeid(N);
        registration->sender = sender;
        registration->senderAnchor = std::move(senderAnchor);
        registration->listenerAlive = [listener] { return !listener.IsExpired(); };
        registration->deliver = [listener, method](const void* notice, const void* senderAddress,
                                                   const std::type_info& senderType) {
            L* object = listener.get();
            if (!object)
                return;
            if (senderAddress && senderType == typeid(S)) {
                (object->*method)(*static_cast<const N*>(notice), *static_cast<const S*>(senderAddress));
            } else {
                static const S none{};
                (object->*method)(*static_cast<const N*>(notice), none);
            }
        };
        return add(std::move(registration));
    }

    static Key add(std::shared_ptr<Detail::NoticeRegistration> registration);
    size_t deliver(const std::type_info& noticeType, const void* sender, const void* senderAddress,
                   const std::type_info& senderType) const;
};

} // namespace Ptv::Usd
