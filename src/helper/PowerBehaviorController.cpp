#include "helper/PowerBehaviorController.h"

#include "base/Log.h"
#include "helper/SMCController.h"

namespace kelvara::helper {

PowerBehaviorController::PowerBehaviorController(SMCController& smc) : smc_(smc) {}

PowerBehaviorController& PowerBehaviorController::shared() {
    static PowerBehaviorController* instance = new PowerBehaviorController(SMCController::shared());
    return *instance;
}

PowerBehaviorController::Config PowerBehaviorController::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void PowerBehaviorController::setConfig(const Config& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
}

void PowerBehaviorController::saveConfig() {
    // Persisting the configuration comes with the sleep handling.
}

PowerBehaviorController::DesiredCharging PowerBehaviorController::desiredCharging() const {
    std::lock_guard lock(mutex_);
    return desired_;
}

PowerBehaviorController::DesiredChargingState PowerBehaviorController::desiredState() const {
    auto d = desiredCharging();
    if (d.dischargeForced) return DesiredChargingState::discharging;
    if (d.chargeInhibited) return DesiredChargingState::passthrough;
    return DesiredChargingState::charging;
}

bool PowerBehaviorController::updateDesired(const std::function<void(DesiredCharging&)>& change) {
    bool changed;
    {
        std::lock_guard lock(mutex_);
        DesiredCharging next = desired_;
        change(next);
        changed = next != desired_;
        desired_ = next;
    }
    if (changed) evaluateSleepPrevention();
    return changed;
}

void PowerBehaviorController::evaluateSleepPrevention() { ++evaluations_; }

bool PowerBehaviorController::setClamshellSleepDisabled(bool) { return false; }

}  // namespace kelvara::helper
