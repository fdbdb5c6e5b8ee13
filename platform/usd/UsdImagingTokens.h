#pragma once

#include "platform/usd/TfToken.h"
#include "platform/usd/TokenSetAccess.h"

namespace Ptv::Usd {

/// Identifiers of the shaders that viewers draw.
struct UsdImagingTokensType
{
    TfToken UsdPreviewSurface{"UsdPreviewSurface"};
    TfToken UsdUVTexture{"UsdUVTexture"};
    TfToken UsdPrimvarReader_float2{"UsdPrimvarReader_float2"};
    TfToken UsdTransform2d{"UsdTransform2d"};
};

inline constexpr TokenSetAccess<UsdImagingTokensType> UsdImagingTokens{};

} // namespace Ptv::Usd
