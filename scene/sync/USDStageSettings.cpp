/*
 * Creates in-memory stages and reads or writes settings that belong to a stage as a whole. The
 * default stage and the mesh stage both start from createUSDStage, so axis, units and root prim
 * are set up in one place. The render resolution is reached through a prim path stored in stage
 * metadata, so an existing stage may keep its settings prim at any path, and the fixed path serves
 * only when a new prim has to be made. The render settings functions dereference the stage without
 * a test and need a valid one.
 */
#include "scene/sync/USDStageSettings.h"

#include "core/Log.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/TimeInfo.h"
#include "scene/usd/USDMaterialCreation.h"
#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/GfMatrix.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdRenderSettings.h"
#include "platform/usd/UsdRenderTokens.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdShadeTokens.h"

namespace Ptv::SceneGraph {

const SdfPath& getUSDStageRootPrimPath()
{
    return getSceneRootPrimPath();
}

SdfPath getUSDStageNamespaceRoot(const UsdStageRefPtr& stage)
{
    // A null stage becomes an invalid prim here, so the one test below covers both a missing stage
    // and a missing default prim.
    const UsdPrim prim = stage ? stage->GetDefaultPrim() : UsdPrim();
    return prim ? prim.GetPath() : SdfPath::AbsoluteRootPath();
}

double getUSDStageDefaultMetersPerUnit()
{
    return 1.0;
}

const SdfPath& getUSDRenderSettingsPrimPath()
{
    // Built once on first use; the returned reference stays valid for later callers.
    static const SdfPath path("/Render/PrimarySettings");
    return path;
}

UsdStageRefPtr createUSDStage(double metersPerUnit, bool defineRoot)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory(UsdStage::LoadAll);
    // The axis is authored explicitly because the fallback axis of USD can be configured per site.
    UsdGeomSetStageUpAxis(stage, UsdGeomTokens->y);
    UsdGeomSetStageMetersPerUnit(stage, metersPerUnit);
    // Without the root the stage has no default prim, so getUSDStageNamespaceRoot gives the
    // absolute root and isUSDStageYUpWithDefaultPrim gives false for it.
    if (defineRoot) {
        const UsdGeomXform root = UsdGeomXform::Define(stage, getUSDStageRootPrimPath());
        stage->SetDefaultPrim(root.GetPrim());
        Ptv::USDTools::setLocalTransform(root, GfMatrix4d(1.0), UsdTimeCode::Default());
    }
    return stage;
}

UsdStageRefPtr createDefaultUSDStage()
{
    return createUSDStage(getUSDStageDefaultMetersPerUnit(), true);
}

UsdStageRefPtr createUSDMeshStage(double metersPerUnit, const std::function<void(UsdGeomMesh&)>& fill,
                                  const std::string& meshName, const std::string& meshDisplayName,
                                  const std::string& materialName, const std::string& materialDisplayName)
{
    UsdStageRefPtr stage = createUSDStage(metersPerUnit, true);
    // The name becomes a single path element and must be a valid prim identifier: "Box" gives
    // "/root/Box".
    UsdGeomMesh mesh = UsdGeomMesh::Define(stage, getUSDStageRootPrimPath().AppendElementString(meshName));
    if (!meshDisplayName.empty())
        mesh.GetPrim().SetDisplayName(meshDisplayName);
    // The callback gets the handle by non-const reference, so the steps below work on whatever
    // mesh it leaves there.
    fill(mesh);
    stage->SetDefaultPrim(mesh.GetPrim().GetParent());
    // An empty material name skips the whole block, and the material's display name is then
    // ignored.
    if (!materialName.empty()) {
        // The material replaces any prim of its name under the root.
        const UsdShadeMaterial material =
            createUSDShadeMaterial(stage, materialName, getUSDStageRootPrimPath(), std::nullopt, false);
        if (!materialDisplayName.empty())
            material.GetPrim().SetDisplayName(materialDisplayName);
        // The binding schema is applied to the mesh before the relationship is authored. Fallback
        // strength lets a binding on a descendant, such as a face subset, win over this one.
        UsdShadeMaterialBindingAPI::Apply(mesh.GetPrim())
            .Bind(material, UsdShadeTokens->fallbackStrength, UsdShadeTokens->allPurpose);
    }
    return stage;
}

