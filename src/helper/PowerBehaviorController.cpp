#include "helper/PowerBehaviorController.h"

#include "base/Log.h"
#include "helper/ClamshellStateFile.h"
#include "helper/SMCController.h"
#include "platform/SimulationRoot.h"

namespace kelvara::helper {

namespace {

constexpr const char* kComponent = "KelvaraHelper";

const char* onOff(bool b) { return b ? "开" : "关"; }

// The root domain's set-clamshell-sleep-state method.
constexpr std::uint32_t kClamshellSleepStateMethod = 12;

}  // namespace

PowerBehaviorController::PowerBehaviorController(SMCController& smc, std::filesystem::path configDirectory)
    : smc_(smc), configDirectory_(std::move(configDirectory)) {
    loadConfig();
    loadClamshellState();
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

std::string PowerBehaviorController::bootSession() const {
    return smc_.platform().systemInfo().stringValue("kern.bootsessionuuid").value_or("");
}

void PowerBehaviorController::loadClamshellState() {
    auto state = ClamshellStateFile::load(configDirectory_ / ClamshellStateFile::kFileName);
    // Whether the system keeps the setting across a reboot is its own business.
    clamshellDisabledByUs_ = state && state->disabledByUs && !state->bootSession.empty() &&
                             state->bootSession == bootSession();
}

bool PowerBehaviorController::setClamshellSleepDisabled(bool disabled) {
    platform::IOKit& iokit = smc_.platform().iokit();
    if (!iokit.hasMatchingService("IOPMrootDomain")) {
        Log::write(kComponent, "IOPMrootDomain 服务不存在");
        return false;
    }
    platform::io_connect_t connect = 0;
    if (iokit.serviceOpen("IOPMrootDomain", 0, &connect) != platform::kIOReturnSuccess || connect == 0) {
        Log::write(kComponent, "IOPMrootDomain 打开失败");
        if (connect != 0) iokit.serviceClose(connect);
        return false;
    }
    const std::uint64_t input[] = {disabled ? 0u : 1u};
    const platform::kern_return_t kr = iokit.callScalarMethod(connect, kClamshellSleepStateMethod, input);
    if (kr != platform::kIOReturnSuccess) {
        Log::writef(kComponent, "合盖禁睡下发失败：0x%x", static_cast<unsigned>(kr));
    } else {
        std::lock_guard persisting(clamshellMutex_);
        clamshellDisabledByUs_ = disabled;
        if (auto error = ClamshellStateFile::save(configDirectory_ / ClamshellStateFile::kFileName,
                                                  ClamshellState{disabled, bootSession()})) {
            Log::write(kComponent, "持久化合盖禁睡状态失败: " + *error);
        }
        Log::writef(kComponent, "合盖禁睡已下发：%s", disabled ? "开（合盖不睡）" : "关（恢复默认）");
    }
    iokit.serviceClose(connect);
    return kr == platform::kIOReturnSuccess;
}

}  // namespace kelvara::helper
