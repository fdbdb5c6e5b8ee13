#pragma once

// The in-memory stages of the scene graph (up axis "Y", metres per unit, a
// root Xform "/root" that is the default prim), stage settings copied
// between stages, up-axis and length-unit questions, and the primary render
// settings prim with its render resolution.

#include <functional>
#include <optional>
#include <string>

#include "scene/SceneGraph/LengthUnit.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::SceneGraph {

/// "/root".
const SdfPath& getUSDStageRootPrimPath();
/// The path of the stage's default prim, where the stage's namespace
/// starts; the absolute root for a null stage or one without default prim.
SdfPath getUSDStageNamespaceRoot(const UsdStageRefPtr& stage);
/// 1.0, the metres per unit of the default stage.
double getUSDStageDefaultMetersPerUnit();
/// "/Render/PrimarySettings".
const SdfPath& getUSDRenderSettingsPrimPath();

/// A new in-memory stage, Y up, with the metres per unit; with the root
/// prim "/root" (an Xform holding one identity matrix op) as default prim
/// when asked.
UsdStageRefPtr createUSDStage(double metersPerUnit, bool defineRoot);
/// `createUSDStage(1.0, true)`.
UsdStageRefPtr createDefaultUSDStage();
/// A stage holding the mesh `meshName` under "/root", filled by `fill`;
/// with a material of that name under "/root" bound to the mesh (fallback
/// strength, all purposes) when `materialName` is not empty. An empty fill
/// function throws std::bad_function_call before any material is made.
UsdStageRefPtr createUSDMeshStage(double metersPerUnit, const std::function<void(UsdGeomMesh&)>& fill,
                                  const std::string& meshName, const std::string& meshDisplayName,
                                  const std::string& materialName, const std::string& materialDisplayName);

/// Copies metres per unit (the source's fallback, with a warning, when it
/// authors none) and the time-code range (cleared on the target when the
/// source authors none). Nothing when a stage is null.
void copyUSDStageMetadata(const UsdStageRefPtr& source, const UsdStageRefPtr& target);

bool isUSDStageYUp(const UsdStageRefPtr& stage);
bool isUSDStageZUp(const UsdStageRefPtr& stage);
/// A stage that is not null, Y up and has a default prim.
bool isUSDStageYUpWithDefaultPrim(const UsdStageRefPtr& stage);
/// The opposite for a stage that is not null; false for a null one.
bool isUSDStageNotYUpWithDefaultPrim(const UsdStageRefPtr& stage);
/// The unit of the stage's metres per unit; `Undefined` for an expired
/// pointer or an unknown value.
LengthUnit getUSDStageLengthUnit(const UsdStageWeakPtr& stage);

/// The prim named by the stage's "renderSettingsPrimPath" metadatum;
/// invalid when there is none.
UsdPrim getUSDRenderSettingsPrim(const UsdStageRefPtr& stage);
/// That prim, or a new UsdRenderSettings prim at "/Render/PrimarySettings"
/// recorded in the metadatum, with the resolution (0, 0).
UsdPrim getOrCreateUSDRenderSettingsPrim(const UsdStageRefPtr& stage);
/// The authored resolution when both sizes are positive.
std::optional<GfVec2i> getUSDRenderResolution(const UsdStageRefPtr& stage);
void setUSDRenderResolution(const UsdStageRefPtr& stage, const GfVec2i& resolution);

} // namespace Ptv::SceneGraph
