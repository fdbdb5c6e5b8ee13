/*
 * Holds the tokens by which the light schemas look up and author their properties, so that each
 * spelling is written once.
 */
#pragma once

#include "platform/usd/TfToken.h"
#include "platform/usd/TokenSetAccess.h"

namespace Ptv::Usd {

/// Names and values of the light schemas.
struct UsdLuxTokensType
{
    TfToken inputsIntensity{"inputs:intensity"};
    TfToken inputsExposure{"inputs:exposure"};
    TfToken inputsDiffuse{"inputs:diffuse"};
    TfToken inputsSpecular{"inputs:specular"};
    TfToken inputsNormalize{"inputs:normalize"};
    TfToken inputsColor{"inputs:color"};
    TfToken inputsEnableColorTemperature{"inputs:enableColorTemperature"};
    TfToken inputsColorTemperature{"inputs:colorTemperature"};
    TfToken inputsRadius{"inputs:radius"};
    // The string is the property's full name, so the prefix must be present or absent exactly as
    // here.
    TfToken treatAsPoint{"treatAsPoint"};
    TfToken inputsTextureFile{"inputs:texture:file"};
    TfToken inputsTextureFormat{"inputs:texture:format"};
    TfToken guideRadius{"guideRadius"};
    TfToken portals{"portals"};
    // From here on the tokens are values of the texture format, not property names.
    TfToken automatic{"automatic"};
    TfToken latlong{"latlong"};
    TfToken mirroredBall{"mirroredBall"};
    TfToken angular{"angular"};
    TfToken cubeMapVerticalCross{"cubeMapVerticalCross"};
};

// Used with an arrow, as in UsdLuxTokens->inputsRadius; inline makes it one object across all
// including files.
inline constexpr TokenSetAccess<UsdLuxTokensType> UsdLuxTokens{};

} // namespace Ptv::Usd
