/*
 * Holds the names the material and mesh code looks up in USD as ready-made TfToken members, so
 * callers compare interned tokens instead of building them from strings at each use. All code
 * reaches the one set through `USDMaterialTokens`, and its members are const, so it is only ever
 * read.
 */
#pragma once

#include "scene/sync/USDTokenSet.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"

#include <vector>

namespace Ptv::SceneGraph {

/// Shader identifiers, output and primvar names and schema names of the material and mesh code.
/// 25 tokens, then the list of all of them in the same order.
struct USDMaterialTokensType
{
    // This and the next token are two separate identifiers: token equality covers the whole text,
    // so a test for one does not match the other.
    const TfToken OstrelStandardMaterial{"OstrelStandardMaterial"};
    const TfToken OstrelStandardMaterial_4_0{"OstrelStandardMaterial_4_0"};
    const TfToken bgr{"bgr"};
    const TfToken bgra{"bgra"};
    const TfToken bitangentPrimvarName{"bitangentPrimvarName"};
    const TfToken bitangents{"bitangents"};
    const TfToken Camera{"Camera"};
    const TfToken fallback{"fallback"};
    const TfToken file{"file"};
    const TfToken frame_stPrimvarName{"frame_stPrimvarName"};
    const TfToken Mesh{"Mesh"};
    const TfToken PointInstancer{"PointInstancer"};
    const TfToken r{"r"};
    const TfToken result{"result"};
    const TfToken rgb{"rgb"};
    const TfToken rgba{"rgba"};
    const TfToken shader{"shader"};
    const TfToken sourceColorSpace{"sourceColorSpace"};
    const TfToken st{"st"};
    const TfToken tangentPrimvarName{"tangentPrimvarName"};
    const TfToken tangents{"tangents"};
    const TfToken uv{"uv"};
    const TfToken UVMap{"UVMap"};
    const TfToken varname{"varname"};
    const TfToken yUp{"yUp"};
    // Must stay below the tokens: members are initialised in declaration order, and this list
    // copies them. A new token has to be entered here by hand too.
    const std::vector<TfToken> allTokens{
        OstrelStandardMaterial, OstrelStandardMaterial_4_0, bgr, bgra, bitangentPrimvarName, bitangents,
        Camera, fallback, file, frame_stPrimvarName, Mesh, PointInstancer, r, result, rgb, rgba, shader,
        sourceColorSpace, st, tangentPrimvarName, tangents, uv, UVMap, varname, yUp};
};

/// The process-wide set: `USDMaterialTokens->OstrelStandardMaterial`.
inline constexpr USDTokenSetAccess<USDMaterialTokensType> USDMaterialTokens{};

} // namespace Ptv::SceneGraph
