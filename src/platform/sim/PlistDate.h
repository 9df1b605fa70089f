#pragma once
// Dates in the user-defaults file: seconds since 2001-01-01T00:00:00Z in a
// double. The application holds a date to the microsecond, so a date read
// is rounded to it once and from then on each save writes the double that
// reads back as the same microsecond.
#include <optional>

#include "base/Clock.h"

namespace kelvara::platform::sim {

// The date the seconds stand for, to the nearest microsecond; nullopt for
// seconds that are not finite, beyond the clock's range, or so large that
// no double written back would read as the same microsecond.
std::optional<WallTime> dateFromPlistSeconds(double seconds);

// The seconds to write for a date: the double nearest its microsecond.
double plistSecondsFromDate(WallTime date);

}  // namespace kelvara::platform::sim
