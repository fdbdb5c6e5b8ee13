#pragma once

#include "scene/sync/USDTokenSet.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"

#include <vector>

namespace Ptv::SceneGraph {

/// The input names of the UsdPreviewSurface shader.
/// 14 tokens, then the list of all of them in the same order.
struct USDPreviewSurfaceTokensType
{
    const TfToken clearcoat{"clearcoat"};
    const TfToken clearcoatRoughness{"clearcoatRoughness"};
    const TfToken diffuseColor{"diffuseColor"};
    const TfToken displacement{"displacement"};
    const TfToken emissiveColor{"emissiveColor"};
    const TfToken ior{"ior"};
    const TfToken metallic{"metallic"};
    const TfToken normal{"normal"};
    const TfToken occlusion{"occlusion"};
    const TfToken opacity{"opacity"};
    const TfToken opacityThreshold{"opacityThreshold"};
    const TfToken roughness{"roughness"};
    const TfToken specularColor{"specularColor"};
    const TfToken useSpecularWorkflow{"useSpecularWorkflow"};
    const std::vector<TfToken> allTokens{
        clearcoat, clearcoatRoughness, diffuseColor, displacement, emissiveColor, ior, metallic, normal,
        occlusion, opacity, opacityThreshold, roughness, specularColor, useSpecularWorkflow};
};

/// The process-wide set: `USDPreviewSurfaceTokens->clearcoat`.
inline constexpr USDTokenSetAccess<USDPreviewSurfaceTokensType> USDPreviewSurfaceTokens{};

} // namespace Ptv::SceneGraph
