#pragma once

#include "iray/runtime/LogMgr.h"

namespace Ptv::IRay {

/// The log manager the renderer manager and the context create.
class LoggerPrivate final : public LogMgr
{
};

} // namespace Ptv::IRay
