#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "module/Matrix4d.h"
#include "module/Type.h"
#include "module/Value.h"
#include "platform/usd/GfMatrix.h"
#include "platform/usd/GfVec.h"
#include "platform/usd/NdrProperty.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfType.h"
#include "platform/usd/VtValue.h"

#include <array>
#include <cstddef>

// Element converters handed to the USD type-info map, and the two lookups
// that turn USD value types and values into module types and values.
namespace Ptv::SceneGraph {

/// A Gf vector as a std::array of the same component type and count.
template <typename T, int N>
std::array<T, std::size_t(N)> toModuleArray(const GfVec<T, N>& vector)
{
    std::array<T, std::size_t(N)> result{};
    for (int i = 0; i < N; ++i)
        result[std::size_t(i)] = vector[i];
    return result;
}

/// The 16 elements in the same row-major order.
Module::Matrix4d toModuleMatrix4d(const GfMatrix4d& matrix);

/// The empty module value, whatever the value holds.
Module::Value toEmptyModuleValue(const VtValue& value);

/// The module type of the type-info map's entry for the USD value type; the
/// empty type (kind 0) when there is none (the lookup warns).
Module::Type getModuleType(const TfType& type);
/// The form above on the type named by the token.
Module::Type getModuleType(const TfToken& typeName);
/// The empty type for an empty name, without lookup or warning; otherwise
/// the form above on the name's type.
Module::Type getModuleType(const SdfValueTypeName& typeName);
/// The module type of a registry property's value type: looked up by the
/// registry's type name when the Sdf type is empty or a token, otherwise by
/// the Sdf type.
Module::Type getModuleType(const NdrSdfTypeIndicator& indicator);

/// The module value of a USD value through the type-info map; empty for an
/// empty value or a type the map does not know (the lookup warns). Asset
/// paths become values of the custom asset-path type, not strings.
Module::Value toModuleValue(const VtValue& value);

} // namespace Ptv::SceneGraph
