// The decision step: charge, hold at the limit, or discharge down to it.
#include "app/charge/ChargeService.h"
#include "app/charge/XPCClient.h"
#include "app/model/AppleBatteryGaugingMonitor.h"
#include "base/Log.h"

namespace kelvara::app {

using platform::PropertyValue;

// The gates run in order: helper removal or hand-back, control availability, sleep, a command in
// flight, reconciliation, overheat and gauging. Then exactly one of calibration, sailing or normal
// control runs, in that priority.
void ChargeService::checkChargeControl() {
    if (isRemovingHelper_ || handedBack_) return;
    const bool native = isNativeChargeLimitSupported();
    // Native control is set up lazily, on the first pass that finds support without it.
    if (native && !nativeControlReady_) initializeNativeChargeControl();
    // After a failed command on a live link the loop keeps going, so the
    // next successful call can bring control back.
    if (!isControlAvailable() && !(controlLostToFailure_ && xpcClient_->isConnected())) return;
    auto battery = batteryService_.lock();
    // An asleep Mac runs no application: nothing here may undo what the
    // helper set for the sleep.
    if (!battery || battery->isSystemSleeping()) return;
    const BatteryStatus status = battery->status();
    // While a command is out, the pass changes nothing and the next pass decides again.
    if (isApplying_) return;

    // Reconciliation runs before the overheat check, and an active pause ends the pass before any
    // charge decision.
    maybeReconcileSMCState();
    checkOverheatProtection();
    if (isOverheatPaused()) return;

    auto* gauging = gaugingMonitor();
    if (gauging && gauging->isGaugingActive()) {
        // The deferral is logged once per gauging stretch; the flag is reset on the first pass
        // after gauging ends.
        if (!isGaugingDeferLogged_) {
            isGaugingDeferLogged_ = true;
            Log::write("ChargeService", "系统正在进行电池自动校准（gauging），挂起充电控制");
        }
        return;
    }
    isGaugingDeferLogged_ = false;

    if (isCalibrating()) {
        checkCalibrationControl();
        return;
    }

    if (isSailingModeEnabled()) {
        runSailingStep(status);
        return;
    }

    checkNormalChargeControl();
}

void ChargeService::checkNormalChargeControl() {
    auto battery = batteryService_.lock();
    if (!battery) return;
    const double level = battery->status().percentage;
    const double limit = static_cast<double>(chargeLimit());
    const bool native = isNativeChargeLimitSupported();

    // A limit of 100 turns auto-discharge off and persists it, since there is nothing above 100 to
    // discharge toward.
    if (chargeLimit() >= 100) {
        if (autoDischargeEnabled()) {
            autoDischargeEnabled = false;
            write("autoDischargeEnabled", PropertyValue::boolean(false));
            Log::write("ChargeService", "充满（100%）：互斥关闭放电模式");
        }
        if (native) {
            if (isDischarging()) disableDischarge();
            // Re-sending is skipped only when the native limit was last applied at 100, is
            // inactive and charging is on.
            const bool lifted = lastAppliedNativeLimit_ == 100 && !isNativeLimitActive() && isChargingEnabled();
            if (!lifted) performEnableChargingNative();
        } else if (isDischarging() || !isChargingEnabled()) {
            // One request: it ends the discharge first and only then asks
            // for charging, so the discharge really stops.
            enableCharging();
        }
        return;
    }

    if (native && chargeLimit() >= 80) {
        if (isNativeLinkDisabled() && !autoDischargeEnabled()) return;
        if (autoDischargeEnabled()) {
            // On the native path, a discharge starts only above limit + kNativeDischargeTolerance.
            // A level inside the band ends a running discharge and otherwise holds the native
            // limit.
            if (level > limit + kNativeDischargeTolerance) {
                if (!isDischarging()) {
                    applyNativeChargeLimitIfNeeded();
                    enableDischarge();
                }
            } else if (isDischarging()) {
                completeDischargeAtTarget();
            } else {
                const MonoTime now = main_.now();
                // Logged at most once per kIdleDischargeLogSpacing, and never while the level
                // reads 0 or below.
                if (level > 0 &&
                    (!lastIdleDischargeLogAt_ || now - *lastIdleDischargeLogAt_ > seconds(kIdleDischargeLogSpacing))) {
                    lastIdleDischargeLogAt_ = now;
                    Log::writef("ChargeService",
                                "放电开关已开但电量已在目标位：当前 %.1f%%，目标 %.0f%%（+0.5 容差），维持直通", level,
                                limit);
                }
                applyNativeChargeLimitIfNeeded();
            }
        } else if (isDischarging()) {
            disableDischarge();
        } else {
            applyNativeChargeLimitIfNeeded();
        }
        return;
    }

    // Software path. With auto-discharge on, a level above the limit discharges, and a level
    // exactly at the limit holds charging off.
    if (autoDischargeEnabled()) {
        if (level > limit) {
            if (!isDischarging()) enableDischarge();
            return;
        }
        if (isDischarging()) {
            completeDischargeAtTarget();
            return;
        }
        if (level == limit) {
            if (isChargingEnabled()) disableCharging();
            return;
        }
    }

    // Hysteresis: charging resumes only at or below limit − kHoldBand. Example: with a band of 3
    // and limit 80, it resumes at 77, the hold comes at 80, and 78–79.9 leaves the state as it is.
    if (level <= limit - kHoldBand) {
        if (isDischarging()) {
            disableDischarge();
        } else if (!isChargingEnabled()) {
            enableCharging();
        }
    } else if (level >= limit) {
        stopDischargeAndEnterBypass(kHoldTries);
    }
}

void ChargeService::completeDischargeAtTarget() {
    // Auto-discharge is one-shot: reaching the target turns it off and persists that before the
    // user is notified.
    if (!autoDischargeEnabled()) return;
    autoDischargeEnabled = false;
    write("autoDischargeEnabled", PropertyValue::boolean(false));
    Log::writef("ChargeService", "放电抵达限额 %lld%%：停止放电并转入直通供电（电源直接供电，电池不充不放）",
                static_cast<long long>(chargeLimit()));
    notifications()->dischargeCompleted(chargeLimit());
    stopDischargeAndEnterBypass(kHoldTries);
}

// Enters the hold: it stops a running discharge and then switches charging off, and does nothing
// when both are already off.
void ChargeService::stopDischargeAndEnterBypass(int retriesLeft) {
    // A limit lowered while charging-on waited in the queue must not switch
    // charging on after the battery is held.
    cancelQueuedChargingOn();
    if (!isDischarging() && !isChargingEnabled()) return;
    if (isApplying_) {
        // While a command is in flight, the call tries again after kHoldRetryInterval with one try
        // fewer, and gives up once fewer than 2 are left.
        if (retriesLeft < 2) return;
        auto retry = [this, alive = lifetime_.weak(), retriesLeft] {
            if (alive.expired()) return;
            holdRetryWorkItem_.reset();
            stopDischargeAndEnterBypass(retriesLeft - 1);
        };
        holdRetryWorkItem_ = main_.postAfter(seconds(kHoldRetryInterval), retry);
        return;
    }
    if (isDischarging()) {
        isApplying_ = true;
        xpcClient_->disableDischarge(commandReply([](ChargeService& self, bool success, std::string message) {
            self.isApplying_ = false;
            // The discharge counts as ended even on failure. A failure records its message only
            // when no earlier error is already shown, and the hold is written after it either way.
            self.isDischarging = false;
            if (success) {
                self.noteCommandSucceeded();
            } else if (!self.lastError()) {
                self.lastError = message;
            }
            self.enterBypass(true);
        }));
        return;
    }
    enterBypass();
}

void ChargeService::enterBypass(bool afterDischarge) {
    // The native path holds through the limit itself, not through the charge key.
    if (isNativeChargeLimitSupported() && chargeLimit() >= 80) {
        applyNativeChargeLimitIfNeeded();
        return;
    }
    // The discharge command leaves the charge key alone, so charging counted
    // as off only while the discharge ran: the hold is written anew.
    if (!isChargingEnabled() && !afterDischarge) {
        updateChargeMode();
        return;
    }
    // When busy, the call returns without a retry; a later pass of the loop tries again.
    if (isApplying_) return;
    isApplying_ = true;
    xpcClient_->disableCharging(commandReply([](ChargeService& self, bool success, std::string message) {
        self.isApplying_ = false;
        if (success) {
            self.isChargingEnabled = false;
            self.lastError = std::nullopt;
            self.noteCommandSucceeded();
        } else {
            self.lastError = message;
        }
        self.updateChargeMode();
    }));
}

}  // namespace kelvara::app
