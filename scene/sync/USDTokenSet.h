#pragma once

#include "platform/usd/TokenSetAccess.h"

namespace Ptv::SceneGraph {

/// Access to a process-wide token set, built once on first use from any
/// thread and never destroyed.
template <class TokenSet>
using USDTokenSetAccess = Usd::TokenSetAccess<TokenSet>;

} // namespace Ptv::SceneGraph
