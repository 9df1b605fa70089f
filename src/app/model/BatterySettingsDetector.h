#pragma once
// Answers whether the system's own battery settings compete with the
// application's charge control: is optimised charging on, and is a manual
// charge limit of the system set, and to what. It reads PowerUI's
// smart-charge client and the power daemon's charging-policy file, both the
// system's; it never changes either. Every answer may be nothing
// (undetermined). Static only; callable from any thread, blocking.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/PowerdChargePolicy.h"
#include "base/PlistLimits.h"
#include "platform/PowerUI.h"
#include "platform/PropertyValue.h"

namespace kelvara::app {

struct OptimizedChargingDetectionResult {
    bool isEnabled = false;
    std::string source;
    bool operator==(const OptimizedChargingDetectionResult&) const = default;
};

struct ChargeLimitDetectionResult {
    bool isEnabled = false;
    std::optional<std::int64_t> limit;
    std::optional<std::string> reason;
    std::string source;
    bool operator==(const ChargeLimitDetectionResult&) const = default;
};

class BatterySettingsDetector {
public:
    static constexpr const char* kPolicyFilePath = "/Library/Preferences/com.apple.powerd.charging.plist";
    // The policy file is a dictionary holding its archive as data, a few
    // KiB one level deep: a larger or deeper file is not the system's and
    // is not read.
    static constexpr PlistLimits kPolicyFileLimits{64 * 1024, 8};

    BatterySettingsDetector() = delete;

    static std::optional<OptimizedChargingDetectionResult> detectOptimizedCharging();
    static std::optional<ChargeLimitDetectionResult> detectViaPowerdPlist();

    // Steps, exposed for the detector's own tests.
    static std::shared_ptr<platform::PowerUISmartChargeClient> cachedPowerUIClient();
    static std::optional<platform::PropertyDict> queryPowerUIStatus();
    static std::optional<std::vector<PowerdChargePolicy>> decodePowerdPolicies();
    static std::optional<OptimizedChargingDetectionResult> detectSmartChargingViaPowerdPlist();
};

}  // namespace kelvara::app
