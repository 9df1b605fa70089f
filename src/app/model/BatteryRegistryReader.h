#pragma once
// Reads the battery's registry entry in one call and turns its properties
// into a snapshot. Stateless and callable from any thread.
#include <optional>

#include "app/model/BatteryStatus.h"
#include "platform/IOKit.h"
#include "platform/PropertyValue.h"

namespace kelvara::app {

class BatteryRegistryReader {
public:
    // Nothing when there is no battery entry (a desktop Mac). `power` and
    // `timestamp` are left to the caller; `now` stamps live power figures.
    static std::optional<BatteryStatus> readFromIOKit(platform::IOKit& iokit, bool useHardwareBatteryPercentage,
                                                      WallTime now);
    static BatteryStatus snapshot(const platform::PropertyDict& properties, bool useHardwareBatteryPercentage,
                                  WallTime now);

    // An integer or real as a double; anything else (or nothing) gives nothing.
    static std::optional<double> numericValue(const platform::PropertyValue* value);
    // An integer, or a real holding exactly a 64-bit integer.
    static std::optional<std::int64_t> integerValue(const platform::PropertyValue* value);
    // A boolean, or a number that is exactly 0 or 1.
    static std::optional<bool> flagValue(const platform::PropertyValue* value);
};

}  // namespace kelvara::app
