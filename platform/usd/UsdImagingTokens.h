#pragma once

#include "platform/usd/TfToken.h"

namespace Ptv::Usd {

/// Identifiers of the shaders that viewers draw.
struct UsdImagingTokensType
{
    TfToken UsdPreviewSurface{"UsdPreviewSurface"};
    TfToken UsdUVTexture{"UsdUVTexture"};
    TfToken UsdPrimvarReader_float2{"UsdPrimvarReader_float2"};
    TfToken UsdTransform2d{"UsdTransform2d"};
};

struct UsdImagingTokensAccess
{
    const UsdImagingTokensType* operator->() const
    {
        static const UsdImagingTokensType tokens;
        return &tokens;
    }
};

inline constexpr UsdImagingTokensAccess UsdImagingTokens{};

} // namespace Ptv::Usd
