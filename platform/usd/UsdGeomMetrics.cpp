/*
 * Reads and writes the stage's linear unit and up axis as stage metadata; with a null stage the
 * getters return their fallbacks and the other calls that take a stage return false.
 */
#include "platform/usd/UsdGeomMetrics.h"

#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::Usd {

double UsdGeomGetStageMetersPerUnit(const TfWeakPtr<UsdStage>& stage)
{
    // Stays in place unless GetMetadata overwrites it; 0.01 makes 100 units one metre.
    double metersPerUnit = 0.01;
    if (stage)
        stage->GetMetadata(UsdGeomTokens->metersPerUnit, &metersPerUnit);
    return metersPerUnit;
}

bool UsdGeomStageHasAuthoredMetersPerUnit(const TfWeakPtr<UsdStage>& stage)
{
    return stage && stage->HasAuthoredMetadata(UsdGeomTokens->metersPerUnit);
}

bool UsdGeomSetStageMetersPerUnit(const TfWeakPtr<UsdStage>& stage, double metersPerUnit)
{
    return stage && stage->SetMetadata(UsdGeomTokens->metersPerUnit, metersPerUnit);
}

TfToken UsdGeomGetStageUpAxis(const TfWeakPtr<UsdStage>& stage)
{
    TfToken axis = UsdGeomGetFallbackUpAxis();
    if (stage)
        stage->GetMetadata(UsdGeomTokens->upAxis, &axis);
    return axis;
}

bool UsdGeomSetStageUpAxis(const TfWeakPtr<UsdStage>& stage, const TfToken& axis)
{
    // Only Y and Z are accepted; X is refused before any metadata is written.
    if (!stage || (axis != UsdGeomTokens->y && axis != UsdGeomTokens->z))
        return false;
    return stage->SetMetadata(UsdGeomTokens->upAxis, axis);
}

TfToken UsdGeomGetFallbackUpAxis()
{
    return UsdGeomTokens->y;
}

} // namespace Ptv::Usd
