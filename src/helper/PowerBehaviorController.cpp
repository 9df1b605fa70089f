#include "helper/PowerBehaviorController.h"

#include "base/Log.h"
#include "helper/SMCController.h"
#include "platform/SimulationRoot.h"

namespace kelvara::helper {

namespace {

constexpr const char* kComponent = "KelvaraHelper";

const char* onOff(bool b) { return b ? "开" : "关"; }

}  // namespace

PowerBehaviorController::PowerBehaviorController(SMCController& smc, std::filesystem::path configDirectory)
    : smc_(smc), configDirectory_(std::move(configDirectory)) {
    loadConfig();
}

PowerBehaviorController& PowerBehaviorController::shared() {
    static PowerBehaviorController* instance = new PowerBehaviorController(
        SMCController::shared(), platform::SimulationRoot::map("/Library/Application Support/Kelvara"));
    return *instance;
}

void PowerBehaviorController::loadConfig() {
    // A missing or damaged file leaves the defaults, silently.
    auto loaded = SleepBehaviorFile::load(configDirectory_ / SleepBehaviorFile::kFileName);
    if (!loaded) return;
    {
        std::lock_guard lock(mutex_);
        config_ = *loaded;
    }
    Log::writef(kComponent, "已加载持久化睡眠配置（停充: %s, 防睡眠: %s, 限制: %lld%%）",
                onOff(loaded->stopChargingOnSleep), onOff(loaded->preventSleepAboveLimit),
                static_cast<long long>(loaded->chargeLimit));
}

PowerBehaviorController::Config PowerBehaviorController::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void PowerBehaviorController::configure(const Config& config) {
    std::lock_guard configuring(configureMutex_);
    {
        std::lock_guard lock(mutex_);
        config_ = config;
    }
    if (auto error = SleepBehaviorFile::save(configDirectory_ / SleepBehaviorFile::kFileName, config)) {
        Log::write(kComponent, "持久化睡眠配置失败: " + *error);
    }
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
