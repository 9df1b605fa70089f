#include "app/automation/SystemTimeZone.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kelvara::app {

const date::time_zone& systemTimeZone() {
    try {
        if (const char* tz = std::getenv("TZ"); tz && *tz) {
            std::string name = tz[0] == ':' ? tz + 1 : tz;
            return *date::locate_zone(name);
        }
    } catch (const std::runtime_error&) {
    }
    try {
        return *date::current_zone();
    } catch (const std::runtime_error&) {
        return *date::locate_zone("UTC");
    }
}

}  // namespace kelvara::app
