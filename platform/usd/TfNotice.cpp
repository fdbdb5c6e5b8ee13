#include "platform/usd/TfNotice.h"

#include "core/CallsUnderWay.h"
#include "core/ListenerCall.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace Ptv::Usd {

namespace {

using RegistrationList = std::map<uint64_t, std::shared_ptr<Detail::NoticeRegistration>>;

struct NoticeRegistry
{
    std::mutex mutex;
    uint64_t nextSequence = 1;
    std::map<std::pair<std::type_index, const void*>, RegistrationList> lists;
};

NoticeRegistry& noticeRegistry()
{
    static auto* registry = new NoticeRegistry(); // kept until exit
    return *registry;
}

} // namespace

TfNotice::Key TfNotice::add(std::shared_ptr<Detail::NoticeRegistration> registration)
{
    NoticeRegistry& registry = noticeRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registration->sequence = registry.nextSequence++;
    std::weak_ptr<Detail::NoticeRegistration> weak = registration;
    registry.lists[{registration->noticeType, registration->sender}].emplace(registration->sequence,
                                                                              std::move(registration));
    return Key(std::move(weak));
}

bool TfNotice::Revoke(Key& key, bool* waited)
{
    std::shared_ptr<Detail::NoticeRegistration> registration = key.m_registration.lock();
    key.m_registration.reset();
    if (waited)
        *waited = true;
    if (!registration)
        return false;
    bool revoked = false;
    {
        const std::lock_guard<std::mutex> lock(registration->mutex);
        revoked = std::exchange(registration->active, false);
    }
    if (revoked) {
        NoticeRegistry& registry = noticeRegistry();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        auto list = registry.lists.find({registration->noticeType, registration->sender});
        if (list != registry.lists.end()) {
            list->second.erase(registration->sequence);
            if (list->second.empty())
                registry.lists.erase(list);
        }
    }
    // No delivery starts any more; those under way on other threads end
    // before the listener may go, unless waiting for them would close a
    // cycle of waits.
    const bool noneLeft = Ptv::Core::CallsUnderWay::waitForOthers(registration.get());
    if (waited)
        *waited = noneLeft;
    return revoked;
}

void TfNotice::Revoke(Keys* keys)
{
    if (!keys)
        return;
    for (Key& key : *keys)
        Revoke(key);
    keys->clear();
}

size_t TfNotice::deliver(const std::type_info& noticeType, const void* sender, const void* senderAddress,
                         const std::type_info& senderType) const
{
    std::vector<std::shared_ptr<Detail::NoticeRegistration>> matching;
    {
        NoticeRegistry& registry = noticeRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        const auto collect = [&](const void* key) {
            auto list = registry.lists.find({std::type_index(noticeType), key});
            if (list == registry.lists.end())
                return;
            for (const auto& [sequence, registration] : list->second)
                matching.push_back(registration);
        };
        collect(nullptr);
        if (sender)
            collect(sender);
    }
    std::sort(matching.begin(), matching.end(),
              [](const auto& a, const auto& b) { return a->sequence < b->sequence; });
    size_t delivered = 0;
    for (const auto& registration : matching) {
        // Revoked or dead listeners met during the delivery are passed over;
        // a delivery that starts is one a revocation waits for.
        std::optional<Ptv::Core::CallsUnderWay::Running> underWay;
        {
            const std::lock_guard<std::mutex> lock(registration->mutex);
            if (!registration->active)
                continue;
            underWay.emplace(registration.get());
        }
        if (registration->listenerAlive()) {
            // Notices are sent from the end of a change block, a destructor:
            // a listener's exception stops at its call, and the listeners
            // after it hear the notice.
            Ptv::Core::callListener(QStringLiteral("USD"), QStringLiteral("A listener of a USD notice failed"),
                                    [&] { registration->deliver(this, senderAddress, senderType); });
            ++delivered;
        }
    }
    return delivered;
}

} // namespace Ptv::Usd
