/*
 * Keeps the names and values used with render settings as ready-made tokens, reached with the
 * arrow operator through UsdRenderTokens.
 */
#pragma once

#include "platform/usd/TfToken.h"
#include "platform/usd/TokenSetAccess.h"

namespace Ptv::Usd {

/// Names and values of the render schemas.
struct UsdRenderTokensType
{
    TfToken renderSettingsPrimPath{"renderSettingsPrimPath"};
    // The text of a property token must equal the name in SchemaRegistry, or the schema lookup
    // finds nothing.
    TfToken resolution{"resolution"};
    TfToken pixelAspectRatio{"pixelAspectRatio"};
    TfToken aspectRatioConformPolicy{"aspectRatioConformPolicy"};
    TfToken dataWindowNDC{"dataWindowNDC"};
    TfToken instantaneousShutter{"instantaneousShutter"};
    TfToken camera{"camera"};
    TfToken products{"products"};
    TfToken includedPurposes{"includedPurposes"};
    TfToken materialBindingPurposes{"materialBindingPurposes"};
    // This is a value of aspectRatioConformPolicy, and the registry's fallback for it.
    TfToken expandAperture{"expandAperture"};
};

inline constexpr TokenSetAccess<UsdRenderTokensType> UsdRenderTokens{};

} // namespace Ptv::Usd
