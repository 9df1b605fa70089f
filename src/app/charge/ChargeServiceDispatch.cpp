// Requests to the helper: one debounced request at a time, one command in
// flight, and a periodic check that the helper still does what we believe.
#include "app/charge/ChargeService.h"
#include "app/charge/XPCClient.h"
#include "base/Log.h"

namespace kelvara::app {

// The early return applies only when charging is on and no discharge runs. Passing true tags the
// queued request as charging-on, so cancelQueuedChargingOn can withdraw it.
void ChargeService::enableCharging() {
    if (isChargingEnabled() && !isDischarging()) return;
    debouncedApply(
        [](ChargeService& self) {
            // Charging on never replaces ending a discharge: the discharge
            // is stopped first and charging asked for after its reply.
            if (self.isDischarging()) {
                // Charging is asked for only in the success reply of the discharge stop, so a
                // failed stop leaves charging off.
                self.performDisableDischarge([](ChargeService& s) { s.performEnableCharging(); });
            } else {
                self.performEnableCharging();
            }
        },
        kRequestTries, true);
}

void ChargeService::disableCharging() {
    // The high-power flag is cleared even when the early return below sends nothing.
    if (isHighPowerModeActive()) isHighPowerModeActive = false;
    if (!isChargingEnabled() && !isDischarging()) return;
    debouncedApply([](ChargeService& self) { self.performDisableCharging(); }, kRequestTries);
}

void ChargeService::enableDischarge() {
    // enableDischarge needs auto-discharge enabled now, and performEnableDischarge checks it again
    // when the request is sent. The unplugged notice goes out before the request is even queued.
    if (isDischarging() || !autoDischargeEnabled()) return;
    auto battery = batteryService_.lock();
    if (battery && !battery->status().isPluggedIn) notifications()->dischargeWhileUnplugged();
    debouncedApply([](ChargeService& self) { self.performEnableDischarge(); }, kRequestTries);
}

void ChargeService::disableDischarge() {
    if (!isDischarging()) return;
    debouncedApply([](ChargeService& self) { self.performDisableDischarge(); }, kRequestTries);
}

// There is one debounce slot: each call cancels the pending item, so only the latest action runs,
// kDebounceInterval seconds later. If a command is still in flight when the item fires, it reposts
// with one try fewer. Example: with retriesLeft 3 and the service busy each time, the tries run 3,
// 2, 1, and then the request is dropped. Once handedBack_ is set, nothing is queued.
void ChargeService::debouncedApply(Action action, int retriesLeft, bool chargingOn) {
    if (handedBack_) return;
    if (debounceWorkItem_) main_.cancel(*debounceWorkItem_);
    debounceChargesOn_ = chargingOn;
    debounceWorkItem_ = main_.postAfter(seconds(kDebounceInterval), [this, alive = lifetime_.weak(),
                                                                     action = std::move(action), retriesLeft,
                                                                     chargingOn] {
        if (alive.expired()) return;
        // The slot is cleared before the action runs, so the action can queue a new request of its
        // own.
        debounceWorkItem_.reset();
        debounceChargesOn_ = false;
        if (!isApplying_) {
            action(*this);
        } else if (retriesLeft >= 2) {
            debouncedApply(action, retriesLeft - 1, chargingOn);
        }
    });
}

// Cancels the pending item only when it is a charging-on request, so a queued discharge or
// charging-off request survives.
void ChargeService::cancelQueuedChargingOn() {
    if (!debounceWorkItem_ || !debounceChargesOn_) return;
    main_.cancel(*debounceWorkItem_);
    debounceWorkItem_.reset();
    debounceChargesOn_ = false;
}

void ChargeService::cancelQueuedRequests() {
    for (auto* item : {&debounceWorkItem_, &holdRetryWorkItem_}) {
        if (*item) main_.cancel(**item);
        item->reset();
    }
}

void ChargeService::performEnableCharging() {
    // With native limit support and a limit of 80 or more, the native path takes over and skips
    // the isApplying_ gate used here.
    if (isNativeChargeLimitSupported() && chargeLimit() >= 80) {
        performEnableChargingNative();
        return;
    }
    // Only one command is in flight at a time: a second call while one is out is dropped, not
    // queued.
    if (isApplying_) return;
    isApplying_ = true;
    xpcClient_->enableCharging(commandReply([](ChargeService& self, bool success, std::string message) {
        self.handleChargingReply(true, success, message);
    }));
}

void ChargeService::performDisableCharging() {
    if (isNativeChargeLimitSupported() && chargeLimit() >= 80) {
        performDisableChargingNative();
        return;
    }
    if (isApplying_) return;
    isApplying_ = true;
    xpcClient_->disableCharging(commandReply([](ChargeService& self, bool success, std::string message) {
        self.handleChargingReply(false, success, message);
    }));
}

// Shared by the charging on and off replies. A success also clears isDischarging, and a failure
// goes to noteCommandFailed, which may take control away.
void ChargeService::handleChargingReply(bool enable, bool success, const std::string& message) {
    isApplying_ = false;
    if (success) {
        isChargingEnabled = enable;
        isDischarging = false;
        lastError = std::nullopt;
        noteCommandSucceeded();
        updateChargeMode();
    } else {
        noteCommandFailed(message);
    }
}

void ChargeService::noteCommandSucceeded() {
    // Control comes back only when it was lost to a failed command, never when it was lost for
    // another reason.
    if (!controlLostToFailure_) return;
    controlLostToFailure_ = false;
    if (!isControlAvailable()) isControlAvailable = true;
}

void ChargeService::noteCommandFailed(const std::string& message) {
    lastError = message;
    // While the native limit is active, a failure records the error but keeps control available.
    if (isNativeLimitActive()) return;
    isControlAvailable = false;
    // A refusal on a live link is one failed write, not a lost helper.
    controlLostToFailure_ = xpcClient_->isConnected();
}

void ChargeService::performEnableDischarge(bool forSailing) {
    if (isApplying_) return;
    // Sailing skips the auto-discharge setting. The target below is used only in the log line.
    if (!autoDischargeEnabled() && !forSailing) return;
    isApplying_ = true;
    // Logged as the request goes out: the callers ask again on every check
    // until the discharge runs, and only this one request is sent.
    std::int64_t target = chargeLimit();
    if (forSailing) target = isCalibrating() ? calibrationDischargeTarget() : sailingLowerLimit();
    auto battery = batteryService_.lock();
    Log::writef("ChargeService", "开始主动放电：目标限额 %lld%%，当前 %.1f%%", static_cast<long long>(target),
                battery ? battery->status().percentage : -1.0);
    xpcClient_->enableDischarge(commandReply([](ChargeService& self, bool success, std::string message) {
        self.isApplying_ = false;
        if (success) {
            self.isChargingEnabled = false;
            self.isDischarging = true;
            self.lastError = std::nullopt;
            self.noteCommandSucceeded();
            self.updateChargeMode();
        } else {
            self.lastError = message;
            Log::writef("ChargeService", "启动放电失败：%s", message.c_str());
            // Runs directly, not through the debounce. isApplying_ is already cleared, so the
            // charging-off command goes out at once.
            self.performDisableCharging();
        }
    }));
}

void ChargeService::performDisableDischarge(Action afterSuccess) {
    if (isApplying_) return;
    // With a follow-up and no running discharge, the follow-up runs at once. Without a follow-up,
    // the stop command is sent even when no discharge is recorded. A failed reply drops the
    // follow-up.
    if (afterSuccess && !isDischarging()) {
        afterSuccess(*this);
        return;
    }
    isApplying_ = true;
    xpcClient_->disableDischarge(
        commandReply([afterSuccess](ChargeService& self, bool success, std::string message) {
            self.isApplying_ = false;
            if (success) {
                self.isDischarging = false;
                self.lastError = std::nullopt;
                self.noteCommandSucceeded();
                self.updateChargeMode();
                if (afterSuccess) afterSuccess(self);
            } else {
                self.lastError = message;
            }
        }));
}

void ChargeService::maybeReconcileSMCState() {
    // On hardware with a native limit, the check is delegated. Otherwise the read is skipped while
    // charging is meant to differ from the plain setting: during a native limit, a discharge, a
    // calibration or an overheat pause.
    if (isNativeChargeLimitSupported()) {
        reconcileNativeChargeLimitIfNeeded();
        return;
    }
    if (isReconciling_ || isNativeLimitActive() || isDischarging() || isCalibrating() || isOverheatPaused()) return;
    const MonoTime now = main_.now();
    // The charging state is read at most once per kReconcileInterval, and the time is recorded
    // before the read goes out.
    if (lastReconcileAt_ && now - *lastReconcileAt_ < seconds(kReconcileInterval)) return;
    lastReconcileAt_ = now;
    isReconciling_ = true;
    xpcClient_->getChargingState(
        onMain([](ChargeService& self, bool success, bool charging, std::string /*message*/) {
            self.isReconciling_ = false;
            if (!success) return;
            self.noteCommandSucceeded();
            // These states are checked again because they may have changed while the read was out;
            // a command sent in between would also make the read stale.
            if (self.isApplying_ || self.isDischarging() || self.isCalibrating() || self.isOverheatPaused()) return;
            // A read sent before the sleep and answered after it sees the
            // helper's pause for the sleep, which is no drift to correct.
            auto battery = self.batteryService_.lock();
            if (battery && battery->isSystemSleeping()) return;
            if (charging == self.isChargingEnabled()) return;
            Log::writef("ChargeService", "状态对账：SMC 实际(%s) 与本地期望(%s) 不一致，重新下发",
                        charging ? "充电" : "禁充", self.isChargingEnabled() ? "充电" : "禁充");
            // The expected state is sent again directly, not debounced, and the send still obeys
            // the isApplying_ gate.
            if (self.isChargingEnabled()) {
                self.performEnableCharging();
            } else {
                self.performDisableCharging();
            }
        }));
}

}  // namespace kelvara::app
