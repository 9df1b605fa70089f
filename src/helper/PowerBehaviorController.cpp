/*
 * Keeps the SMC charge and discharge keys in line with a desired charging state across sleep and
 * wake, and holds or drops a prevent-system-sleep assertion. The desired state and the sleep
 * config share mutex_. The config is saved to a file in configDirectory_ and loaded back at
 * construction, along with the lid-closed record. When power services are given, the constructor
 * registers for power messages and starts a repeating timer on the main loop. Both lead to
 * evaluateSleepPrevention, which decides on the calling thread and hands creation or release to
 * the serial assertion queue; only queued work touches the assertion ID, its creation time and the
 * watchdog counter. Without power services no sleep machinery starts.
 */
#include "helper/PowerBehaviorController.h"

#include <unistd.h>

#include "base/Log.h"
#include "helper/ClamshellStateFile.h"
#include "helper/SMCController.h"
#include "platform/SimulationRoot.h"

namespace kelvara::helper {

namespace {

constexpr const char* kPowerBehaviorComponent = "KelvaraHelper";

const char* onOff(bool b) { return b ? "开" : "关"; }

// The root domain's set-clamshell-sleep-state method.
constexpr std::uint32_t kClamshellSleepStateMethod = 12;

constexpr const char* kAssertionQueueLabel = "com.kelvara.helper.sleep-assertion";
constexpr const char* kDischargeReason = "Kelvara: 放电中，睡眠会中断放电";
constexpr const char* kAboveLimitReason = "Kelvara: 电量高于充电限制，暂缓睡眠以保护电池";

// Checks between two comparisons with the system's own assertion list.
constexpr int kReconcileEvery = 5;

// A function-local static, so services set before the first shared() call reach the controller;
// shared() copies them once, so anything set later is never seen.
std::optional<PowerBehaviorController::PowerServices>& sharedPowerServices() {
    static std::optional<PowerBehaviorController::PowerServices> services;
    return services;
}

}  // namespace

PowerBehaviorController::PowerBehaviorController(SMCController& smc, std::filesystem::path configDirectory,
                                                 std::optional<PowerServices> power)
    : smc_(smc), configDirectory_(std::move(configDirectory)), power_(power) {
    if (power_) {
        // The queue exists only with power services; evaluateSleepPrevention and the timer never
        // run without them, so a null queue is never used.
        assertionQueue_ = power_->assertionExecutor
                              ? std::make_unique<SerialQueue>(kAssertionQueueLabel, *power_->assertionExecutor)
                              : std::make_unique<SerialQueue>(kAssertionQueueLabel);
    }
    // Both files are read before registering, so the first power message or timer tick already
    // sees the persisted settings.
    loadConfig();
    loadClamshellState();
    if (power_) {
        registerForSystemPower();
        startEvaluationTimer();
    }
}

// emplace replaces any earlier value.
void PowerBehaviorController::setSharedPowerServices(PowerServices power) { sharedPowerServices().emplace(power); }

PowerBehaviorController& PowerBehaviorController::shared() {
    // Built from whatever services were set at that moment and never deleted, so the returned
    // reference stays valid for the rest of the process.
    static PowerBehaviorController* instance =
        new PowerBehaviorController(SMCController::shared(),
                                    platform::SimulationRoot::map("/Library/Application Support/Kelvara"),
                                    sharedPowerServices());
    return *instance;
}

// Needs power_; it is only reached from the assertion paths, which exist only with power services.
MonoTime PowerBehaviorController::now() const { return power_->mainLoop.now(); }

void PowerBehaviorController::registerForSystemPower() {
    registration_ = power_->systemPower.registerForSystemPower(
        power_->mainLoop, weakCapture(this, lifetime_, [](PowerBehaviorController& self, std::uint32_t message,
                                                           std::uint32_t notificationId) {
            self.powerEvent(message, notificationId);
        }));
    // A failed registration leaves registration_ empty, which acknowledge checks before each
    // reply.
    if (registration_) {
        Log::write(kPowerBehaviorComponent, "系统电源事件监听已启动");
    } else {
        Log::write(kPowerBehaviorComponent, "注册系统电源事件失败");
    }
}

void PowerBehaviorController::startEvaluationTimer() {
    evalTimer_ = std::make_unique<Timer>(power_->mainLoop);
    // Repeats every kEvalInterval seconds; each tick re-decides the assertion and then queues the
    // watchdog check behind that decision.
    evalTimer_->start(seconds(kEvalInterval), true, weakCapture(this, lifetime_, [](PowerBehaviorController& self) {
                          self.evaluateSleepPrevention();
                          self.checkAssertionWatchdog();
                      }));
}

void PowerBehaviorController::powerEvent(std::uint32_t message, std::uint32_t notificationId) {
    // Can-sleep is allowed at once and never vetoed. Will-sleep is acknowledged only after the
    // charge write, so that write is tried before the system is released to sleep. Wake needs no
    // acknowledgement.
    switch (message) {
    case platform::kIOMessageCanSystemSleep:
        acknowledge(notificationId);
        break;
    case platform::kIOMessageSystemWillSleep:
        handleSystemWillSleep();
        acknowledge(notificationId);
        break;
    case platform::kIOMessageSystemHasPoweredOn:
        handleSystemDidWake();
        break;
    default:
        break;
    }
}

void PowerBehaviorController::acknowledge(std::uint32_t notificationId) {
    // A zero ID or no registration means there is nothing to acknowledge.
    if (notificationId == 0 || !registration_) return;
    registration_->allowPowerChange(notificationId);
}

void PowerBehaviorController::handleSystemWillSleep() {
    Log::write(kPowerBehaviorComponent, "系统即将睡眠");
    // In passthrough the charge-control key already holds 2.
    if (!config().stopChargingOnSleep || desiredState() == DesiredChargingState::passthrough) return;
    ensureSMCConnected();
    auto key = smc_.resolvedChargeControlKey();
    // stoppedChargingForSleep_ is set only when the write succeeds; after a failed write, wake
    // takes the other branch.
    if (key && smc_.writeUInt8(*key, 2)) {
        stoppedChargingForSleep_ = true;
        Log::write(kPowerBehaviorComponent, "睡眠前已停止充电");
    } else {
        Log::write(kPowerBehaviorComponent, "睡眠前停止充电失败");
    }
}

void PowerBehaviorController::handleSystemDidWake() {
    Log::write(kPowerBehaviorComponent, "系统已唤醒");
    // After a stop for sleep the desired state is always written again, even plain charging, to
    // undo the 2. Otherwise only passthrough and discharging are written again.
    if (stoppedChargingForSleep_) {
        stoppedChargingForSleep_ = false;
        ensureSMCConnected();
        Log::write(kPowerBehaviorComponent, reapplyDesiredState() ? "唤醒后已恢复期望充电状态" : "唤醒后恢复充电状态失败");
    } else if (desiredState() != DesiredChargingState::charging) {
        ensureSMCConnected();
        reapplyDesiredState();
    }
    evaluateSleepPrevention();
}

bool PowerBehaviorController::reapplyDesiredState() {
    // Charging writes 0 to the discharge key (if there is one, result ignored) and then 0 to the
    // charge key. Passthrough writes 2 to the charge key, and discharging writes 8 to the
    // discharge key. The result is that of the last write; a missing key gives false.
    switch (desiredState()) {
    case DesiredChargingState::charging: {
        if (auto discharge = smc_.dischargeControlKey()) smc_.writeUInt8(*discharge, 0);
        auto charge = smc_.resolvedChargeControlKey();
        return charge && smc_.writeUInt8(*charge, 0);
    }
    case DesiredChargingState::passthrough: {
        auto charge = smc_.resolvedChargeControlKey();
        return charge && smc_.writeUInt8(*charge, 2);
    }
    case DesiredChargingState::discharging: {
        auto discharge = smc_.dischargeControlKey();
        return discharge && smc_.writeUInt8(*discharge, 8);
    }
    }
    // Reached only with an enum value outside the three cases.
    return false;
}

void PowerBehaviorController::ensureSMCConnected() {
    // Connecting afresh also forgets both resolved keys.
    if (!smc_.isConnected()) smc_.connect();
}

// Only the first matching entry is read. A missing or non-integer CurrentCapacity gives nothing. A
// missing ExternalConnected keeps the struct's default, and a non-boolean one reads as false.
std::optional<PowerBehaviorController::BatterySnapshot> PowerBehaviorController::readBatterySnapshot() {
    auto entries = smc_.platform().iokit().matchingEntryProperties("AppleSmartBattery");
    if (entries.empty()) return std::nullopt;
    const auto& properties = entries.front();
    auto capacity = properties.find("CurrentCapacity");
    if (capacity == properties.end() || !capacity->second.asInteger()) return std::nullopt;
    BatterySnapshot snapshot;
    snapshot.level = static_cast<double>(*capacity->second.asInteger());
    if (auto external = properties.find("ExternalConnected"); external != properties.end()) {
        snapshot.externalConnected = external->second.asBoolean().value_or(false);
    }
    return snapshot;
}

void PowerBehaviorController::evaluateSleepPrevention() {
    // Counted even without power services.
    ++evaluations_;
    if (!power_) return;
    const Config cfg = config();
    const bool discharging = desiredState() == DesiredChargingState::discharging;
    // Discharging always wants the assertion. Otherwise it is wanted only when the setting is on,
    // the adapter is connected and the level reaches the limit. With a limit of 80: 80 on the
    // adapter holds it; 79, battery power or an unreadable battery releases it.
    bool wanted = discharging;
    if (!wanted && cfg.preventSleepAboveLimit) {
        auto snapshot = readBatterySnapshot();
        wanted = snapshot && snapshot->externalConnected &&
                 snapshot->level >= static_cast<double>(cfg.chargeLimit);
    }
    std::string reason = discharging ? kDischargeReason : kAboveLimitReason;
    // The queue orders this with the watchdog, so the assertion fields are only touched there;
    // work for a controller already gone is skipped.
    assertionQueue_->async([this, alive = lifetime_.weak(), wanted, reason = std::move(reason)] {
        if (alive.expired()) return;
        if (wanted) {
            createSleepAssertionIfNeeded(reason);
        } else {
            releaseSleepAssertion();
        }
    });
}

void PowerBehaviorController::createSleepAssertionIfNeeded(const std::string& reason) {
    // An assertion already held is kept as is, even if the reason has since changed from
    // above-limit to discharging.
    if (sleepAssertionID_ != 0) return;
    platform::IOPMAssertionID id = 0;
    // A zero ID counts as failure, as zero is the "none held" marker.
    if (power_->assertions.createWithName(platform::kIOPMAssertionTypePreventSystemSleep,
                                          platform::kIOPMAssertionLevelOn, reason,
                                          &id) != platform::kIOReturnSuccess ||
        id == 0) {
        return;  // the next evaluation tries again
    }
    sleepAssertionID_ = id;
    sleepAssertionCreatedAt_ = now();
    sleepPreventionActive_ = true;
    Log::write(kPowerBehaviorComponent, "已创建睡眠阻止断言（" + reason + "）");
}

void PowerBehaviorController::releaseSleepAssertion() {
    if (sleepAssertionID_ == 0) return;
    // The release result is not checked; local state is forgotten either way.
    power_->assertions.release(sleepAssertionID_);
    forgetSleepAssertion();
    Log::write(kPowerBehaviorComponent, "已释放睡眠阻止断言");
}

// Also used when the system has dropped the assertion: no release is sent, and the next evaluation
// that still wants it creates a new one.
void PowerBehaviorController::forgetSleepAssertion() {
    sleepAssertionID_ = 0;
    sleepAssertionCreatedAt_.reset();
    sleepPreventionActive_ = false;
}

void PowerBehaviorController::checkAssertionWatchdog() {
    assertionQueue_->async([this, alive = lifetime_.weak()] {
        if (alive.expired() || sleepAssertionID_ == 0) return;
        // Monotonic: a wall clock set forward or back must not shorten or stretch the hold.
        if (sleepAssertionCreatedAt_ && now() - *sleepAssertionCreatedAt_ > seconds(kAssertionMaxHoldDuration)) {
            Log::write(kPowerBehaviorComponent, "看门狗触发：睡眠阻止断言超时，强制释放");
            releaseSleepAssertion();
            return;
        }
        // The counter only moves while an assertion is held. Ticks one to four return here; the
        // fifth resets it and compares with the system's list.
        if (++assertionVerifyCounter_ < kReconcileEvery) return;
        assertionVerifyCounter_ = 0;
        if (!systemSeesOurAssertion()) {
            Log::write(kPowerBehaviorComponent, "看门狗对账：断言已被系统回收，清理本地 ID 待重建");
            forgetSleepAssertion();
        }
    });
}

bool PowerBehaviorController::systemSeesOurAssertion() {
    auto byProcess = power_->assertions.assertionsByProcess();
    // Keyed by this process's pid. No entry, a non-array value or any non-dictionary item gives
    // false. Otherwise it is true if any item is a prevent-system-sleep assertion, not necessarily
    // this ID.
    if (!byProcess) return true;  // no answer: assume it is still held
    auto entry = byProcess->find(static_cast<std::int64_t>(::getpid()));
    if (entry == byProcess->end()) return false;
    const platform::PropertyArray* list = entry->second.asArray();
    if (!list) return false;
    bool seen = false;
    for (const auto& item : *list) {
        if (!item.isDict()) return false;
        const platform::PropertyValue* type = item.find("AssertType");
        const std::string* text = type ? type->asString() : nullptr;
        if (text && *text == platform::kIOPMAssertionTypePreventSystemSleep) seen = true;
    }
    return seen;
}

void PowerBehaviorController::loadConfig() {
    // A missing or damaged file leaves the defaults, silently.
    auto loaded = SleepBehaviorFile::load(configDirectory_ / SleepBehaviorFile::kFileName);
    if (!loaded) return;
    {
        std::lock_guard lock(mutex_);
        // Only the assignment is under the lock; the log line uses the loaded copy.
        config_ = *loaded;
    }
    Log::writef(kPowerBehaviorComponent, "已加载持久化睡眠配置（停充: %s, 防睡眠: %s, 限制: %lld%%）",
                onOff(loaded->stopChargingOnSleep), onOff(loaded->preventSleepAboveLimit),
                static_cast<long long>(loaded->chargeLimit));
}

// Returned as a copy under the lock, so a caller's fields all come from one configuration.
PowerBehaviorController::Config PowerBehaviorController::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void PowerBehaviorController::configure(const Config& config) {
    // configureMutex_ covers both the update and the save, so saves land in the same order as the
    // in-memory changes. mutex_ is held only for the assignment, so readers are not kept waiting
    // on file I/O.
    std::lock_guard configuring(configureMutex_);
    {
        std::lock_guard lock(mutex_);
        config_ = config;
    }
    if (auto error = SleepBehaviorFile::save(configDirectory_ / SleepBehaviorFile::kFileName, config)) {
        Log::write(kPowerBehaviorComponent, "持久化睡眠配置失败: " + *error);
    }
}

PowerBehaviorController::DesiredCharging PowerBehaviorController::desiredCharging() const {
    std::lock_guard lock(mutex_);
    return desired_;
}

PowerBehaviorController::DesiredChargingState PowerBehaviorController::desiredState() const {
    auto d = desiredCharging();
    // Discharge wins: with both flags set the state is discharging.
    if (d.dischargeForced) return DesiredChargingState::discharging;
    if (d.chargeInhibited) return DesiredChargingState::passthrough;
    return DesiredChargingState::charging;
}

// The change runs on a copy under the lock, and evaluation runs only on a real change, after the
// lock is released, since evaluation reads the config and desired state through the same mutex.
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

std::string PowerBehaviorController::bootSession() const {
    // Empty when the value cannot be read; loadClamshellState never matches an empty session.
    return smc_.platform().systemInfo().stringValue("kern.bootsessionuuid").value_or("");
}

// The first root-domain entry with a boolean AppleClamshellCausesSleep decides, inverted:
// causes-sleep false means disabled. Without one the answer is unknown.
std::optional<bool> PowerBehaviorController::systemClamshellSleepDisabled() {
    for (const auto& entry : smc_.platform().iokit().matchingEntryProperties("IOPMrootDomain")) {
        auto it = entry.find("AppleClamshellCausesSleep");
        if (it == entry.end()) continue;
        if (auto causesSleep = it->second.asBoolean()) return !*causesSleep;
    }
    return std::nullopt;
}

void PowerBehaviorController::loadClamshellState() {
    const auto path = configDirectory_ / ClamshellStateFile::kFileName;
    auto loaded = ClamshellStateFile::load(path);
    if (loaded.damaged) {
        // What the helper changed is lost with the file: the system's own
        // setting stands in for it, so that the status and the hand-back at
        // removal still give back a Mac kept awake with the lid closed.
        const bool disabled = systemClamshellSleepDisabled().value_or(false);
        clamshellDisabledByUs_ = disabled;
        if (!disabled) return;
        Log::write(kPowerBehaviorComponent, "合盖禁睡记录已损坏：系统当前合盖不睡，按本程序的设置处理");
        if (auto error = ClamshellStateFile::save(path, ClamshellState{true, bootSession()})) {
            Log::write(kPowerBehaviorComponent, "持久化合盖禁睡状态失败: " + *error);
        }
        return;
    }
    const auto& state = loaded.state;
    // Whether the system keeps the setting across a reboot is its own business.
    clamshellDisabledByUs_ = state && state->disabledByUs && !state->bootSession.empty() &&
                             state->bootSession == bootSession();
}

bool PowerBehaviorController::setClamshellSleepDisabled(bool disabled) {
    platform::IOKit& iokit = smc_.platform().iokit();
    // Checked before opening, so a missing service is logged apart from an open failure.
    if (!iokit.hasMatchingService("IOPMrootDomain")) {
        Log::write(kPowerBehaviorComponent, "IOPMrootDomain 服务不存在");
        return false;
    }
    platform::io_connect_t connect = 0;
    if (iokit.serviceOpen("IOPMrootDomain", 0, &connect) != platform::kIOReturnSuccess || connect == 0) {
        Log::write(kPowerBehaviorComponent, "IOPMrootDomain 打开失败");
        if (connect != 0) iokit.serviceClose(connect);
        return false;
    }
    // Disabling sends 0 and enabling sends 1.
    const std::uint64_t input[] = {disabled ? 0u : 1u};
    const platform::kern_return_t kr = iokit.callScalarMethod(connect, kClamshellSleepStateMethod, input);
    if (kr != platform::kIOReturnSuccess) {
        Log::writef(kPowerBehaviorComponent, "合盖禁睡下发失败：0x%x", static_cast<unsigned>(kr));
    } else {
        // The flag and the file are updated together under clamshellMutex_, and only after the
        // call succeeded, so overlapping calls cannot leave the file disagreeing with the flag.
        std::lock_guard persisting(clamshellMutex_);
        clamshellDisabledByUs_ = disabled;
        if (auto error = ClamshellStateFile::save(configDirectory_ / ClamshellStateFile::kFileName,
                                                  ClamshellState{disabled, bootSession()})) {
            Log::write(kPowerBehaviorComponent, "持久化合盖禁睡状态失败: " + *error);
        }
        Log::writef(kPowerBehaviorComponent, "合盖禁睡已下发：%s", disabled ? "开（合盖不睡）" : "关（恢复默认）");
    }
    // The connection is closed on both outcomes.
    iokit.serviceClose(connect);
    return kr == platform::kIOReturnSuccess;
}

}  // namespace kelvara::helper
