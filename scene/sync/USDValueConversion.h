#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "module/Value.h"
#include "platform/usd/GfVec.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/VtArray.h"
#include "platform/usd/VtValue.h"

#include <QString>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Conversions between the program's own values and USD values, and a few
// USD conveniences for names, float arrays and variant sets.
namespace Ptv::SceneGraph {

/// The USD value of a module value, for authoring on a shader input: bool,
/// int and int2-4, uint, float and float2-4, double and double2-4, the two
/// colours (as float3 and float4), Matrix4d, string, enum (the token of the
/// selected item's name) and the custom asset-path kind. Every other kind,
/// an enum without selected item and the empty value give the empty
/// VtValue, which means nothing to author.
VtValue toUSDValue(const Module::Value& value);

/// The last element of the path as an entity name.
QString getUSDPathName(const SdfPath& path);

using Vec2f = std::array<float, 2>;
using Vec3f = std::array<float, 3>;

/// The `count` pairs at `values` as a USD array, in order.
VtArray<GfVec2f> toVtVec2fArray(const Vec2f* values, std::size_t count);
std::vector<Vec2f> toVec2fVector(const VtArray<GfVec2f>& values);
/// The `count` triples at `values` as a USD array, in order.
VtArray<GfVec3f> toVtVec3fArray(const Vec3f* values, std::size_t count);
std::vector<Vec3f> toVec3fVector(const VtArray<GfVec3f>& values);

/// False for an invalid prim.
bool hasUSDVariantSets(const UsdPrim& prim);
/// Selects the variant of the prim's variant set; false for an invalid prim
/// or a set the prim does not have.
bool setUSDVariantSelection(const UsdPrim& prim, const std::string& variantSetName, const std::string& variantName);

/// A name cut before its trailing decimal digits.
struct TrailingNumberSplit
{
    std::string stem;
    /// -1 when the name does not end in a digit.
    int number = -1;

    friend bool operator==(const TrailingNumberSplit&, const TrailingNumberSplit&) = default;
};

/// "Material12" gives ("Material", 12), "a007" ("a", 7), "123" ("", 123),
/// "Mat" ("Mat", -1). Digits beyond the range of int throw
/// std::out_of_range.
TrailingNumberSplit splitTrailingNumber(std::string_view name);

} // namespace Ptv::SceneGraph
