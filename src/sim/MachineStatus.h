#pragma once
// A snapshot of the simulated Mac for `kelvara-sim status` (also as JSON).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sim/MachineSmartCharge.h"

namespace kelvara::sim {

struct MachineStatus {
    std::string profile;             // preset name
    std::string architecture;
    std::string model;
    std::string osVersion;
    bool hasBattery = true;
    double levelMah = 0;
    double fullChargeCapacityMah = 0;
    double designCapacityMah = 0;
    double hardwarePercent = 0;
    int macPercent = 0;
    bool charging = false;
    bool fullyCharged = false;
    bool heldAtNativeLimit = false;  // the firmware holds its native limit
    double amperageMa = 0;
    double voltage = 0;
    double temperatureC = 0;
    int cycleCount = 0;
    double healthPercent = 0;
    bool adapterConnected = false;
    double adapterWatts = 0;
    double systemLoadWatts = 0;
    bool chargeInhibited = false;
    bool dischargeForced = false;
    int magSafeMode = 0;              // 0 normal, 1 off, 2 on
    std::string magSafeLight;         // "none", "off", "amber", "green"
    bool sleeping = false;
    bool lidClosed = false;
    bool clamshellSleepDisabled = false;  // the root domain keeps it awake with the lid closed
    bool displayOn = true;
    bool screenLocked = false;        // the screen saver runs and locks the screen
    int screenSaverStarts = 0;
    bool lowPowerOnBattery = false;   // pmset's lowpowermode per power source
    bool lowPowerOnAdapter = false;
    // Only where the profile offers PowerUI's smart-charge client.
    std::optional<SmartChargeState> smartCharge;

    nlohmann::json toJson() const;
    static std::optional<MachineStatus> fromJson(const nlohmann::json& j);
    // Lines for a person reading the terminal.
    std::string toText() const;
};

}  // namespace kelvara::sim
