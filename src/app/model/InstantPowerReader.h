#pragma once
// The application's own read-only path to the SMC's instant power figures:
// adapter input power, voltage and current, and battery power. Opens the
// AppleSMC user client as the logged-in user (reading needs no root), keeps
// it open across reads and closes it after an invalid reading, so the next
// call starts on a fresh connection. A key's type and size are asked once
// per connection. Never writes a key.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/IOKit.h"
#include "platform/SystemInfo.h"
#include "shared/SMCDriverStruct.h"

namespace kelvara::app {

class InstantPowerReader {
public:
    struct Telemetry {
        double dcInWatts = 0;
        double dcInVolts = 0;
        double dcInAmps = 0;
        double batteryWatts = 0;  // positive into the battery
    };

    static constexpr double kMaxWatts = 500;
    static constexpr double kMaxBatteryCurrentMa = 20000;
    static constexpr double kMinBatteryVoltageMv = 5000;
    static constexpr double kMaxBatteryVoltageMv = 30000;
    static constexpr double kMaxAdapterVolts = 60;
    static constexpr double kMaxAdapterAmps = 20;

    InstantPowerReader(platform::IOKit& iokit, platform::SystemInfo& systemInfo);
    InstantPowerReader(const InstantPowerReader&) = delete;
    InstantPowerReader& operator=(const InstantPowerReader&) = delete;

    // Blocking, up to twelve driver calls; for a background queue. None when
    // the adapter input or the battery power is missing or implausible.
    std::optional<Telemetry> readTelemetry();

private:
    struct KeyInfo {
        std::uint32_t size;
        std::uint32_t type;
    };
    struct RawValue {
        std::uint32_t size;
        std::vector<std::uint8_t> bytes;
        std::uint32_t type;
    };

    bool openConnection();
    void closeConnection();
    std::optional<shared::SMCDriverStruct> callDriver(const shared::SMCDriverStruct& input);
    std::optional<KeyInfo> keyInfo(std::uint32_t code);
    std::optional<RawValue> readRawBytes(std::string_view key);
    std::optional<double> readFlt(std::string_view key);
    std::optional<double> readBatteryCurrentPower();

    platform::IOKit& iokit_;
    platform::SystemInfo& systemInfo_;
    std::mutex lock_;
    platform::io_connect_t connection_ = 0;
    std::map<std::uint32_t, KeyInfo> keyInfo_;
};

}  // namespace kelvara::app
