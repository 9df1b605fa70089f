#pragma once
// One snapshot of the battery, the adapter and the Mac's power draw. A
// published snapshot is replaced, never changed in place.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/PowerChannelReading.h"
#include "app/model/TypeCPortInfo.h"
#include "base/Clock.h"

namespace kelvara::app {

struct BatteryStatus {
    std::string deviceName;
    std::string manufacturer;
    std::string serialNumber;
    std::int64_t currentCapacity = 0;  // mAh
    std::int64_t maxCapacity = 0;      // mAh
    std::int64_t designCapacity = 0;   // mAh
    std::int64_t nominalCapacity = 0;  // mAh
    double percentage = 0;
    double macOSPercentage = 0;
    double hardwarePercentage = 0;
    double healthPercentage = 0;
    std::int64_t cycleCount = 0;
    std::int64_t designCycleCount = 1000;
    double temperature = 0;  // °C
    double voltage = 0;      // V
    std::int64_t amperage = 0;  // mA, negative while discharging
    double power = 0;           // W, signed like amperage
    std::int64_t adapterWattage = 0;
    std::string adapterDescription;
    double adapterInputPower = 0;    // W
    double adapterInputVoltage = 0;  // V
    double systemLoadPower = 0;      // W
    double batteryChargePower = 0;   // W, negative while discharging
    bool hasLivePowerTelemetry = false;
    std::vector<TypeCPortInfo> typeCPorts;
    bool isBatterySupplyingSystem = false;
    std::optional<WallTime> powerSampleAt;
    std::optional<WallTime> powerBreakdownSampleAt;
    std::vector<PowerChannelReading> powerChannels;
    std::optional<WallTime> powerChannelsSampleAt;
    double displayPower = 0;
    double socPower = 0;
    double usbPower = 0;
    bool hasSoCPower = false;
    bool hasDisplayPower = false;
    bool hasUSBPower = false;
    double otherPower = 0;
    bool hasPowerBreakdown = false;
    bool powerBreakdownIsEstimated = false;
    double adapterVoltage = 0;  // V
    double adapterCurrent = 0;  // A
    bool isCharging = false;
    bool isPluggedIn = false;
    bool isFullyCharged = false;
    bool isLowPowerMode = false;
    std::int64_t timeToFull = 0;   // min, 0 without an estimate
    std::int64_t timeToEmpty = 0;  // min, 0 without an estimate
    WallTime timestamp = std::chrono::system_clock::now();

    // True when a viewer would notice a difference; symmetric. Scalars are
    // compared before the lists.
    bool isDifferent(const BatteryStatus& other) const;

    // "2h5m", or "--" without a meaningful estimate.
    std::string menubarTimeText() const;
    // "45 分钟" or "1 小时 30 分", or "--".
    std::string chineseTimeText() const;

private:
    // The minutes the texts show, or nothing for "--".
    std::optional<std::int64_t> displayedMinutes() const;
};

}  // namespace kelvara::app
