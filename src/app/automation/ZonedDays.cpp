/*
 * Converts between instants and wall times in a zone, flooring instants to whole seconds first,
 * then to the day or minute.
 */
#include "app/automation/ZonedDays.h"

namespace kelvara::app {

using namespace std::chrono;

date::local_seconds localTime(WallTime t, const date::time_zone& zone) { return zone.to_local(floor<std::chrono::seconds>(t)); }

date::local_days localDay(WallTime t, const date::time_zone& zone) {
    return floor<date::days>(localTime(t, zone));
}

minutes localTimeOfDay(WallTime t, const date::time_zone& zone) {
    const date::local_seconds wall = localTime(t, zone);
    return floor<minutes>(wall - floor<date::days>(wall));
}

WallTime instantAt(date::local_days day, minutes timeOfDay, const date::time_zone& zone) {
    const date::local_seconds wall = day + timeOfDay;
    const auto info = zone.get_info(wall);
    // info.second.begin is the transition instant: asking for 02:30 on a day the clock jumps from
    // 02:00 to 03:00 gives the instant of local 03:00.
    if (info.result == date::local_info::nonexistent) return WallTime(info.second.begin);
    return WallTime(date::sys_seconds((wall - info.first.offset).time_since_epoch()));
}

}  // namespace kelvara::app
