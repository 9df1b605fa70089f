// What the user asks of the limit: the limit itself, discharge to the
// limit, limits below 80 and top-up.
#include <algorithm>

#include "app/charge/ChargeService.h"
#include "app/charge/ChargeSettingRanges.h"
#include "base/Log.h"

namespace kelvara::app {

using platform::PropertyValue;
namespace ranges = ChargeSettingRanges;

// The lowest limit the user may keep, as ranges::minimumLimit derives it from native support and
// the below-80 setting; exitFullCharge restores to no less than this.
std::int64_t ChargeService::effectiveMinLimit() const {
    return ranges::minimumLimit(isNativeChargeLimitSupported(), allowChargeLimitsBelow80());
}

void ChargeService::setChargeLimit(std::int64_t value) {
    const bool native = isNativeChargeLimitSupported();
    // Incremented on every call, even with an unchanged value. This makes in-flight reconcile
    // reads and replies to a lift to 100 discard themselves.
    ++nativeIntentVersion_;
    if (value < 100 && isHighPowerModeActive()) isHighPowerModeActive = false;

    std::int64_t next;
    // Example: 70 becomes 80 on the native path, or when limits below 80 are off, with a notice
    // logged only when it changes. Any other value is clamped by ranges::chargeLimit.
    if (value < 80 && (native || !allowChargeLimitsBelow80())) {
        next = 80;
        std::string notice = native ? kNativeRefusalNotice : kHelperRefusalNotice;
        if (nativeLimitNotice() != notice) Log::writef("ChargeService", "%s", notice.c_str());
        nativeLimitNotice = notice;
    } else {
        next = ranges::chargeLimit(value);
        if (nativeLimitNotice()) nativeLimitNotice = std::nullopt;
    }

    // An outstanding target keeps the native reconcile from adopting the system's old value before
    // the loop writes this one.
    if (native && next != lastAppliedNativeLimit_) pendingNativeTarget_ = next;

    // An unchanged value does nothing on the helper path. On the native path it re-runs the loop
    // only when the link is lifted or the value is not yet held; for example, 80 asked for while
    // the system is lifted re-enables the link.
    if (next == chargeLimit()) {
        if (!native) return;
        if (!isNativeLinkDisabled() && next == lastAppliedNativeLimit_) return;
        if (isNativeLinkDisabled()) {
            isNativeLinkDisabled = false;
            write("isNativeLinkDisabled", PropertyValue::boolean(false));
        }
        checkChargeControl();
        return;
    }

    const std::int64_t minimum = effectiveMinLimit();
    // Entering full charge from a limit between the minimum and 99 remembers it. For example,
    // going from 85 to 100 stores 85 for exitFullCharge.
    if (next == 100 && chargeLimit() >= minimum && chargeLimit() <= 99) {
        fullChargeRestoreLimit = chargeLimit();
        write("fullChargeRestoreLimit", PropertyValue::integer(chargeLimit()));
    }
    chargeLimit = next;
    write("chargeLimit", PropertyValue::integer(next));
    if (next <= 99 && isNativeLinkDisabled()) {
        isNativeLinkDisabled = false;
        write("isNativeLinkDisabled", PropertyValue::boolean(false));
    }
    if (isSailingModeEnabled() && next != sailingUpperLimit()) setSailingUpperLimit(next);
    checkChargeControl();
}

// Turning discharge on first ends full charge, and high-power mode with it.
void ChargeService::setAutoDischarge(bool on) {
    if (on == autoDischargeEnabled()) return;
    if (on) {
        if (chargeLimit() >= 100) {
            Log::writef("ChargeService", "开启放电模式：互斥退出充满（还原至 %lld%%）",
                        static_cast<long long>(fullChargeRestoreLimit()));
            exitFullCharge();
        }
        if (isHighPowerModeActive()) isHighPowerModeActive = false;
    }
    autoDischargeEnabled = on;
    write("autoDischargeEnabled", PropertyValue::boolean(on));
    checkChargeControl();
}

void ChargeService::setAllowChargeLimitsBelow80(bool on) {
    if (on == allowChargeLimitsBelow80()) return;
    allowChargeLimitsBelow80 = on;
    write("allowChargeLimitsBelow80", PropertyValue::boolean(on));
    Log::writef("ChargeService", "低于 80%% 充电限制: %s", on ? "已开启" : "已关闭");
    // setChargeLimit(80) runs checkChargeControl itself, so the call below is skipped.
    if (!on && chargeLimit() <= 79) {
        setChargeLimit(80);
        return;
    }
    checkChargeControl();
}

// The unplugged notice takes precedence over the calibration notice; a battery service that is
// already gone counts as plugged in.
void ChargeService::postTopUpNotices() {
    auto battery = batteryService_.lock();
    if (battery && !battery->status().isPluggedIn) {
        notifications()->topUpWhileUnplugged();
    } else if (isCalibrating()) {
        notifications()->topUpWhileCalibration();
    }
}

void ChargeService::toggleFullCharge() {
    if (chargeLimit() >= 100) {
        exitFullCharge();
        return;
    }
    postTopUpNotices();
    setChargeLimit(100);
}

void ChargeService::activateFullCharge() {
    if (chargeLimit() >= 100) return;
    postTopUpNotices();
    setChargeLimit(100);
}

void ChargeService::exitFullCharge() {
    // Examples: a stored 70 with a minimum of 80 gives 80, a stored 95 gives 95, and a stored 100
    // gives 99, so leaving full charge never stays at 100.
    setChargeLimit(std::min<std::int64_t>(std::max(fullChargeRestoreLimit(), effectiveMinLimit()), 99));
}

}  // namespace kelvara::app
