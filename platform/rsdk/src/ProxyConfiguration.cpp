// The network proxy component: its settings, kept in the instance's scene
// state.

#include "platform/rsdk/Remote.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/SceneComponents.h"
#include "platform/rsdk/src/SceneState.h"
#include "platform/rsdk/src/SdkState.h"

namespace rsdk::impl {

namespace {

// Holds no settings itself: they live in the shared scene state, so objects made for the same
// instance see the same values. Each access takes the scene's mutex.
class ProxyConfiguration final : public Object<IProxy_configuration>
{
public:
    explicit ProxyConfiguration(std::shared_ptr<SceneState> scene) : m_scene(std::move(scene)) {}

    std::int32_t set_proxy_address(const char* address) override
    {
        int scripted = 0;
        // A scripted code other than 0 ends the call before anything is stored; a scripted 0 lets
        // it go on.
        if (Library::get().takeScript("IProxy_configuration::set_proxy_address", scripted) && scripted != 0)
            return scripted;
        std::lock_guard lock(m_scene->mutex);
        // Null clears the address, which the getter then reports as null.
        m_scene->proxyAddress = address ? std::optional<std::string>(address) : std::nullopt;
        return 0;
    }
    const char* get_proxy_address() const override
    {
        std::lock_guard lock(m_scene->mutex);
        // Points into the stored string, so it is valid only until the address is set again.
        return m_scene->proxyAddress ? m_scene->proxyAddress->c_str() : nullptr;
    }
    std::int32_t set_proxy_authentication(const char* user, const char* password) override
    {
        // True when exactly one of the two is null. Both null is allowed and clears the
        // authentication. Tested before the script, so a refused call uses up no scripted result.
        if (!user != !password)
            return -1;
        int scripted = 0;
        if (Library::get().takeScript("IProxy_configuration::set_proxy_authentication", scripted) && scripted != 0)
            return scripted;
        std::lock_guard lock(m_scene->mutex);
        m_scene->proxyUser = user ? std::optional<std::string>(user) : std::nullopt;
        m_scene->proxyAuthentication = user != nullptr; // the password is not kept
        return 0;
    }
    const char* get_proxy_user() const override
    {
        std::lock_guard lock(m_scene->mutex);
        return m_scene->proxyUser ? m_scene->proxyUser->c_str() : nullptr;
    }
    bool has_proxy_authentication() const override
    {
        std::lock_guard lock(m_scene->mutex);
        return m_scene->proxyAuthentication;
    }

private:
    std::shared_ptr<SceneState> m_scene;
};

} // namespace

IInterface* makeProxyConfiguration(const std::shared_ptr<SdkState>& state)
{
    return new ProxyConfiguration(state->scene);
}

} // namespace rsdk::impl
