#pragma once

// The MDL factory component and the factories it binds to transactions.

#include "platform/rsdk/Mdl.h"

#include <memory>

namespace rsdk::impl {

struct SdkState;

IMdl_factory* makeMdlFactory(std::shared_ptr<SdkState> state);
IMdl_execution_context* makeExecutionContext();
/// Adds a message to an execution context of the library; false for
/// anything else.
bool addContextMessage(IMdl_execution_context* context, std::int32_t kind, Message_severity severity,
                       const char* text);

} // namespace rsdk::impl
