#pragma once
// The application's side of the helper's sleep behaviour: keeps the user's
// sleep mode and flags, pushes them with the charge limit to the helper
// whenever they may have changed, shows whether the helper keeps the Mac
// awake, and has the engine look again after a wake.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/charge/ChargeService.h"
#include "app/charge/SleepMode.h"
#include "app/charge/XPCClient.h"
#include "app/model/BatteryService.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "platform/SystemEvents.h"
#include "platform/UserDefaults.h"

namespace kelvara::app {

class SleepService {
public:
    static constexpr const char* kSleepModeKey = "sleepMode";
    static constexpr const char* kStopChargingOnSleepKey = "stopChargingOnSleep";
    static constexpr const char* kPreventSleepAboveLimitKey = "preventSleepAboveLimit";
    static constexpr double kStatusQueryInterval = 15.0;
    static constexpr double kRecheckAfterWake = 1.0;

    // chargeService and systemEvents must outlive the service.
    SleepService(Executor& main, ChargeService& chargeService, std::shared_ptr<BatteryService> batteryService,
                 std::shared_ptr<XPCClient> xpcClient, std::shared_ptr<platform::UserDefaults> defaults,
                 platform::SystemEvents& systemEvents);
    SleepService(const SleepService&) = delete;
    SleepService& operator=(const SleepService&) = delete;

    Published<bool> isSleeping{false};
    Published<SleepMode> sleepMode{SleepMode::continueMode};
    Published<bool> isSleepPrevented{false};
    Published<bool> stopChargingOnSleep{true};
    Published<bool> preventSleepAboveLimit{false};

    void setSleepMode(SleepMode mode);
    void setStopChargingOnSleep(bool enabled);

    bool effectiveStopCharging() const {
        return stopChargingOnSleep() || sleepMode() == SleepMode::stopCharging;
    }
    bool effectivePreventSleep() const {
        return preventSleepAboveLimit() || sleepMode() == SleepMode::preventSleep;
    }

private:
    void loadPreferences();
    void pushSleepBehaviorConfig();
    void querySleepPreventionStatusIfNeeded();
    void handleSystemEvent(platform::SystemEvent event);

    Executor& main_;
    ChargeService& chargeService_;
    std::shared_ptr<BatteryService> batteryService_;
    std::shared_ptr<XPCClient> xpcClient_;
    std::shared_ptr<platform::UserDefaults> defaults_;
    std::vector<Subscription> cancellables_;
    // Monotonic, so that a clock set back or forward neither stops the
    // queries nor lets them run early. None: never asked.
    std::optional<MonoTime> lastStatusQueryAt_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
