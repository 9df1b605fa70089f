#pragma once
// Battery values read from the SMC; a field is absent when no candidate key
// gave an accepted value. Capacities and currents are the keys' raw values.
#include <optional>

namespace kelvara::helper {

struct SMCBatteryData {
    std::optional<int> remainingCapacity;
    std::optional<int> fullChargeCapacity;
    std::optional<int> designCapacity;
    std::optional<int> cycleCount;
    std::optional<double> temperature;
    std::optional<double> voltage;
    std::optional<double> chargingCurrent;
    std::optional<double> dischargingCurrent;
    std::optional<bool> isPluggedIn;
    std::optional<bool> isCharging;

    std::optional<double> percentage() const {
        if (!remainingCapacity || !fullChargeCapacity || *fullChargeCapacity <= 0) return std::nullopt;
        return static_cast<double>(*remainingCapacity) / *fullChargeCapacity * 100.0;
    }

    std::optional<double> healthPercentage() const {
        if (!fullChargeCapacity || !designCapacity || *designCapacity <= 0) return std::nullopt;
        return static_cast<double>(*fullChargeCapacity) / *designCapacity * 100.0;
    }
};

}  // namespace kelvara::helper
