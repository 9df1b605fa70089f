/*
 * Holds the selector table that both sides index by declaration position, and the link-failure
 * text the proxy puts into failure replies. It also converts byte data to and from a hexadecimal
 * string.
 */
#include "shared/HelperProtocolWire.h"

namespace kelvara::shared {

// Entry i must be the selector of the i-th method declared in HelperProtocol. The dispatcher keys
// its map by these strings, and the proxy sends them.
const char* const kHelperSelectors[29] = {
    "pingWithReply:",
    "getHelperVersionWithReply:",
    "getBatteryDataWithReply:",
    "enableChargingWithReply:",
    "disableChargingWithReply:",
    "enableDischargeWithReply:",
    "disableDischargeWithReply:",
    "readSMCKey:withReply:",
    "writeSMCKey:data:withReply:",
    "enableLowPowerModeWithReply:",
    "disableLowPowerModeWithReply:",
    "uninstallHelperWithReply:",
    "setMagSafeLEDMode:withReply:",
    "configureSleepBehaviorWithStopChargingOnSleep:preventSleepAboveLimit:chargeLimit:withReply:",
    "getSleepPreventionStatusWithReply:",
    "getChargingStateWithReply:",
    "getLowPowerModeStatusWithReply:",
    "setLowPowerMode:onBattery:withReply:",
    "getLowPowerModeSettingsWithReply:",
    "setNativeChargeLimit:withReply:",
    "clearNativeChargeLimitWithReply:",
    "getNativeChargeLimitWithReply:",
    "setSystemSmartCharging:withReply:",
    "getSystemSmartChargingStateWithReply:",
    "readInstantPowerTelemetryWithReply:",
    "postDarwinNotification:withReply:",
    "setClamshellSleepDisabled:withReply:",
    "getClamshellSleepDisabledWithReply:",
    "restoreOriginalSMCValuesWithReply:",
};

std::string helperLinkFailureMessage(const std::string& selector) {
    // Only this selector gets its own text. Every other selector, including unknown ones, shares
    // the one below.
    if (selector == "setSystemSmartCharging:withReply:") return "特权 Helper 未连接";
    return "未连接到 Helper";
}

std::string encodeHelperData(const HelperData& data) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(data.size() * 2);
    for (auto b : data) {
        // The high nibble comes first. For example, byte 0xA7 gives 'a' then '7', and empty data
        // gives an empty string.
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0x0f]);
    }
    return hex;
}

std::optional<HelperData> decodeHelperData(const std::string& hex) {
    // Odd lengths are rejected before any character is read, so hex[i + 1] stays in range in the
    // loop.
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        // Uppercase digits are accepted even though encoding emits only lowercase, so "A7" and
        // "a7" both decode to 0xA7.
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    HelperData data;
    data.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]);
        int lo = nibble(hex[i + 1]);
        // A single non-hex character rejects the whole string, and no partial data is returned.
        if (hi < 0 || lo < 0) return std::nullopt;
        data.push_back(static_cast<std::uint8_t>((hi << 4) | lo));
    }
    return data;
}

}  // namespace kelvara::shared
