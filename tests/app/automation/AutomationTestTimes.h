#pragma once
// Wall times in a named zone, for tables of dates.
#include <string>

#include <date/tz.h>

#include "base/Clock.h"

namespace kelvara::app::testing {

inline const date::time_zone& zone(const std::string& name) { return *date::locate_zone(name); }

// The instant of a wall time in the zone; a repeated time gives the earlier.
inline WallTime local(const std::string& zoneName, int y, unsigned m, unsigned d, int h, int min, int s = 0) {
    const auto wall = date::local_days(date::year(y) / date::month(m) / date::day(d)) + std::chrono::hours(h) +
                      std::chrono::minutes(min) + std::chrono::seconds(s);
    return WallTime(date::make_zoned(&zone(zoneName), wall, date::choose::earliest).get_sys_time());
}

inline std::string show(WallTime t, const std::string& zoneName) {
    return date::format("%F %H:%M:%S %Z", date::make_zoned(&zone(zoneName), date::floor<std::chrono::seconds>(t)));
}

}  // namespace kelvara::app::testing
