#pragma once

// The SDK instance of the stand-in.

#include "platform/rsdk/Neuray.h"
#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/SdkState.h"

#include <memory>

namespace rsdk::impl {

class Instance final : public Object<INeuray>
{
public:
    Instance();
    ~Instance() override;

    std::uint32_t get_interface_version() const override;
    const char* get_version() const override;
    std::int32_t start(bool blocking) override;
    std::int32_t shutdown(bool blocking) override;
    Status get_status() const override;
    IInterface* get_api_component(Iid id) const override;

    const std::shared_ptr<SdkState>& state() const { return m_state; }

private:
    std::shared_ptr<SdkState> m_state;
};

/// Makers of the components (Components.cpp).
IInterface* makeLoggingConfiguration(std::shared_ptr<SdkState> state);
IInterface* makePluginConfiguration(std::shared_ptr<SdkState> state);
IInterface* makeMdlConfiguration(std::shared_ptr<SdkState> state);
IInterface* makeRenderingConfiguration(std::shared_ptr<SdkState> state);
IInterface* makeGeneralFactory();
IInterface* makeEvaluator();
IInterface* makeMdleApi();
IInterface* makeImpexpApi();
/// The scene, rendering and remote components (SceneComponents.cpp): the
/// image, import and export APIs, the bridge client and sessions, the
/// cluster manager and the proxy; null for another id.
IInterface* makeSceneComponent(const std::shared_ptr<SdkState>& state, Iid id);

} // namespace rsdk::impl
