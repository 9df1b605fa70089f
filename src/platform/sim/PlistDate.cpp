#include "platform/sim/PlistDate.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace kelvara::platform::sim {

namespace {

using Micros = std::chrono::microseconds;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
// 2001-01-01T00:00:00Z in microseconds since the Unix epoch.
constexpr std::int64_t kReferenceDateMicros = 978'307'200 * kMicrosPerSecond;
// The clock counts nanoseconds in 64 bits: some 292 years either side of
// 1970.
constexpr std::int64_t kClockMicros = INT64_MAX / 1000 - kReferenceDateMicros;

// The microseconds since the reference date nearest the seconds, split at
// the whole second so the fraction is exact.
std::optional<std::int64_t> microsSinceReferenceDate(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > static_cast<double>(kClockMicros / kMicrosPerSecond)) {
        return std::nullopt;
    }
    const double whole = std::floor(seconds);
    const auto micro = std::llround((seconds - whole) * 1e6);
    const std::int64_t micros = static_cast<std::int64_t>(whole) * kMicrosPerSecond + micro;
    if (micros > kClockMicros || micros < -kClockMicros) return std::nullopt;
    return micros;
}

double secondsFromMicros(std::int64_t micros) {
    std::int64_t whole = micros / kMicrosPerSecond;
    std::int64_t micro = micros % kMicrosPerSecond;
    if (micro < 0) {
        whole -= 1;
        micro += kMicrosPerSecond;
    }
    return static_cast<double>(whole) + static_cast<double>(micro) / 1e6;
}

}  // namespace

std::optional<WallTime> dateFromPlistSeconds(double seconds) {
    const auto micros = microsSinceReferenceDate(seconds);
    // Far from the reference date a double's step passes a microsecond:
    // what would be written back would not read as this date.
    if (!micros || microsSinceReferenceDate(secondsFromMicros(*micros)) != micros) return std::nullopt;
    return WallTime(std::chrono::duration_cast<WallTime::duration>(Micros(*micros + kReferenceDateMicros)));
}

double plistSecondsFromDate(WallTime date) {
    const auto micros = std::chrono::round<Micros>(date.time_since_epoch()).count();
    return secondsFromMicros(micros - kReferenceDateMicros);
}

}  // namespace kelvara::platform::sim
