/*
 * Reads the authored time range of a stage and steps through its whole time codes. NaN stands for
 * "no usable range" both in the start time query and in the walk, so callers can pass it on as the
 * default time code.
 */
#include "scene/SceneGraph/TimeInfo.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Ptv::SceneGraph {

namespace {

/// A time code truncated toward zero into the 32-bit range (the range is
/// known to hold no NaN here).
std::int64_t truncatedTimeCode(double code)
{
    // Both 32-bit limits are exact as doubles, so clamping before the cast keeps the cast within
    // range.
    constexpr double lowest = double(std::numeric_limits<std::int32_t>::min());
    constexpr double highest = double(std::numeric_limits<std::int32_t>::max());
    if (code <= lowest)
        return std::numeric_limits<std::int32_t>::min();
    if (code >= highest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::trunc(code));
}

} // namespace

bool TimeInfo::isValid() const
{
    // NaN at either end fails a comparison and so counts as invalid.
    return startTimeCode >= 0 && startTimeCode <= endTimeCode;
}

std::optional<TimeInfo> getUSDStageTimeInfo(const UsdStageRefPtr& stage)
{
    if (!stage || !stage->HasAuthoredTimeCodeRange())
        return std::nullopt;
    TimeInfo info;
    info.startTimeCode = stage->GetStartTimeCode();
    info.endTimeCode = stage->GetEndTimeCode();
    info.timeCodesPerSecond = stage->GetTimeCodesPerSecond();
    info.framesPerSecond = stage->GetFramesPerSecond();
    return info;
}

void forAllTimeCodes(const TimeInfo& info, const std::function<bool(double)>& callback)
{
    // Negated as a whole so that a NaN bound lands here too and never reaches `truncatedTimeCode`.
    // The callback's answer is of no use after a single call.
    if (!(info.startTimeCode >= 0 && info.endTimeCode >= info.startTimeCode)) {
        callback(std::numeric_limits<double>::quiet_NaN());
        return;
    }
    const std::int64_t first = truncatedTimeCode(info.startTimeCode);
    const std::int64_t last = truncatedTimeCode(info.endTimeCode);
    // A range of 1.5 to 3.9 gives 1, 2, 3. The counter is 64-bit because `last` may be the 32-bit
    // maximum, which a 32-bit counter could not step past.
    for (std::int64_t code = first; code <= last; ++code) {
        if (!callback(double(code)))
            return;
    }
}

double getUSDStageStartTimeCode(const UsdStageRefPtr& stage)
{
    if (stage && stage->HasAuthoredTimeCodeRange())
        return stage->GetStartTimeCode();
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace Ptv::SceneGraph
