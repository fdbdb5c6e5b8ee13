#pragma once

#include "scene/entities/MeshSubdivision.h"
#include "scene/entities/ValueSpaceListDesc.h"
#include "scene/sync/TextureEncoding.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Texts of normal-map formats, the colour-space tokens of a UV texture's
// "sourceColorSpace" input and the normal-map format value space.
namespace Ptv::SceneGraph {

/// "zero_to_one_ypos", "zero_to_one_yneg", "minus_one_to_one_ypos" or
/// "minus_one_to_one_yneg"; any non-zero orientation counts as y negative;
/// a range other than 0 and 1 gives "undefined".
const std::string& toString(const NormalMapFormat& format);

/// The four format texts (compared exactly); anything else gives nothing.
template <>
std::optional<NormalMapFormat> fromString<NormalMapFormat>(const std::string& text);

/// Range 0: 0 for y positive, 1 for y negative; nothing for range 1 or others.
std::optional<std::int32_t> toYNegativeFlag(const NormalMapFormat& format);
/// Range 0 with orientation 1 for the flag 1, orientation 0 otherwise.
NormalMapFormat fromYNegativeFlag(std::int32_t flag);
bool isYNegativeFlag(std::int32_t flag);

/// "raw" gives 1, "sRGB" 2, anything else nothing.
std::optional<std::int32_t> fromUSDColorSpaceToken(const TfToken& token);
/// 1 gives "raw", 2 "sRGB", anything else "auto".
const TfToken& toUSDColorSpaceToken(std::int32_t colorSpace);
/// The other numbering (0 raw, 1 sRGB, 2 auto) to its token.
const TfToken& alternateColorSpaceToUSDToken(std::int32_t alternate);
/// Colour-space code to the other numbering: 1 gives 0, 2 gives 1, else 2.
std::int32_t toAlternateColorSpace(std::int32_t colorSpace);

/// The process-wide value space "normal_map_format" ("Normal map format"):
/// "zero_to_one_yneg" (0, "DirectX") then "zero_to_one_ypos" (1, "OpenGL").
const std::shared_ptr<ValueSpaceListDesc>& getNormalMapFormatValueSpace();

} // namespace Ptv::SceneGraph
