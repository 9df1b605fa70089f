#pragma once
// Finds the battery's registry entry.
#include <optional>

#include "platform/IOKit.h"
#include "platform/PropertyValue.h"

namespace kelvara::app::IOKitBatteryRegistry {

// The properties of the first "AppleSmartBattery" entry; nothing on a Mac
// without a battery.
std::optional<platform::PropertyDict> batteryService(platform::IOKit& iokit);

}  // namespace kelvara::app::IOKitBatteryRegistry