void copyUSDStageMetadata(const UsdStageRefPtr& source, const UsdStageRefPtr& target)
{
    if (!source || !target)
        return;
    // When nothing is authored this is USD's fallback of 0.01 (centimetres), not the 1.0 of
    // getUSDStageDefaultMetersPerUnit. The target then gets 0.01 as an authored value.
    const double unit = UsdGeomGetStageMetersPerUnit(source);
    if (!UsdGeomStageHasAuthoredMetersPerUnit(source))
        Ptv::Core::Log::warning(getSceneGraphLogCategory(),
                                QStringLiteral("The 'metersPerUnit' metadata is not defined on the UsdStage which can "
                                               "result in an invalid rendering. Using %1 by default.")
                                    .arg(unit));
    UsdGeomSetStageMetersPerUnit(target, unit);
    const SdfLayerHandle layer = target->GetRootLayer();
    if (!layer)
        return;
    if (const std::optional<TimeInfo> time = getUSDStageTimeInfo(source)) {
        layer->SetStartTimeCode(time->startTimeCode);
        layer->SetEndTimeCode(time->endTimeCode);
        layer->SetFramesPerSecond(time->framesPerSecond);
        layer->SetTimeCodesPerSecond(time->timeCodesPerSecond);
    } else {
        // Clearing keeps the target from holding on to a time range from an earlier copy.
        layer->ClearStartTimeCode();
        layer->ClearEndTimeCode();
        layer->ClearFramesPerSecond();
        layer->ClearTimeCodesPerSecond();
    }
}

bool isUSDStageYUp(const UsdStageRefPtr& stage)
{
    return UsdGeomGetStageUpAxis(stage) == UsdGeomTokens->y;
}

bool isUSDStageZUp(const UsdStageRefPtr& stage)
{
    return UsdGeomGetStageUpAxis(stage) == UsdGeomTokens->z;
}

bool isUSDStageYUpWithDefaultPrim(const UsdStageRefPtr& stage)
{
    // The null test comes first so that the axis query only receives a valid stage.
    return stage && isUSDStageYUp(stage) && stage->HasDefaultPrim();
}

bool isUSDStageNotYUpWithDefaultPrim(const UsdStageRefPtr& stage)
{
    // Not a plain negation: a Z-up stage and a Y-up stage without default prim both give true,
    // while a null stage gives false here and in isUSDStageYUpWithDefaultPrim.
    return stage && !isUSDStageYUpWithDefaultPrim(stage);
}

LengthUnit getUSDStageLengthUnit(const UsdStageWeakPtr& stage)
{
    if (!stage)
        return LengthUnit::Undefined;
    return getLengthUnitFromMetersPerUnit(UsdGeomGetStageMetersPerUnit(stage));
}

UsdPrim getUSDRenderSettingsPrim(const UsdStageRefPtr& stage)
{
    const TfToken& key = UsdRenderTokens->renderSettingsPrimPath;
    if (!stage->HasMetadata(key))
        return UsdPrim();
    std::string path;
    if (!stage->GetMetadata(key, &path) || path.empty())
        return UsdPrim();
    // A recorded path that names no prim gives an invalid prim, which
    // getOrCreateUSDRenderSettingsPrim treats like a missing metadatum: it defines the prim at the
    // fixed path and overwrites the entry.
    return stage->GetPrimAtPath(SdfPath(path));
}

UsdPrim getOrCreateUSDRenderSettingsPrim(const UsdStageRefPtr& stage)
{
    if (UsdPrim prim = getUSDRenderSettingsPrim(stage))
        return prim;
    const UsdRenderSettings settings = UsdRenderSettings::Define(stage, getUSDRenderSettingsPrimPath());
    const SdfPath path = settings.GetPrim().GetPath();
    // Stored as a string, the type getUSDRenderSettingsPrim reads back.
    stage->SetMetadata(UsdRenderTokens->renderSettingsPrimPath, VtValue(path.GetAsString()));
    // (0, 0) stands for "not chosen yet": getUSDRenderResolution rejects it, so a newly made prim
    // reports no resolution until setUSDRenderResolution is called.
    settings.CreateResolutionAttr().Set(GfVec2i(0, 0), UsdTimeCode::Default());
    return stage->GetPrimAtPath(path);
}

std::optional<GfVec2i> getUSDRenderResolution(const UsdStageRefPtr& stage)
{
    const UsdPrim prim = getUSDRenderSettingsPrim(stage);
    if (!prim)
        return std::nullopt;
    const UsdAttribute attribute = prim.GetAttribute(UsdRenderTokens->resolution);
    GfVec2i resolution;
    // The IsAuthored test keeps the fallback value of the schema from passing as a chosen
    // resolution.
    if (!attribute || !attribute.IsAuthored() || !attribute.Get(&resolution, UsdTimeCode::Default()))
        return std::nullopt;
    // One bad side is enough to reject the pair: (1920, 0) gives nothing.
    if (resolution[0] <= 0 || resolution[1] <= 0)
        return std::nullopt;
    return resolution;
}

void setUSDRenderResolution(const UsdStageRefPtr& stage, const GfVec2i& resolution)
{
    const UsdPrim prim = getOrCreateUSDRenderSettingsPrim(stage);
    UsdAttribute attribute = prim.GetAttribute(UsdRenderTokens->resolution);
    // The metadatum may name a prim whose type does not define the attribute, so it is created on
    // demand. The value is stored unchecked; a pair with a zero or negative side makes the getter
    // report nothing.
    if (!attribute)
        attribute = UsdRenderSettings(prim).CreateResolutionAttr();
    attribute.Set(resolution, UsdTimeCode::Default());
}

} // namespace Ptv::SceneGraph
