#pragma once
// The system settings that compete with charge control, as onboarding
// last found them.
namespace kelvara::app {

struct SystemSettingsStatus {
    bool hasSystemChargeLimit = false;
    bool hasOptimizedBatteryCharging = false;
    bool isLowPowerModeEnabled = false;
    bool operator==(const SystemSettingsStatus&) const = default;
};

}  // namespace kelvara::app
