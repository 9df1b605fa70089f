/*
 * Decides whether two snapshots differ enough for a viewer to notice, and formats the
 * remaining-time estimate. Levels, flags, integers and lists are compared exactly. Measured
 * powers, voltage and temperature are compared with tolerances. Both texts rely on
 * displayedMinutes, which picks time to full while charging on power and time to empty on battery.
 */
#include "app/model/BatteryStatus.h"

#include <cmath>

#include "base/Format.h"

namespace kelvara::app {

namespace {

// A NaN difference never counts: only a real move past the tolerance does.
bool beyond(double a, double b, double tolerance) { return std::abs(a - b) > tolerance; }

}  // namespace

// Fields not tested here, such as the names, design capacity, health, adapter voltage and current,
// sample times and timestamp, never make snapshots differ.
bool BatteryStatus::isDifferent(const BatteryStatus& o) const {
    // != is true when either side is NaN, so a NaN level always differs.
    if (percentage != o.percentage || macOSPercentage != o.macOSPercentage ||
        hardwarePercentage != o.hardwarePercentage) {
        return true;
    }
    if (isCharging != o.isCharging || isPluggedIn != o.isPluggedIn || isFullyCharged != o.isFullyCharged ||
        isBatterySupplyingSystem != o.isBatterySupplyingSystem) {
        return true;
    }
    // The tolerances are 10 mV for voltage, 0.1 W for powers and 0.5 °C for temperature. For
    // example, 12.300 V against 12.305 V is no change.
    if (beyond(voltage, o.voltage, 0.01)) return true;
    if (beyond(power, o.power, 0.1)) return true;
    if (amperage != o.amperage || adapterWattage != o.adapterWattage) return true;
    if (beyond(adapterInputPower, o.adapterInputPower, 0.1) || beyond(systemLoadPower, o.systemLoadPower, 0.1) ||
        beyond(batteryChargePower, o.batteryChargePower, 0.1)) {
        return true;
    }
    if (hasLivePowerTelemetry != o.hasLivePowerTelemetry || hasPowerBreakdown != o.hasPowerBreakdown ||
        hasSoCPower != o.hasSoCPower || hasDisplayPower != o.hasDisplayPower || hasUSBPower != o.hasUSBPower) {
        return true;
    }
    if (powerChannels != o.powerChannels) return true;
    if (powerBreakdownIsEstimated != o.powerBreakdownIsEstimated) return true;
    // hasPowerBreakdown is already known to be equal on both sides, so the split is compared only
    // when both carry one.
    if (hasPowerBreakdown) {
        if (beyond(displayPower, o.displayPower, 0.1) || beyond(socPower, o.socPower, 0.1) ||
            beyond(otherPower, o.otherPower, 0.1) || beyond(usbPower, o.usbPower, 0.1)) {
            return true;
        }
    }
    if (beyond(temperature, o.temperature, 0.5)) return true;
    if (currentCapacity != o.currentCapacity || maxCapacity != o.maxCapacity || cycleCount != o.cycleCount ||
        timeToFull != o.timeToFull || timeToEmpty != o.timeToEmpty || isLowPowerMode != o.isLowPowerMode) {
        return true;
    }
    return typeCPorts != o.typeCPorts;
}

std::optional<std::int64_t> BatteryStatus::displayedMinutes() const {
    std::int64_t minutes = 0;
    if (isPluggedIn) {
        // Plugged in but not charging shows no estimate at all.
        if (!isCharging) return std::nullopt;
        minutes = timeToFull;
    } else {
        minutes = timeToEmpty;
    }
    // A zero or negative estimate means none and shows "--".
    if (minutes <= 0) return std::nullopt;
    return minutes;
}

std::string BatteryStatus::menubarTimeText() const {
    auto minutes = displayedMinutes();
    if (!minutes) return "--";
    // 125 minutes gives "2h5m".
    return format("%lldh%lldm", static_cast<long long>(*minutes / 60), static_cast<long long>(*minutes % 60));
}

std::string BatteryStatus::chineseTimeText() const {
    auto minutes = displayedMinutes();
    if (!minutes) return "--";
    if (*minutes < 60) return format("%lld 分钟", static_cast<long long>(*minutes));
    // 45 minutes gives "45 分钟", and 90 gives "1 小时 30 分".
    return format("%lld 小时 %lld 分", static_cast<long long>(*minutes / 60), static_cast<long long>(*minutes % 60));
}

}  // namespace kelvara::app
