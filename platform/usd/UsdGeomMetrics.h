#pragma once

// Stage-wide geometry settings: linear units and the up axis.

#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakPtr.h"

namespace Ptv::Usd {

class UsdStage;

/// The stage's metersPerUnit, 0.01 when not authored.
double UsdGeomGetStageMetersPerUnit(const TfWeakPtr<UsdStage>& stage);
bool UsdGeomStageHasAuthoredMetersPerUnit(const TfWeakPtr<UsdStage>& stage);
bool UsdGeomSetStageMetersPerUnit(const TfWeakPtr<UsdStage>& stage, double metersPerUnit);
/// The stage's up axis, "Y" when not authored.
TfToken UsdGeomGetStageUpAxis(const TfWeakPtr<UsdStage>& stage);
bool UsdGeomSetStageUpAxis(const TfWeakPtr<UsdStage>& stage, const TfToken& axis);
TfToken UsdGeomGetFallbackUpAxis();

} // namespace Ptv::Usd
