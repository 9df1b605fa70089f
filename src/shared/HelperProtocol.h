/*
 * HelperProtocolProxy implements this interface on the application side, and the helper's exported
 * object implements it for HelperProtocolDispatcher. Both sides find a method's wire selector by
 * its position in the declaration list below. Index i of kHelperSelectors, the dispatcher's entry
 * list and the proxy's call all refer to the i-th declared method. Reordering, inserting or
 * removing a method therefore means changing all of these in step.
 */
#pragma once
// The one interface between the application and the privileged helper.
// Every method ends in exactly one call of its reply. Across the link a
// reply is also called when the call fails; the single-value replies then
// carry no value, the others their failure values (see HelperProtocolWire.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::shared {

using HelperData = std::vector<std::uint8_t>;

using TextReply = std::function<void(std::optional<std::string> text)>;
using FlagReply = std::function<void(std::optional<bool> flag)>;
using FlagTextReply = std::function<void(bool success, std::string message)>;
using FlagFlagTextReply = std::function<void(bool first, bool second, std::string message)>;
using ThreeFlagsTextReply = std::function<void(bool first, bool second, bool third, std::string message)>;
using FlagTextDataReply = std::function<void(bool success, std::string message, HelperData bytes)>;
using IntegerReply = std::function<void(std::optional<std::int64_t> value)>;
using IntegerTextReply = std::function<void(std::int64_t value, std::string message)>;
using TelemetryReply = std::function<void(double inputWatts, double inputVolts, double inputAmperes,
                                          double batteryWatts, bool valid)>;

// The class has 29 pure virtual methods, so each implementation must provide every one of them.
// Every method takes its reply as its last parameter, and the dispatcher and proxy rely on that
// position.
class HelperProtocol {
public:
    virtual ~HelperProtocol() = default;

    // Position 0, "pingWithReply:". Each following declaration takes the next index.
    virtual void pingWithReply(TextReply reply) = 0;
    virtual void getHelperVersionWithReply(TextReply reply) = 0;
    virtual void getBatteryDataWithReply(TextReply reply) = 0;
    virtual void enableChargingWithReply(FlagTextReply reply) = 0;
    virtual void disableChargingWithReply(FlagTextReply reply) = 0;
    virtual void enableDischargeWithReply(FlagTextReply reply) = 0;
    virtual void disableDischargeWithReply(FlagTextReply reply) = 0;
    // The key is the only argument that travels. The bytes that were read come back as the reply's
    // third value.
    virtual void readSMCKey(const std::string& key, FlagTextDataReply reply) = 0;
    // The key and then the data travel in that order, matching "writeSMCKey:data:withReply:".
    virtual void writeSMCKey(const std::string& key, const HelperData& data, FlagTextReply reply) = 0;
    virtual void enableLowPowerModeWithReply(FlagTextReply reply) = 0;
    virtual void disableLowPowerModeWithReply(FlagTextReply reply) = 0;
    virtual void uninstallHelperWithReply(FlagTextReply reply) = 0;
    virtual void setMagSafeLEDMode(const std::string& mode, FlagTextReply reply) = 0;
    // The three values travel in declared order, which is also the order of the parts of its
    // selector.
    virtual void configureSleepBehaviorWithStopChargingOnSleep(bool stopChargingOnSleep, bool preventSleepAboveLimit,
                                                               std::int64_t chargeLimit, FlagTextReply reply) = 0;
    virtual void getSleepPreventionStatusWithReply(FlagReply reply) = 0;
    virtual void getChargingStateWithReply(FlagFlagTextReply reply) = 0;
    virtual void getLowPowerModeStatusWithReply(FlagTextReply reply) = 0;
    virtual void setLowPowerMode(bool enabled, bool onBattery, FlagTextReply reply) = 0;
    virtual void getLowPowerModeSettingsWithReply(ThreeFlagsTextReply reply) = 0;
    virtual void setNativeChargeLimit(std::int64_t limit, FlagTextReply reply) = 0;
    virtual void clearNativeChargeLimitWithReply(FlagTextReply reply) = 0;
    virtual void getNativeChargeLimitWithReply(IntegerReply reply) = 0;
    virtual void setSystemSmartCharging(bool enabled, FlagTextReply reply) = 0;
    virtual void getSystemSmartChargingStateWithReply(FlagFlagTextReply reply) = 0;
    // This reply has no message value, so its failure form cannot carry the not-connected text.
    virtual void readInstantPowerTelemetryWithReply(TelemetryReply reply) = 0;
    virtual void postDarwinNotification(const std::string& name, FlagReply reply) = 0;
    virtual void setClamshellSleepDisabled(bool disabled, FlagTextReply reply) = 0;
    virtual void getClamshellSleepDisabledWithReply(FlagReply reply) = 0;
    // Position 28, the last one, which matches the 29 entries of kHelperSelectors.
    virtual void restoreOriginalSMCValuesWithReply(IntegerTextReply reply) = 0;
};

}  // namespace kelvara::shared
