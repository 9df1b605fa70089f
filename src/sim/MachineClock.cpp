/*
 * Keeps the simulated Mac's zone name and an offset from the host's wall clock under one mutex.
 * set() reads local text in the current zone and stores the resulting instant's distance from the
 * host's wall time, shift() adds to that distance, and now() adds it back. Each setter releases
 * the lock before it runs the change callback, so the callback can read the clock without
 * deadlocking on the non-recursive mutex.
 */
#include "sim/MachineClock.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <date/tz.h>

namespace kelvara::sim {

namespace {

// Turns the library's runtime_error for an unknown name into null, so callers test the result
// instead of catching.
const date::time_zone* findZone(const std::string& name) {
    try {
        return date::locate_zone(name);
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

struct LocalDateTime {
    int year, month, day, hour, minute, second = 0;
};

std::optional<LocalDateTime> parseLocal(const std::string& text) {
    LocalDateTime t{};
    int consumed = 0;
    // Only two exact lengths pass: 16 without seconds and 19 with them. The five-field form leaves
    // second at zero.
    const bool withSeconds = text.size() == 19;
    if (text.size() != 16 && !withSeconds) return std::nullopt;
    const int fields = withSeconds ? std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &t.year, &t.month, &t.day,
                                                 &t.hour, &t.minute, &t.second, &consumed)
                                   : std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &t.year, &t.month, &t.day,
                                                 &t.hour, &t.minute, &consumed);
    // %n records how far the scan got, so anything short of the whole string, such as a stray
    // character after the minutes, is refused.
    if (fields != (withSeconds ? 6 : 5) || consumed != static_cast<int>(text.size())) return std::nullopt;
    const date::year_month_day ymd{date::year(t.year), date::month(t.month), date::day(t.day)};
    // ok() rejects days a month lacks, such as the 31st of a 30-day month. The year window keeps
    // instants between 1970 and 2200.
    if (!ymd.ok() || t.hour > 23 || t.minute > 59 || t.second > 59 || t.year < 1970 || t.year > 2200) {
        return std::nullopt;
    }
    return t;
}

}  // namespace

MachineClock::MachineClock(std::function<void()> changed, const Clock& host)
    : changed_(std::move(changed)), host_(host), zone_(hostTimeZone()) {}

std::string MachineClock::timeZone() const {
    std::lock_guard lock(mutex_);
    return zone_;
}

bool MachineClock::setTimeZone(const std::string& name) {
    if (!findZone(name)) return false;
    {
        std::lock_guard lock(mutex_);
        // The offset is left alone, so now() keeps the same instant. Only the zone that set()
        // reads local text in changes.
        zone_ = name;
    }
    if (changed_) changed_();
    return true;
}

Duration MachineClock::offset() const {
    std::lock_guard lock(mutex_);
    return offset_;
}

WallTime MachineClock::now() const {
    return host_.wallNow() + std::chrono::duration_cast<WallTime::duration>(offset());
}

bool MachineClock::set(const std::string& localText) {
    auto t = parseLocal(localText);
    if (!t) return false;
    const auto* zone = findZone(timeZone());
    if (!zone) return false;
    // A wall time the zone repeats, as when clocks fall back, maps to its first occurrence under
    // choose::earliest.
    const auto wall = date::local_days(date::year(t->year) / t->month / t->day) + std::chrono::hours(t->hour) +
                      std::chrono::minutes(t->minute) + std::chrono::seconds(t->second);
    // A wall time the zone skips is the instant the skip ends.
    const WallTime target(date::make_zoned(zone, wall, date::choose::earliest).get_sys_time());
    {
        std::lock_guard lock(mutex_);
        // This is measured against the host's wall time now, so now() reads the target at once and
        // then runs on with the host. For example, a target 9000 s past the host's reading stores
        // +9000 s.
        offset_ = std::chrono::duration<double>(target - host_.wallNow());
    }
    if (changed_) changed_();
    return true;
}

void MachineClock::shift(Duration by) {
    {
        std::lock_guard lock(mutex_);
        offset_ += by;
    }
    if (changed_) changed_();
}

// For example, "+1d12h" gives 1×86400 plus 12×3600, which is 129600 s, before the sign is applied.
// Units may repeat and add up. Each number needs 1 to 9 digits followed by a unit, so "+5" and
// "+h" both fail.
std::optional<Duration> MachineClock::parseShift(const std::string& text) {
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    const double sign = text[0] == '-' ? -1 : 1;
    double total = 0;
    std::size_t i = 1;
    while (i < text.size()) {
        std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == start || i - start > 9 || i >= text.size()) return std::nullopt;
        const double n = std::strtod(text.substr(start, i - start).c_str(), nullptr);
        switch (text[i]) {
            case 's': total += n; break;
            case 'm': total += n * 60; break;
            case 'h': total += n * 3600; break;
            case 'd': total += n * 86400; break;
            default: return std::nullopt;
        }
        ++i;
    }
    // A century either way is more than any test or demo needs.
    if (total > 3.2e9) return std::nullopt;
    // The bound is checked on the unsigned total, so it holds in both directions.
    return Duration(sign * total);
}

bool MachineClock::isLocalDateTime(const std::string& text) { return parseLocal(text).has_value(); }

std::string MachineClock::hostTimeZone() {
    // A leading ':' is stripped. A TZ name the library does not know falls through to the system's
    // zone.
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        if (findZone(name)) return name;
    }
    try {
        return date::current_zone()->name();
    } catch (const std::runtime_error&) {
        return "UTC";
    }
}

}  // namespace kelvara::sim
