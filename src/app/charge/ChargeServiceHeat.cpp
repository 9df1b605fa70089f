// Heat protection, which pauses charging while the battery is hot, and the
// once-per-run warning that the level stands above the limit.
#include <cmath>
#include <random>

#include "app/charge/ChargeService.h"
#include "app/charge/ChargeSettingRanges.h"
#include "base/Format.h"
#include "base/Log.h"

namespace kelvara::app {

using platform::PropertyValue;
namespace ranges = ChargeSettingRanges;

namespace {

// A random UUID in its standard upper-case text form.
std::string freshUuid() {
    // Seeded once per thread from random_device; every later call on that thread draws from the
    // same sequence.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uint64_t high = generator();
    std::uint64_t low = generator();
    // Forces bits 12–15 of the high word to 4 and the top two bits of the low word to binary 10,
    // so the string is a valid version 4, variant 1 UUID.
    high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;    // variant 1
    // The fields are split 32, 16 and 16 bits from the high word and 16 and 48 bits from the low
    // word, which gives the 8-4-4-4-12 hex groups.
    return format("%08llX-%04llX-%04llX-%04llX-%012llX", static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xFFFF), static_cast<unsigned long long>(high & 0xFFFF),
                  static_cast<unsigned long long>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
}

}  // namespace

void ChargeService::setOverheatProtection(bool enabled) {
    if (enabled == isOverheatProtectionEnabled()) return;
    isOverheatProtectionEnabled = enabled;
    write("isOverheatProtectionEnabled", PropertyValue::boolean(enabled));
    // Switching protection off lifts any active pause; switching it on checks the temperature
    // right away.
    if (!enabled) {
        if (isOverheatPaused()) recoverFromOverheat();
    } else {
        checkOverheatProtection();
    }
}

void ChargeService::setOverheatThreshold(double value) {
    const double next = ranges::overheatThreshold(value);
    if (next == overheatThreshold()) return;
    overheatThreshold = next;
    write("overheatThreshold", PropertyValue::real(next));
    // Keeps the recovery threshold below the pause threshold. Example: a threshold lowered to 40
    // with recovery at 42 pulls recovery to 37, through ranges::overheatRecovery.
    if (overheatRecoveryThreshold() >= next) setOverheatRecoveryThreshold(next - 3.0);
    checkOverheatProtection();
}

void ChargeService::setOverheatRecoveryThreshold(double value) {
    const double next = ranges::overheatRecovery(value, overheatThreshold());
    if (next == overheatRecoveryThreshold()) return;
    overheatRecoveryThreshold = next;
    write("overheatRecoveryThreshold", PropertyValue::real(next));
    checkOverheatProtection();
}

// The two thresholds form a hysteresis band: a pause starts at or above overheatThreshold and ends
// at or below the recovery threshold. Between them the current state stays. Nothing is checked
// during calibration.
void ChargeService::checkOverheatProtection() {
    if (!isOverheatProtectionEnabled() || isCalibrating()) return;
    auto battery = batteryService_.lock();
    if (!battery) return;
    const double temperature = battery->status().temperature;
    // No reading neither starts nor ends a pause.
    if (!(temperature > 0)) return;
    if (temperature >= overheatThreshold()) {
        if (!isOverheatPaused()) triggerOverheatProtection();
    } else if (temperature <= overheatRecoveryThreshold()) {
        if (isOverheatPaused()) recoverFromOverheat();
    }
}

void ChargeService::triggerOverheatProtection() {
    if (isOverheatPaused()) return;
    // Saved so recoverFromOverheat can restore charging and discharging as they were.
    overheatPreviouslyCharging_ = isChargingEnabled();
    overheatPreviouslyDischarging_ = isDischarging();
    isOverheatPaused = true;
    if (isNativeLimitActive()) {
        // 80 is the lowest the system takes: below it the battery still
        // charges during the pause.
        if (isDischarging()) disableDischarge();
        setNativeLimitDirect(80, nullptr);
        // −1 matches no real limit, so the next apply after recovery writes the user's limit again
        // instead of treating it as already set.
        lastAppliedNativeLimit_ = -1;
    } else if (isDischarging()) {
        // Ending a discharge leaves the charge key as it was before it, so
        // charging is switched off after it in the same request.
        debouncedApply(
            [](ChargeService& self) {
                self.performDisableDischarge([](ChargeService& s) { s.performDisableCharging(); });
            },
            kRequestTries);
    } else if (isChargingEnabled()) {
        disableCharging();
    }
    updateChargeMode();
}

void ChargeService::recoverFromOverheat() {
    if (!isOverheatPaused()) return;
    isOverheatPaused = false;
    if (isNativeLimitActive()) {
        lastAppliedNativeLimit_ = -1;
        applyNativeChargeLimitIfNeeded();
    } else if (overheatPreviouslyCharging_) {
        enableCharging();
    }
    // The discharge comes back through enableDischarge, which still requires auto-discharge to be
    // on.
    if (overheatPreviouslyDischarging_) enableDischarge();
    updateChargeMode();
    // Runs a full control pass at once, without waiting for the next tick.
    checkChargeControl();
}

void ChargeService::checkOverchargeOnLaunchIfNeeded() {
    if (hasCheckedOverchargeOnLaunch_) return;
    auto battery = batteryService_.lock();
    if (!battery) return;
    const BatteryStatus status = battery->status();
    const double level = status.percentage;
    const std::int64_t limit = chargeLimit();
    // The flag is set only when the warning fires, so a failed condition is tried again on the
    // next call. Example: limit 80 with a tolerance of 1 warns at 81.5 % but not at 81 %. A limit
    // of 100 never warns.
    if (!std::isfinite(level) || level <= 0 || !status.isPluggedIn || limit > 99 ||
        !(level > static_cast<double>(limit) + overchargeTolerance_) || isCalibrating() || isSailingModeEnabled()) {
        return;
    }
    hasCheckedOverchargeOnLaunch_ = true;
    Log::writef("ChargeService", "启动过充检测：当前 %.1f%% 高于上限 %d%%", level, static_cast<int>(limit));
    postOverchargeNotification(level, limit);
    if (autoDischargeEnabled() && !isDischarging()) enableDischarge();
}

void ChargeService::postOverchargeNotification(double percentage, std::int64_t limit) {
    // An injected center from hooks_ takes precedence over the system one; with neither available,
    // nothing is posted.
    auto center = hooks_.notificationCenter ? hooks_.notificationCenter : platform::UserNotificationCenter::current();
    if (!center) return;
    const char* ending = autoDischargeEnabled() ? "%。正在放电回落到限制值。" : "%。开启「自动放电」后将自动回落到限制值。";
    platform::NotificationRequest request;
    // A fresh UUID per request keeps each posted warning separate.
    request.identifier = "overcharge-on-launch-" + freshUuid();
    request.content.title = "电量已高于充电上限";
    // The level is truncated for display, so 81.9 shows as 81.
    request.content.body = format("当前电量 %lld%%，高于设定的上限 %lld", static_cast<long long>(std::trunc(percentage)),
                                  static_cast<long long>(limit)) +
                           ending;
    request.content.defaultSound = true;
    center->add(std::move(request));
}

}  // namespace kelvara::app
