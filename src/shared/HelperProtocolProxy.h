#pragma once
// The application's side of the wire: a HelperProtocol whose calls are
// encoded and handed to a transport (the XPC remote proxy in the programs,
// a loopback in tests). A call the transport reports as failed, or whose
// reply does not match the method, gets the method's failure reply: no
// value for the single-value replies, otherwise false/0/empty with the
// not-connected text.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shared/HelperProtocol.h"

namespace kelvara::shared {

// Must call done exactly once: with the reply values, or with none when
// the call failed on the link.
using HelperTransport = std::function<void(const std::string& selector, nlohmann::json args,
                                           std::function<void(std::optional<nlohmann::json> replyValues)> done)>;

class HelperProtocolProxy final : public HelperProtocol {
public:
    explicit HelperProtocolProxy(HelperTransport transport) : transport_(std::move(transport)) {}

    void pingWithReply(TextReply reply) override;
    void getHelperVersionWithReply(TextReply reply) override;
    void getBatteryDataWithReply(TextReply reply) override;
    void enableChargingWithReply(FlagTextReply reply) override;
    void disableChargingWithReply(FlagTextReply reply) override;
    void enableDischargeWithReply(FlagTextReply reply) override;
    void disableDischargeWithReply(FlagTextReply reply) override;
    void readSMCKey(const std::string& key, FlagTextDataReply reply) override;
    void writeSMCKey(const std::string& key, const HelperData& data, FlagTextReply reply) override;
    void enableLowPowerModeWithReply(FlagTextReply reply) override;
    void disableLowPowerModeWithReply(FlagTextReply reply) override;
    void uninstallHelperWithReply(FlagTextReply reply) override;
    void setMagSafeLEDMode(const std::string& mode, FlagTextReply reply) override;
    void configureSleepBehaviorWithStopChargingOnSleep(bool stopChargingOnSleep, bool preventSleepAboveLimit,
                                                       std::int64_t chargeLimit, FlagTextReply reply) override;
    void getSleepPreventionStatusWithReply(FlagReply reply) override;
    void getChargingStateWithReply(FlagFlagTextReply reply) override;
    void getLowPowerModeStatusWithReply(FlagTextReply reply) override;
    void setLowPowerMode(bool enabled, bool onBattery, FlagTextReply reply) override;
    void getLowPowerModeSettingsWithReply(ThreeFlagsTextReply reply) override;
    void setNativeChargeLimit(std::int64_t limit, FlagTextReply reply) override;
    void clearNativeChargeLimitWithReply(FlagTextReply reply) override;
    void getNativeChargeLimitWithReply(IntegerReply reply) override;
    void setSystemSmartCharging(bool enabled, FlagTextReply reply) override;
    void getSystemSmartChargingStateWithReply(FlagFlagTextReply reply) override;
    void readInstantPowerTelemetryWithReply(TelemetryReply reply) override;
    void postDarwinNotification(const std::string& name, FlagReply reply) override;
    void setClamshellSleepDisabled(bool disabled, FlagTextReply reply) override;
    void getClamshellSleepDisabledWithReply(FlagReply reply) override;
    void restoreOriginalSMCValuesWithReply(IntegerTextReply reply) override;

private:
    template <class... R, class... A>
    void call(const char* selector, std::function<void(R...)> reply, const A&... args);

    HelperTransport transport_;
};

}  // namespace kelvara::shared
