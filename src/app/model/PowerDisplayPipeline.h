#pragma once
// Turns the stream of instant power readings into the figures the power-flow
// chart shows: implausible readings are dropped, adapter and battery figures
// are smoothed over time, the last good figures and breakdown are held for a
// while after a failed read, and the result says how fresh it is.
//
// Every age runs on the monotonic clock, so a change of the wall clock
// neither freezes nor drops the held figures; wall time only stamps the
// figures shown.
#include <optional>

#include "app/model/BatteryStatus.h"
#include "app/model/PowerDisplayState.h"
#include "base/Clock.h"

namespace kelvara::app {

struct PowerDisplayPipeline {
    static constexpr double kFreshAge = 3.0;
    static constexpr double kHoldAge = 15.0;
    static constexpr double kSmoothingTimeConstant = 0.6;
    static constexpr double kDeadBand = 0.05;
    static constexpr double kBreakdownMinimumStep = 0.35;
    static constexpr double kSignFlipMinimum = 0.5;

    // Last accepted sample after clamping and smoothing, load recomputed.
    std::optional<BatteryStatus> lastGood;
    std::optional<MonoTime> lastGoodAt;
    std::optional<WallTime> lastGoodWallAt;
    // When the held breakdown was sampled, carried onto the monotonic clock.
    std::optional<MonoTime> lastBreakdownAt;
    // The breakdown's own sample date; a breakdown seen before is not applied again.
    std::optional<WallTime> lastBreakdownSampleAt;
    // The sample that carried the held breakdown, its parts smoothed.
    std::optional<BatteryStatus> components;
    bool estimated = false;
    std::optional<bool> sourceIsPluggedIn;

    // sample: the newest status merged with an instant reading, none when the
    // read failed or the plug state changed meanwhile. context: the current
    // status, whose other fields the result keeps. at / monoAt: now.
    PowerDisplayState update(const std::optional<BatteryStatus>& sample, const BatteryStatus& context, WallTime at,
                             MonoTime monoAt);

    static bool valid(const BatteryStatus& sample);
};

}  // namespace kelvara::app
