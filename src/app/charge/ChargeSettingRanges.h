#pragma once
// The ranges the engine's settings are kept in. The setters and the loading
// of stored values share them, so a hand-edited or stale defaults domain
// cannot put the engine outside what a user could choose.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvara::app::ChargeSettingRanges {

inline constexpr std::int64_t kLowestLimit = 20;
inline constexpr std::int64_t kUsualMinimumLimit = 80;
inline constexpr std::int64_t kTopUpLimit = 100;

// The lowest limit a user may choose: 80, or 20 where limits below 80 are
// allowed (helper path only).
inline std::int64_t minimumLimit(bool nativePath, bool allowBelow80) {
    return (!nativePath && allowBelow80) ? kLowestLimit : kUsualMinimumLimit;
}

inline std::int64_t chargeLimit(std::int64_t value) { return std::clamp(value, kLowestLimit, kTopUpLimit); }

// Upper sailing bound: at least two above the lower bound and at least the
// minimum limit, at most 100.
inline std::int64_t sailingUpper(std::int64_t value, std::int64_t lower, std::int64_t minimum) {
    const std::int64_t floor = std::max(lower + 2, minimum);
    return std::max(std::min(value, kTopUpLimit), floor);
}

// Lower sailing bound: at most two below the upper bound, at least 20.
inline std::int64_t sailingLower(std::int64_t value, std::int64_t upper) {
    return std::max(std::min(value, upper - 2), kLowestLimit);
}

inline double overheatThreshold(double value) { return std::max(std::min(value, 60.0), 35.0); }

inline double overheatRecovery(double value, double threshold) {
    return std::max(std::min(value, threshold - 1.0), 20.0);
}

inline std::int64_t calibrationTarget(std::int64_t value) { return std::min(std::max(value, std::int64_t{10}), std::int64_t{50}); }

}  // namespace kelvara::app::ChargeSettingRanges
