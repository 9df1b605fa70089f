// The system's own charge limit (Apple silicon, macOS 26.4 and later): the
// firmware holds the limit, set and read inside this process. Every request
// is tried once more through the helper client's in-process request, and
// both answer within a time-out, so the in-flight flags here always come
// down again.
#include "app/charge/ChargeService.h"
#include "app/charge/XPCClient.h"
#include "base/Format.h"
#include "base/Log.h"

namespace kelvara::app {

using platform::PropertyValue;
using NativeResult = shared::NativeChargeLimitController::Result<shared::NativeChargeLimitController::Snapshot>;

namespace {

// The limit the firmware actually enforces: a disabled limit counts as 100, so {enabled=false,
// limit=80} gives 100 and {enabled=true, limit=85} gives 85.
int effectiveLimit(const shared::NativeChargeLimitController::Snapshot& s) { return s.enabled ? s.limit : 100; }

// The only values this engine adopts from the system or leaves standing when reconciling; a read
// of 79 or 101 is treated as set by something other than this engine.
bool isAcceptedLimit(std::int64_t v) { return v >= 80 && v <= 100; }

}  // namespace

// Reads through nativeDirect_ first, and only a failed read falls back to the helper client's
// readNativeChargeState, which answers the same completion. Once the service is gone, the direct
// failure is reported as it is and no helper request is made.
void ChargeService::readNativeStateDirect(NativeLimitRequest::Completion completion) {
    nativeDirect_.read([alive = lifetime_.weak(), xpc = xpcClient_, completion](const NativeResult& first) {
        if (first.ok() || alive.expired()) {
            completion(first);
            return;
        }
        xpc->readNativeChargeState(completion);
    });
}

// Writes have the same fallback. A direct success is confirmed at once. A direct failure is
// retried through the helper. If both fail, the message carries the helper's text followed by the
// direct error in parentheses.
void ChargeService::setNativeLimitDirect(std::int64_t limit, Completion completion) {
    const int target = static_cast<int>(limit);
    nativeDirect_.set(target, [alive = lifetime_.weak(), xpc = xpcClient_, target, completion](const NativeResult& r) {
        if (r.ok()) {
            // The confirmation quotes the effective limit of the snapshot the controller returns,
            // not the requested target.
            completion(true, format("系统充电上限已确认：%d%%", effectiveLimit(r.value())));
            return;
        }
        const std::string direct = r.error().localizedDescription();
        if (alive.expired()) {
            completion(false, direct);
            return;
        }
        xpc->setNativeChargeLimit(target, [completion, direct](bool success, std::string text) {
            if (success) {
                completion(true, std::move(text));
            } else {
                completion(false, text + "（App 直连失败：" + direct + "）");
            }
        });
    });
}

// Probes the system at most once per kNativeProbeInterval, and never while a probe is already out.
// Only a successful probe sets nativeControlReady_, which every write path below requires.
void ChargeService::initializeNativeChargeControl() {
    if (!isNativeChargeLimitSupported() || nativeProbeInFlight_) return;
    const MonoTime now = main_.now();
    if (lastNativeProbeAt_ && now - *lastNativeProbeAt_ < seconds(kNativeProbeInterval)) return;
    nativeProbeInFlight_ = true;
    lastNativeProbeAt_ = now;
    readNativeStateDirect(onMain([](ChargeService& self, const NativeResult& result) {
        self.nativeProbeInFlight_ = false;
        if (!result.ok()) {
            self.nativeLimitNotice = "无法确认系统充电上限：" + result.error().localizedDescription();
            return;
        }
        self.nativeLimitNotice = std::nullopt;
        self.nativeControlReady_ = true;
        self.isControlAvailable = true;
        // setChargeLimit increments nativeIntentVersion_. The system's value is therefore adopted
        // only until the user first asks for a limit in this run; after that, the loop applies the
        // user's limit instead.
        if (self.nativeIntentVersion_ == 0) self.synchronizeNativeSnapshot(result.value());
        self.checkChargeControl();
    }));
}

// Makes the system's value the engine's own. For example, enabled at 85 becomes chargeLimit 85,
// the limit is held and charging is off. A disabled limit becomes 100, the limit is not active,
// charging is on and the lifted link is stored. An out-of-range value sets lastAppliedNativeLimit_
// to -1, so nothing counts as held, and raises a notice.
void ChargeService::synchronizeNativeSnapshot(const NativeSnapshot& snapshot) {
    // The snapshot now defines the state, so any outstanding target is dropped.
    pendingNativeTarget_.reset();
    const int v = effectiveLimit(snapshot);
    if (!isAcceptedLimit(v)) {
        isNativeLimitActive = false;
        lastAppliedNativeLimit_ = -1;
        nativeLimitNotice = format("系统充电上限为 %d%%，超出可接管范围（80–100%%）。", v) +
                            "若其他充电管理工具正在运行（如参考软件 Stavio），请退出其中一个。";
    } else {
        chargeLimit = v;
        write("chargeLimit", PropertyValue::integer(v));
        isNativeLimitActive = snapshot.enabled && v < 100;
        lastAppliedNativeLimit_ = v;
        isChargingEnabled = !isNativeLimitActive();
        setNativeLinkDisabled(v == 100);
        nativeLimitNotice = std::nullopt;
    }
    updateChargeMode();
}

// Periodically checks that the system still holds what this engine last applied. It is skipped
// while a write, a read or a target is outstanding, and while calibration or an overheat pause
// owns the limit. It runs at most once per kNativeReconcileInterval.
void ChargeService::reconcileNativeChargeLimitIfNeeded() {
    if (!nativeControlReady_ || pendingNativeTarget_ || isReconciling_ || isApplying_ || isCalibrating() ||
        isOverheatPaused()) {
        return;
    }
    // While a pause holds the system at its lowest value, that value is not
    // the user's: it must not be adopted.
    if (nativePause_) return;
    const MonoTime now = main_.now();
    if (lastReconcileAt_ && now - *lastReconcileAt_ < seconds(kNativeReconcileInterval)) return;
    lastReconcileAt_ = now;
    isReconciling_ = true;
    // The intent version is captured so that a read which lands after a new setChargeLimit is
    // discarded rather than overriding the newer request.
    const std::int64_t intent = nativeIntentVersion_;
    readNativeStateDirect(onMain([intent](ChargeService& self, const NativeResult& result) {
        self.isReconciling_ = false;
        if (self.isApplying_ || self.pendingNativeTarget_ || self.nativeIntentVersion_ != intent || !result.ok()) {
            return;
        }
        const NativeSnapshot& s = result.value();
        // A disabled or acceptable value resets the reassert counter, and it is adopted only when
        // it differs from the last applied value. For example, a limit changed to 90 elsewhere
        // while 85 was applied becomes the engine's 90.
        if (!s.enabled || isAcceptedLimit(s.limit)) {
            self.nativeReassertAttempts_ = 0;
            if (effectiveLimit(s) != self.lastAppliedNativeLimit_) self.synchronizeNativeSnapshot(s);
            return;
        }
        // A value only another tool sets: written back a few times, then
        // left alone until an acceptable read.
        if (s.limit == self.lastAppliedNativeLimit_) return;
        // At most kNativeReassertLimit write-backs follow. The counter resets only on a read
        // handled by the branch above.
        if (++self.nativeReassertAttempts_ > kNativeReassertLimit) return;
        // Clearing the last applied value lets applyNativeChargeLimitIfNeeded get past its
        // "already held" return and write chargeLimit again, still subject to its retry interval.
        self.lastAppliedNativeLimit_ = -1;
        self.applyNativeChargeLimitIfNeeded();
    }));
}

// Runs when a write lands. If chargeLimit changed while the write was out, its outcome is dropped,
// and the loop is re-run so that it writes the new limit; false tells the caller to stop.
bool ChargeService::nativeWriteStillCounts(std::int64_t limit) {
    if (chargeLimit() == limit) return true;
    lastAppliedNativeLimit_ = -1;
    checkChargeControl();
    return false;
}

// Records a confirmed hold: the firmware now stops charging at the limit, so charging and
// discharge are both off on this side, the link is active and any error is cleared.
void ChargeService::nativeLimitHeld(std::int64_t limit) {
    isNativeLimitActive = true;
    lastAppliedNativeLimit_ = limit;
    pendingNativeTarget_.reset();
    setNativeLinkDisabled(false);
    isChargingEnabled = false;
    isDischarging = false;
    lastError = std::nullopt;
}

// Writes chargeLimit unless it is already held; in that case it only ends an unwanted discharge
// and clears a stale error. The same limit is not retried within kNativeRetryInterval, while a
// different limit is written at once.
void ChargeService::applyNativeChargeLimitIfNeeded() {
    const std::int64_t limit = chargeLimit();
    if (isNativeLinkDisabled()) setNativeLinkDisabled(false);
    if (isNativeLimitActive() && limit == lastAppliedNativeLimit_) {
        if (isDischarging() && !autoDischargeEnabled()) disableDischarge();
        if (lastError()) {
            lastError = std::nullopt;
            updateChargeMode();
        }
        return;
    }
    if (!nativeControlReady_ || isApplying_) return;
    const MonoTime now = main_.now();
    if (limit == lastNativeAttemptLimit_ && lastNativeAttemptAt_ &&
        now - *lastNativeAttemptAt_ < seconds(kNativeRetryInterval)) {
        return;
    }
    lastNativeAttemptAt_ = now;
    lastNativeAttemptLimit_ = limit;
    writeNativeLimit(limit, format("系统已确认充电上限：%lld%%", static_cast<long long>(limit)), true);
}

// Overheat and sleep inhibit take the pause path, which writes the lowest value. Otherwise
// chargeLimit is written, and a failure here leaves isNativeLimitActive unchanged.
void ChargeService::performDisableChargingNative() {
    if (isOverheatPaused() || sleepInhibitPreviouslyCharging_) {
        pauseChargingNative();
        return;
    }
    if (!nativeControlReady_ || isApplying_) return;
    const std::int64_t limit = chargeLimit();
    writeNativeLimit(limit, format("已联动系统充电上限：%lld%%（由系统固件执行）", static_cast<long long>(limit)), false);
}

// isApplying_ and pendingNativeTarget_ are set before the request. Together they keep every other
// write and the reconcile off until the reply runs on the main executor.
void ChargeService::writeNativeLimit(std::int64_t limit, std::string heldLine, bool failureEndsHold) {
    isApplying_ = true;
    pendingNativeTarget_ = limit;
    setNativeLimitDirect(limit, onMain([limit, heldLine = std::move(heldLine), failureEndsHold](
                                           ChargeService& self, bool success, const std::string& text) {
        // Cleared before nativeWriteStillCounts, so the checkChargeControl it may trigger is not
        // blocked by this finished write.
        self.isApplying_ = false;
        if (!self.nativeWriteStillCounts(limit)) return;
        if (success) {
            self.nativeLimitHeld(limit);
            Log::write("ChargeService", heldLine);
        } else {
            // The target stays outstanding, which holds off the reconcile
            // until a later write succeeds.
            if (failureEndsHold) self.isNativeLimitActive = false;
            self.lastError = text;
        }
        self.updateChargeMode();
    }));
}

void ChargeService::pauseChargingNative() {
    if (!nativeControlReady_ || isApplying_) return;
    // Writing the engine's limit would change nothing when the system is
    // lifted to 100, and the battery would go on charging: the pause always
    // writes the lowest value the system takes.
    const std::int64_t limit = chargeLimit();
    // Records whether the system was lifted (link disabled or limit 100) and the intent at that
    // moment, so that performEnableChargingNative can restore the right state.
    nativePause_ = NativePause{isNativeLinkDisabled() || limit >= 100, nativeIntentVersion_};
    // With -1, neither the apply path nor the reconcile treats the pause value as the engine's
    // held limit.
    lastAppliedNativeLimit_ = -1;
    lastNativeAttemptAt_ = main_.now();
    lastNativeAttemptLimit_ = kNativePauseLimit;
    isApplying_ = true;
    pendingNativeTarget_ = kNativePauseLimit;
    setNativeLimitDirect(kNativePauseLimit, onMain([limit](ChargeService& self, bool success, const std::string& text) {
        self.isApplying_ = false;
        // The target is dropped on both outcomes. After a failed pause, it is nativePause_ alone
        // that keeps the reconcile off.
        self.pendingNativeTarget_.reset();
        // Compares against the chargeLimit captured when the pause began, so a limit changed
        // during the write supersedes the reply.
        if (!self.nativeWriteStillCounts(limit)) return;
        if (success) {
            self.isChargingEnabled = false;
            self.isDischarging = false;
            Log::writef("ChargeService", "已联动系统充电上限：%lld%%（由系统固件执行）",
                        static_cast<long long>(kNativePauseLimit));
        } else {
            // Not shown: the pause is best effort, and the system keeps the
            // limit it had.
            Log::writef("ChargeService", "暂停充电未能写入系统充电上限：%s", text.c_str());
        }
        self.updateChargeMode();
    }));
}

void ChargeService::performEnableChargingNative() {
    if (!nativeControlReady_ || isApplying_) return;
    if (nativePause_) {
        // The end of a pause restores what was in force: the lift to 100, or
        // the engine's limit, held again rather than lifted. A limit asked
        // for during the pause decides instead.
        const NativePause pause = *nativePause_;
        nativePause_.reset();
        // Example: a pause begun while lifted, with no new request since, lifts to 100 again. If
        // the user asked for 90 during the pause, the intent differs, 90 is below 100, and 90 is
        // applied instead.
        const bool lift = pause.intent == nativeIntentVersion_ ? pause.wasLifted : chargeLimit() >= 100;
        if (!lift) {
            applyNativeChargeLimitIfNeeded();
            return;
        }
    }
    const MonoTime now = main_.now();
    // Repeated lifts to 100 are throttled like other writes, by kNativeRetryInterval.
    if (lastNativeAttemptLimit_ == 100 && lastNativeAttemptAt_ &&
        now - *lastNativeAttemptAt_ < seconds(kNativeRetryInterval)) {
        return;
    }
    lastNativeAttemptLimit_ = 100;
    lastNativeAttemptAt_ = now;
    isApplying_ = true;
    const std::int64_t intent = nativeIntentVersion_;
    pendingNativeTarget_ = 100;
    setNativeLimitDirect(100, onMain([intent](ChargeService& self, bool success, const std::string& text) {
        self.isApplying_ = false;
        // A limit requested while the lift was out makes this reply moot; clearing the last
        // applied value lets the loop write the newer limit.
        if (self.nativeIntentVersion_ != intent) {
            self.lastAppliedNativeLimit_ = -1;
            self.checkChargeControl();
            return;
        }
        if (success) {
            self.isNativeLimitActive = false;
            self.lastAppliedNativeLimit_ = 100;
            self.pendingNativeTarget_.reset();
            // Stores that the system is lifted to 100 and left to its own charging.
            self.setNativeLinkDisabled(true);
            self.isChargingEnabled = true;
            self.isDischarging = false;
            self.lastError = std::nullopt;
            Log::write("ChargeService", "已解除系统充电上限联动，系统按默认策略充电");
        } else {
            self.lastError = text;
        }
        self.updateChargeMode();
    }));
}

// The default is written only when the value actually changes.
void ChargeService::setNativeLinkDisabled(bool disabled) {
    if (isNativeLinkDisabled() == disabled) return;
    isNativeLinkDisabled = disabled;
    write("isNativeLinkDisabled", PropertyValue::boolean(disabled));
}

}  // namespace kelvara::app
