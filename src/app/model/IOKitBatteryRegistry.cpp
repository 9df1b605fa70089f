/*
 * Matches registry entries named "AppleSmartBattery" and returns the first entry's properties, or
 * nothing when none match.
 */
#include "app/model/IOKitBatteryRegistry.h"

namespace kelvara::app::IOKitBatteryRegistry {

std::optional<platform::PropertyDict> batteryService(platform::IOKit& iokit) {
    auto entries = iokit.matchingEntryProperties("AppleSmartBattery");
    if (entries.empty()) return std::nullopt;
    return std::move(entries.front());
}

}  // namespace kelvara::app::IOKitBatteryRegistry
