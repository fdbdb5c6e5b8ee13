/*
 * Gathers the input names of the material model as constant tokens, so that code can compare
 * tokens instead of spelling out strings. Callers reach the set through the accessor at the end,
 * which is used like a pointer. Being inline and constexpr, the accessor is one object for all
 * including sources and needs no dynamic initialisation of its own. The members also feed a list
 * for code that has to loop over all the names.
 */
#pragma once

#include "scene/sync/USDTokenSet.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"

#include <vector>

namespace Ptv::SceneGraph {

/// The input names of the standard material model (shader family "OstrelStandardMaterial").
/// 40 tokens, then the list of all of them in the same order.
struct OSMInputTokensType
{
    // Each member's text repeats the member's name exactly, so a rename has to change both. Tokens
    // compare by their full text including case, and a misspelt one simply matches nothing.
    const TfToken absorptionColor{"absorptionColor"};
    const TfToken absorptionDistance{"absorptionDistance"};
    const TfToken ambientOcclusion{"ambientOcclusion"};
    const TfToken anisotropyAngle{"anisotropyAngle"};
    const TfToken anisotropyLevel{"anisotropyLevel"};
    const TfToken baseColor{"baseColor"};
    const TfToken coatColor{"coatColor"};
    const TfToken coatIOR{"coatIOR"};
    const TfToken coatNormal{"coatNormal"};
    const TfToken coatNormalScale{"coatNormalScale"};
    const TfToken coatOpacity{"coatOpacity"};
    const TfToken coatRoughness{"coatRoughness"};
    const TfToken coatSpecularLevel{"coatSpecularLevel"};
    const TfToken combineNormalAndHeight{"combineNormalAndHeight"};
    const TfToken dispersion{"dispersion"};
    const TfToken emissive{"emissive"};
    const TfToken emissiveIntensity{"emissiveIntensity"};
    const TfToken height{"height"};
    const TfToken heightLevel{"heightLevel"};
    const TfToken heightScale{"heightScale"};
    // The only name here that starts with a capital letter. The preview surface's "ior" is a
    // different token and does not compare equal to it.
    const TfToken IOR{"IOR"};
    const TfToken metallic{"metallic"};
    const TfToken normal{"normal"};
    const TfToken normalScale{"normalScale"};
    const TfToken opacity{"opacity"};
    const TfToken roughness{"roughness"};
    const TfToken scatter{"scatter"};
    const TfToken scatteringColor{"scatteringColor"};
    const TfToken scatteringDistance{"scatteringDistance"};
    const TfToken scatteringDistanceScale{"scatteringDistanceScale"};
    const TfToken scatteringRayleigh{"scatteringRayleigh"};
    const TfToken scatteringRedShift{"scatteringRedShift"};
    const TfToken sheenColor{"sheenColor"};
    const TfToken sheenOpacity{"sheenOpacity"};
    const TfToken sheenRoughness{"sheenRoughness"};
    const TfToken specularEdgeColor{"specularEdgeColor"};
    const TfToken specularLevel{"specularLevel"};
    const TfToken translucency{"translucency"};
    const TfToken volumeThickness{"volumeThickness"};
    const TfToken volumeThicknessScale{"volumeThicknessScale"};
    // Has to stay the last member: members are initialised in declaration order, and this list
    // copies the tokens above. A new token must be added both as a member and here, at the same
    // place in the order. Positions count from 0, so absorptionColor is at 0, IOR at 20 and
    // volumeThicknessScale at 39.
    const std::vector<TfToken> allTokens{
        absorptionColor, absorptionDistance, ambientOcclusion, anisotropyAngle, anisotropyLevel, baseColor,
        coatColor, coatIOR, coatNormal, coatNormalScale, coatOpacity, coatRoughness, coatSpecularLevel,
        combineNormalAndHeight, dispersion, emissive, emissiveIntensity, height, heightLevel, heightScale,
        IOR, metallic, normal, normalScale, opacity, roughness, scatter, scatteringColor, scatteringDistance,
        scatteringDistanceScale, scatteringRayleigh, scatteringRedShift, sheenColor, sheenOpacity,
        sheenRoughness, specularEdgeColor, specularLevel, translucency, volumeThickness, volumeThicknessScale};
};

/// The process-wide set: `OSMInputTokens->absorptionColor`.
inline constexpr USDTokenSetAccess<OSMInputTokensType> OSMInputTokens{};

} // namespace Ptv::SceneGraph
