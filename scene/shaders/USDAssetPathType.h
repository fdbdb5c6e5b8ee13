#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "module/Type.h"
#include "module/TypeMetaCustom.h"
#include "module/Value.h"
#include "platform/usd/SdfAssetPath.h"

#include <vector>

// USD asset paths travel through the module layer as opaque values of a
// custom type (kind 35 over `Type::TypeMetaCustom<SdfAssetPath>`): they are
// made, copied, compared and stored, but have no text form.
namespace Ptv::SceneGraph {

/// The custom asset-path type with its own, unnamed metadata; any two such
/// types compare equal.
Module::Type makeUSDAssetPathType(int modifier = Module::Type::ModifierNone);
/// A value of a new asset-path type (modifier 0) holding a copy of the path.
Module::Value makeUSDAssetPathValue(const SdfAssetPath& path);

} // namespace Ptv::SceneGraph
