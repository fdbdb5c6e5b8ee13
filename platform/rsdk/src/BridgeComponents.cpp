// The bridge client component and bridge sessions.

#include "platform/rsdk/Remote.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/SceneComponents.h"
#include "platform/rsdk/src/SceneState.h"
#include "platform/rsdk/src/SdkState.h"

#include <algorithm>
#include <mutex>

namespace rsdk::impl {

namespace {

class BridgeClient final : public Object<IBridge_client>
{
public:
    explicit BridgeClient(std::shared_ptr<SceneState> scene) : m_scene(std::move(scene)) {}

    std::int32_t set_application_url(const char* url) override
    {
        if (!url)
            return -1;
        int scripted = 0;
        if (Library::get().takeScript("IBridge_client::set_application_url", scripted) && scripted != 0)
            return scripted;
        std::string kept = url;
        while (!kept.empty() && kept.back() == '/')
            kept.pop_back();
        std::lock_guard lock(m_scene->mutex);
        m_scene->applicationUrl = std::move(kept);
        return 0;
    }
    const char* get_application_url() const override
    {
        std::lock_guard lock(m_scene->mutex);
        return m_scene->applicationUrl ? m_scene->applicationUrl->c_str() : nullptr;
    }
    std::int32_t set_security_token(const char* token) override
    {
        if (!token)
            return -1;
        int scripted = 0;
        if (Library::get().takeScript("IBridge_client::set_security_token", scripted) && scripted != 0)
            return scripted;
        std::lock_guard lock(m_scene->mutex);
        m_scene->securityToken = std::string(token);
        return 0;
    }
    const char* get_security_token() const override
    {
        std::lock_guard lock(m_scene->mutex);
        return m_scene->securityToken ? m_scene->securityToken->c_str() : nullptr;
    }
    const char* get_client_info() const override { return "rsdk bridge client 1.0"; }

private:
    std::shared_ptr<SceneState> m_scene;
};

class ClientSession final : public Object<IClient_session>
{
public:
    ClientSession(std::shared_ptr<SceneState> scene, std::string url, std::string token)
        : m_scene(std::move(scene)), m_url(std::move(url)), m_token(std::move(token))
    {
    }
    ~ClientSession() override
    {
        std::vector<const void*> owners;
        {
            std::lock_guard lock(m_ownersMutex);
            owners.swap(m_owners);
        }
        for (const void* owner : owners)
            m_scene->sessions.cancel(owner);
    }

    std::int32_t add_session_state_callback(IClient_session_state_callback* callback) override
    {
        if (!callback)
            return -1;
        addOwner(callback);
        const std::int32_t state = connects() ? 1 : 3;
        m_scene->sessions.post(callback, [callback = Handle<IClient_session_state_callback>::retained(callback),
                                        state] { callback->session_state_callback(state); });
        return 0;
    }
    std::int32_t remove_session_state_callback(IClient_session_state_callback* callback) override
    {
        {
            std::lock_guard lock(m_ownersMutex);
            const auto found = std::find(m_owners.begin(), m_owners.end(), callback);
            if (!callback || found == m_owners.end())
                return -1;
            m_owners.erase(found);
        }
        m_scene->sessions.cancel(callback);
        return 0;
    }
    std::int32_t measure_bandwidth(IClient_measure_bandwidth_callback* callback, std::uint64_t, std::uint64_t,
                                   std::uint64_t) override
    {
        if (!callback)
            return -1;
        addOwner(callback);
        int scripted = 0;
        const bool failing = Library::get().takeScript("IClient_session::measure_bandwidth", scripted);
        const std::int32_t error = failing ? scripted : (connects() ? 0 : 1);
        m_scene->sessions.post(callback, [callback = Handle<IClient_measure_bandwidth_callback>::retained(callback),
                                        error] {
            if (error != 0) {
                callback->error_callback(error);
                return;
            }
            callback->progress_callback(500, 1000);
            callback->result_callback(1000, 0.5);
        });
        return 0;
    }

private:
    void addOwner(const void* callback)
    {
        std::lock_guard lock(m_ownersMutex);
        m_owners.push_back(callback);
    }
    /// Whether the session reaches its bridge: a URL, the token of a
    /// reserved cluster and a reachable bridge.
    bool connects() const
    {
        std::lock_guard lock(m_scene->mutex);
        if (m_url.empty() || !m_scene->bridgeReachable)
            return false;
        return std::any_of(m_scene->clusters.begin(), m_scene->clusters.end(),
                           [&](const auto& entry) { return entry.second->token == m_token; });
    }

    std::shared_ptr<SceneState> m_scene;
    std::string m_url;
    std::string m_token;
    /// The callbacks whose tasks the session's end cancels: a callback may
    /// take itself off from its call, on the session's thread, while the
    /// driving thread adds others.
    std::mutex m_ownersMutex;
    std::vector<const void*> m_owners;
};

class ClientSessionFactory final : public Object<IClient_session_factory>
{
public:
    explicit ClientSessionFactory(std::shared_ptr<SceneState> scene) : m_scene(std::move(scene)) {}
    IClient_session* open_session(const char* url, const char* token) override
    {
        if (!url || !*url || !token)
            return nullptr;
        return new ClientSession(m_scene, url, token);
    }

private:
    std::shared_ptr<SceneState> m_scene;
};

} // namespace

IInterface* makeBridgeClient(const std::shared_ptr<SdkState>& state)
{
    return new BridgeClient(state->scene);
}

IInterface* makeClientSessionFactory(const std::shared_ptr<SdkState>& state)
{
    return new ClientSessionFactory(state->scene);
}

} // namespace rsdk::impl
