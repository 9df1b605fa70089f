/*
 * Resolves the calendar zone through a fixed order of fallbacks. The zone the system reports is
 * held in an atomic pointer, so it can be set on one thread and read on another.
 */
#include "app/automation/SystemTimeZone.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace kelvara::app {

namespace {

// Zones live as long as the process's time-zone database.
std::atomic<const date::time_zone*> reported{nullptr};

const date::time_zone* find(const std::string& name) {
    try {
        return date::locate_zone(name);
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

}  // namespace

void setSystemTimeZoneName(const std::string& name) {
    if (const auto* zone = find(name)) reported.store(zone);
}

const date::time_zone& systemTimeZone() {
    if (const auto* zone = reported.load()) return *zone;
    // An empty TZ is ignored, and a leading colon is dropped before the name is looked up.
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        if (const auto* zone = find(tz[0] == ':' ? tz + 1 : tz)) return *zone;
    }
    try {
        return *date::current_zone();
    } catch (const std::runtime_error&) {
        return *date::locate_zone("UTC");
    }
}

}  // namespace kelvara::app
