/*
 * Converts between wall time and seconds from the reference date by a fixed offset, and moves both
 * of ManualClock's clocks together when it advances.
 */
#include "base/Clock.h"

namespace kelvara {

namespace {
// 2001-01-01T00:00:00Z as seconds since the Unix epoch.
constexpr double kReferenceDateUnix = 978307200.0;
}  // namespace

double secondsSinceReferenceDate(WallTime t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count() - kReferenceDateUnix;
}

WallTime fromSecondsSinceReferenceDate(double s) {
    auto since = std::chrono::duration<double>(s + kReferenceDateUnix);
    return WallTime(std::chrono::duration_cast<WallTime::duration>(since));
}

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock()
    // A fixed start keeps virtual-time tests repeatable: 2026-01-01T00:00:00Z.
    : wall_(std::chrono::sys_days(std::chrono::year(2026) / 1 / 1)),
      mono_(std::chrono::hours(1000)) {}

void ManualClock::advance(Duration d) {
    // The step passes through nanoseconds first, so both clocks, whose tick types may differ, move
    // by the same rounded amount.
    auto step = std::chrono::duration_cast<std::chrono::nanoseconds>(d);
    wall_ += std::chrono::duration_cast<WallTime::duration>(step);
    mono_ += std::chrono::duration_cast<MonoTime::duration>(step);
}

}  // namespace kelvara
