#pragma once

#include "platform/usd/TfToken.h"

namespace Ptv::Usd {

/// Names and values of the render schemas.
struct UsdRenderTokensType
{
    TfToken renderSettingsPrimPath{"renderSettingsPrimPath"};
    TfToken resolution{"resolution"};
    TfToken pixelAspectRatio{"pixelAspectRatio"};
    TfToken aspectRatioConformPolicy{"aspectRatioConformPolicy"};
    TfToken dataWindowNDC{"dataWindowNDC"};
    TfToken instantaneousShutter{"instantaneousShutter"};
    TfToken camera{"camera"};
    TfToken products{"products"};
    TfToken includedPurposes{"includedPurposes"};
    TfToken materialBindingPurposes{"materialBindingPurposes"};
    TfToken expandAperture{"expandAperture"};
};

struct UsdRenderTokensAccess
{
    const UsdRenderTokensType* operator->() const
    {
        static const UsdRenderTokensType tokens;
        return &tokens;
    }
};

inline constexpr UsdRenderTokensAccess UsdRenderTokens{};

} // namespace Ptv::Usd
