#pragma once

#include "scene/sync/USDTokenSet.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"

#include <vector>

namespace Ptv::SceneGraph {

/// Attribute values and input names of texture and camera handling.
/// 10 tokens, then the list of all of them in the same order.
struct USDPrivateTokensType
{
    const TfToken bias{"bias"};
    const TfToken orthographic{"orthographic"};
    const TfToken perspective{"perspective"};
    const TfToken raw{"raw"};
    const TfToken repeat{"repeat"};
    const TfToken scale{"scale"};
    const TfToken sRGB{"sRGB"};
    const TfToken surface{"surface"};
    const TfToken wrapS{"wrapS"};
    const TfToken wrapT{"wrapT"};
    const std::vector<TfToken> allTokens{
        bias, orthographic, perspective, raw, repeat, scale, sRGB, surface, wrapS, wrapT};
};

/// The process-wide set: `USDPrivateTokens->bias`.
inline constexpr USDTokenSetAccess<USDPrivateTokensType> USDPrivateTokens{};

} // namespace Ptv::SceneGraph
