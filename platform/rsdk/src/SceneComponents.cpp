/*
 * Maps an interface id to a newly made component, passing the shared state to the makers that take
 * it and giving null for other ids, and reaches the scene state of the library's current instance.
 */
#include "platform/rsdk/src/SceneComponents.h"

#include "platform/rsdk/src/Instance.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/SceneState.h"

namespace rsdk::impl {

IInterface* makeSceneComponent(const std::shared_ptr<SdkState>& state, Iid id)
{
    switch (id) {
    case Iid::ImageApi:
        return makeImageApi();
    case Iid::ImportApi:
        return makeImportApi();
    case Iid::ExportApi:
        return makeExportApi();
    case Iid::BridgeClient:
        return makeBridgeClient(state);
    case Iid::ClientSessionFactory:
        return makeClientSessionFactory(state);
    case Iid::ClusterManager:
        return makeClusterManager(state);
    case Iid::ProxyConfiguration:
        return makeProxyConfiguration(state);
    default:
        return nullptr;
    }
}

std::shared_ptr<SceneState> liveSceneState()
{
    // Without a current instance the result is null, so callers have to test it.
    Instance* instance = Library::get().currentInstance();
    return instance ? instance->state()->scene : nullptr;
}

} // namespace rsdk::impl
