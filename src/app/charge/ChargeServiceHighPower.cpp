// High-power mode: a top-up to 100 % while the power source in use is one
// the policy names, and back to the previous limit when it no longer is.
#include "app/charge/ChargeService.h"
#include "base/Log.h"

namespace kelvara::app {

void ChargeService::setHighPowerMode(bool battery, bool adapter) {
    highPowerTargets_ = {battery, adapter};
    applyHighPowerModeForCurrentSource();
}

void ChargeService::applyHighPowerModeForCurrentSource() {
    if (highPowerTargetsProvider) highPowerTargets_ = highPowerTargetsProvider();
    auto battery = batteryService_.lock();
    const bool plugged = battery ? battery->status().isPluggedIn : true;
    const bool target = plugged ? highPowerTargets_.adapter : highPowerTargets_.battery;
    if (target && !isHighPowerModeActive()) {
        // Both requests pass the one debounce slot, which keeps only the
        // later: the charging-on request ends a running discharge itself
        // before it switches charging on.
        disableDischarge();
        if (!isChargingEnabled()) enableCharging();
        activateFullCharge();
        isHighPowerModeActive = true;
        Log::writef("ChargeService", "高功率模式开启（plugged=%d）", plugged ? 1 : 0);
    } else if (!target && isHighPowerModeActive()) {
        exitFullCharge();
        isHighPowerModeActive = false;
        Log::writef("ChargeService", "高功率模式关闭（plugged=%d）", plugged ? 1 : 0);
    }
}

}  // namespace kelvara::app
