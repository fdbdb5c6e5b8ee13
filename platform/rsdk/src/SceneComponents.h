#pragma once

// Makers of the scene, rendering and remote components, one file each.

#include "platform/rsdk/Interface.h"

#include <memory>

namespace rsdk::impl {

struct SdkState;

IInterface* makeImageApi();
IInterface* makeImportApi();
IInterface* makeExportApi();
IInterface* makeBridgeClient(const std::shared_ptr<SdkState>& state);
IInterface* makeClientSessionFactory(const std::shared_ptr<SdkState>& state);
IInterface* makeClusterManager(const std::shared_ptr<SdkState>& state);
IInterface* makeProxyConfiguration(const std::shared_ptr<SdkState>& state);

} // namespace rsdk::impl
