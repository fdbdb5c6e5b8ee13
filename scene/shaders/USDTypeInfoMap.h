#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "module/Type.h"
#include "module/Value.h"
#include "platform/usd/TfType.h"
#include "platform/usd/VtValue.h"

#include <functional>
#include <optional>

namespace Ptv::SceneGraph {

/// What a USD value type is in the module layer: its module type and the
/// converter that turns a VtValue holding such a value into a module value.
struct TypeInfo
{
    Module::Type type;
    std::function<Module::Value(const VtValue&)> convert;
};

/// The entry of the process-wide USD type-info map for the type (one hash
/// probe on its type identity). A type without entry logs the warning
/// "Do Not recognize Type: <canonical name>" under "SceneGraph", every time.
std::optional<std::reference_wrapper<const TypeInfo>> findTypeInfo(const TfType& type);

} // namespace Ptv::SceneGraph
