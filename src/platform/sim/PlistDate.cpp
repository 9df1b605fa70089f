#include "platform/sim/PlistDate.h"

#include <algorithm>
#include <cmath>

namespace kelvara::platform::sim {

namespace {

constexpr double kEarliest = -2147483648.0;
constexpr double kLatest = 2147483647.0;

}  // namespace

double plistDateSeconds(std::int32_t sec, std::int32_t usec) {
    // A date beyond the range comes out as nonsense microseconds.
    const double micro = usec >= 0 && usec < 1000000 ? usec / 1e6 : 0.0;
    return std::clamp(sec < 0 ? sec - micro : sec + micro, kEarliest, kLatest);
}

double plistDateToStore(double seconds) {
    const double s = std::clamp(seconds, kEarliest, kLatest);
    double whole = std::trunc(s);
    double micro = std::round(std::fabs(s - whole) * 1e6);
    if (micro >= 1e6) {
        whole += s < 0 ? -1.0 : 1.0;
        micro = 0;
    }
    if (micro == 0) return whole;
    const double part = (micro + 0.5) / 1e6;
    return s < 0 ? whole - part : whole + part;
}

}  // namespace kelvara::platform::sim
