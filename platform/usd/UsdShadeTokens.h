/*
 * Holds the shared names and values of the shading schemas in one token set, reached through an
 * accessor with arrow syntax, as in UsdShadeTokens->infoId.
 */
#pragma once

#include "platform/usd/TfToken.h"
#include "platform/usd/TokenSetAccess.h"

namespace Ptv::Usd {

/// Names and values of the shading schemas.
struct UsdShadeTokensType
{
    TfToken surface{"surface"};
    TfToken displacement{"displacement"};
    TfToken volume{"volume"};
    TfToken infoId{"info:id"};
    TfToken infoImplementationSource{"info:implementationSource"};
    TfToken id{"id"};
    // The colon belongs to the prefix. UsdShadeUtils spells both prefixes out itself, so a change
    // here must be made there too.
    TfToken inputs{"inputs:"};
    TfToken outputs{"outputs:"};
    TfToken outputsSurface{"outputs:surface"};
    TfToken outputsDisplacement{"outputs:displacement"};
    TfToken outputsVolume{"outputs:volume"};
    TfToken universalRenderContext{""};
    TfToken materialBinding{"material:binding"};
    TfToken bindMaterialAs{"bindMaterialAs"};
    TfToken weakerThanDescendants{"weakerThanDescendants"};
    TfToken strongerThanDescendants{"strongerThanDescendants"};
    // A request, not a stored value: SetMaterialBindingStrength handles it without writing this
    // word.
    TfToken fallbackStrength{"fallbackStrength"};
    TfToken allPurpose{""};
    TfToken full{"full"};
    TfToken preview{"preview"};
    TfToken materialBind{"materialBind"};
    TfToken sdrMetadata{"sdrMetadata"};
};

inline constexpr TokenSetAccess<UsdShadeTokensType> UsdShadeTokens{};

} // namespace Ptv::Usd
