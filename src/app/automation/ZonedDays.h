#pragma once
// Calendar days in a time zone and the instant of a wall time on one.
#include <chrono>

#include <date/tz.h>

#include "base/Clock.h"

namespace kelvara::app {

date::local_seconds localTime(WallTime t, const date::time_zone& zone);
date::local_days localDay(WallTime t, const date::time_zone& zone);
// The hour and minute of t on its local day.
std::chrono::minutes localTimeOfDay(WallTime t, const date::time_zone& zone);
// The wall time on a day, as an instant: a time skipped by a clock jumping
// forward gives the first instant after the jump; one repeated by a clock
// set back gives the earlier.
WallTime instantAt(date::local_days day, std::chrono::minutes timeOfDay, const date::time_zone& zone);

}  // namespace kelvara::app
