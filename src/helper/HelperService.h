#pragma once
// The object the helper exports on every accepted connection: the SMC
// commands (charging, discharge, the MagSafe light, raw keys, telemetry,
// restore, removal), low-power mode through pmset, and the thin handlers
// that forward to the power-behaviour and native-limit controllers. One
// instance serves every connection; handlers of different connections may
// run at the same time.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "helper/PmsetRunner.h"
#include "helper/PowerBehaviorController.h"
#include "helper/SMCController.h"
#include "platform/DarwinNotifications.h"
#include "shared/HelperProtocol.h"
#include "shared/NativeChargeLimitController.h"

namespace kelvara::helper {

class HelperService final : public shared::HelperProtocol {
public:
    struct Dependencies {
        SMCController* smc = nullptr;
        PowerBehaviorController* power = nullptr;
        std::shared_ptr<PmsetRunner> pmset;
        // Each may be null: the calls that need it then fail.
        std::shared_ptr<platform::DarwinNotifications> darwinNotifications;
        std::shared_ptr<shared::NativeChargeLimitController> nativeLimit;
        // The short version of the running helper.
        std::function<std::string()> version;
        // Ends the process; called last by the removal handler.
        std::function<void(int status)> terminate;
    };

    // Opens the SMC; a failure is retried by every later SMC method.
    explicit HelperService(Dependencies dependencies);
    HelperService(const HelperService&) = delete;
    HelperService& operator=(const HelperService&) = delete;

    // The process-wide service over the shared controllers, made on first
    // use (the first accepted connection) and never destroyed.
    static HelperService& shared();
    static Dependencies processDependencies();

    bool smcConnected() const;

    // The client that asked for the forced discharge is gone for good: ends
    // the discharge and forgets that it was wanted. Nothing when none is.
    void endAbandonedDischarge();

    void pingWithReply(shared::TextReply reply) override;
    void getHelperVersionWithReply(shared::TextReply reply) override;
    void getBatteryDataWithReply(shared::TextReply reply) override;
    void enableChargingWithReply(shared::FlagTextReply reply) override;
    void disableChargingWithReply(shared::FlagTextReply reply) override;
    void enableDischargeWithReply(shared::FlagTextReply reply) override;
    void disableDischargeWithReply(shared::FlagTextReply reply) override;
    void readSMCKey(const std::string& key, shared::FlagTextDataReply reply) override;
    void writeSMCKey(const std::string& key, const shared::HelperData& data, shared::FlagTextReply reply) override;
    void enableLowPowerModeWithReply(shared::FlagTextReply reply) override;
    void disableLowPowerModeWithReply(shared::FlagTextReply reply) override;
    void uninstallHelperWithReply(shared::FlagTextReply reply) override;
    void setMagSafeLEDMode(const std::string& mode, shared::FlagTextReply reply) override;
    void configureSleepBehaviorWithStopChargingOnSleep(bool stopChargingOnSleep, bool preventSleepAboveLimit,
                                                       std::int64_t chargeLimit, shared::FlagTextReply reply) override;
    void getSleepPreventionStatusWithReply(shared::FlagReply reply) override;
    void getChargingStateWithReply(shared::FlagFlagTextReply reply) override;
    void getLowPowerModeStatusWithReply(shared::FlagTextReply reply) override;
    void setLowPowerMode(bool enabled, bool onBattery, shared::FlagTextReply reply) override;
    void getLowPowerModeSettingsWithReply(shared::ThreeFlagsTextReply reply) override;
    void setNativeChargeLimit(std::int64_t limit, shared::FlagTextReply reply) override;
    void clearNativeChargeLimitWithReply(shared::FlagTextReply reply) override;
    void getNativeChargeLimitWithReply(shared::IntegerReply reply) override;
    void setSystemSmartCharging(bool enabled, shared::FlagTextReply reply) override;
    void getSystemSmartChargingStateWithReply(shared::FlagFlagTextReply reply) override;
    void readInstantPowerTelemetryWithReply(shared::TelemetryReply reply) override;
    void postDarwinNotification(const std::string& name, shared::FlagReply reply) override;
    void setClamshellSleepDisabled(bool disabled, shared::FlagTextReply reply) override;
    void getClamshellSleepDisabledWithReply(shared::FlagReply reply) override;
    void restoreOriginalSMCValuesWithReply(shared::IntegerTextReply reply) override;

private:
    // With smcMutex_ held: opens the SMC unless the service already has it.
    bool ensureSMCConnectionLocked();
    void runControlCommand(shared::FlagTextReply reply, const std::function<bool()>& apply, const char* success,
                           const char* failure);
    PmsetResult runPmset(const std::vector<std::string>& arguments);

    Dependencies deps_;
    SMCController& smc_;
    PowerBehaviorController& power_;
    // Serialises the service's SMC work with its desired-state updates, so
    // the state recorded is the state of the last write.
    mutable std::mutex smcMutex_;
    bool smcConnected_ = false;
};

}  // namespace kelvara::helper
