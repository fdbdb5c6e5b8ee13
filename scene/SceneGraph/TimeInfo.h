#pragma once

// Time settings of a USD stage and the walk over its whole time codes.

#include <functional>
#include <optional>

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/UsdStage.h"

namespace Ptv::SceneGraph {

/// A stage's time settings.
struct TimeInfo
{
    double startTimeCode = 0.0;
    double endTimeCode = 0.0;
    double timeCodesPerSecond = 0.0;
    double framesPerSecond = 0.0;

    /// 0 <= start <= end.
    bool isValid() const;
};

/// The stage's settings; empty for a null stage or one without an authored
/// time-code range.
std::optional<TimeInfo> getUSDStageTimeInfo(const UsdStageRefPtr& stage);
/// Calls the callback with each whole time code from the start to the end
/// (both truncated toward zero) until it answers false; once with NaN (the
/// default time code) when the range is not valid. Codes beyond the 32-bit
/// range are clamped to it.
void forAllTimeCodes(const TimeInfo& info, const std::function<bool(double)>& callback);
/// The start time code of an authored range, otherwise NaN.
double getUSDStageStartTimeCode(const UsdStageRefPtr& stage);

} // namespace Ptv::SceneGraph
