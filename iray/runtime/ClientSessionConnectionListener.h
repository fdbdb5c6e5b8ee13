#pragma once

#include "iray/runtime/SessionConnectionListener.h"

namespace Ptv::IRay {

/// The session listener of the bandwidth measurement; it behaves as the
/// session test's listener does.
class ClientSessionConnectionListener final : public SessionConnectionListener
{
};

} // namespace Ptv::IRay
