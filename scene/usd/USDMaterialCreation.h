#pragma once

#include "scene/sync/USDMaterialInstance.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdStage.h"

#include <optional>
#include <string>

namespace Ptv::SceneGraph {

/// Defines a material named after `name` ("default" when empty) under the
/// parent, replacing any prim at its path, with the record's surface shader
/// connected to its "surface" output and the record's input values. With
/// `uniquePath` the path is name_0, name_1, ... (the first free or
/// predefined one) and the material is marked predefined.
UsdShadeMaterial createUSDShadeMaterial(const TfRefPtr<UsdStage>& stage, const std::string& name,
                                        const SdfPath& parentPath, const std::optional<USDMaterialInstance>& instance,
                                        bool uniquePath);
/// The same at a path chosen by the caller.
UsdShadeMaterial createUSDShadeMaterialAt(const TfRefPtr<UsdStage>& stage, const SdfPath& materialPath,
                                          const std::optional<USDMaterialInstance>& instance, bool markPredefined);
/// The record's shader identifier, or the standard material's.
TfToken getUSDMaterialShaderId(const std::optional<USDMaterialInstance>& instance);

} // namespace Ptv::SceneGraph
