// Calibration: charge full, hold there, discharge to the target with the
// adapter connected, then charge back to the limit from before the run.
#include "app/charge/ChargeService.h"
#include "app/charge/ChargeSettingRanges.h"

namespace kelvara::app {

using platform::PropertyValue;
namespace ranges = ChargeSettingRanges;

// The run's progress is one 0–100 scale split by phase: charging covers 0–30, holding 30–50,
// discharging 50–80 and charging back 80–100. It refuses to start when a run is already active,
// control is unavailable or no adapter is connected; in the last case only lastError is set.
void ChargeService::startCalibration() {
    if (isCalibrating() || !isControlAvailable()) return;
    auto battery = batteryService_.lock();
    if (!battery || !isAdapterConnected(battery->status())) {
        lastError = std::string("请连接电源后再开始校准");
        return;
    }
    // These three values are what stopCalibration restores. They are taken before sailing is
    // switched off below, so the saved sailing flag is the user's own setting.
    calibrationPreChargeLimit_ = chargeLimit();
    calibrationPreAutoDischarge_ = autoDischargeEnabled();
    calibrationPreSailingEnabled_ = isSailingModeEnabled();
    if (isSailingModeEnabled()) {
        // Not stored: a restart during the run finds sailing on again.
        isSailingModeEnabled = false;
        sailingPhase = SailingPhase::idle;
    }
    isCalibrating = true;
    calibrationPhase = CalibrationPhase::charging;
    calibrationProgress = 0.0;
    calibrationDischargeStarted_ = false;
    calibrationHoldStartTime_.reset();
    // checkOverheatProtection returns early while isCalibrating is set, so no new pause can begin
    // during the run. Lifting a pause that is already running lets the charging request below go
    // through.
    if (isOverheatPaused()) recoverFromOverheat();
    setChargeLimit(100);
    enableCharging();
    updateChargeMode();
}

// Runs on each pass of checkChargeControl while a run is active and moves the phase forward from
// the battery level. Pulling the adapter at any phase ends the run through stopCalibration, which
// restores the saved settings.
void ChargeService::checkCalibrationControl() {
    if (!isCalibrating()) return;
    auto battery = batteryService_.lock();
    if (!battery) return;
    const BatteryStatus status = battery->status();
    if (!isAdapterConnected(status)) {
        stopCalibration();
        return;
    }
    const double level = status.percentage;
    const auto target = static_cast<double>(calibrationDischargeTarget());
    const auto before = static_cast<double>(calibrationPreChargeLimit_);
    const MonoTime now = main_.now();

    switch (calibrationPhase()) {
        case CalibrationPhase::charging:
            if (level >= kCalibrationFullLevel) {
                calibrationPhase = CalibrationPhase::holding;
                calibrationHoldStartTime_ = now;
                calibrationProgress = 30.0;
            } else {
                // Maps a level of 0–100 onto 0–30; at 50 % the progress is 15.
                calibrationProgress = level * 0.3;
            }
            break;
        case CalibrationPhase::holding: {
            // With no recorded start, as after a reset, this pass only records the time, and the
            // hold is counted from here.
            if (!calibrationHoldStartTime_) {
                calibrationHoldStartTime_ = now;
                break;
            }
            // Example: halfway through calibrationHoldDuration_, held / duration is 0.5 and the
            // progress is 30 + 0.5 × 20 = 40.
            const double held = Duration(now - *calibrationHoldStartTime_).count();
            if (held >= calibrationHoldDuration_) {
                calibrationPhase = CalibrationPhase::discharging;
                calibrationProgress = 50.0;
                // Charging stays allowed at 100 %, so the level falls to the
                // target only while the battery is discharged actively.
                if (level > target && !isDischarging()) {
                    // Marks the discharge as this run's own, so stopCalibration ends only a
                    // discharge the run started and leaves one it found running.
                    calibrationDischargeStarted_ = true;
                    startForcedDischarge();
                }
            } else {
                calibrationProgress = 30.0 + held / calibrationHoldDuration_ * 20.0;
            }
            break;
        }
        case CalibrationPhase::discharging:
            if (level <= target) {
                calibrationPhase = CalibrationPhase::chargingBack;
                calibrationProgress = 80.0;
                calibrationDischargeStarted_ = false;
                // One request: it ends the discharge before charging on.
                enableCharging();
            } else {
                // Example: target 20 and level 60 give 1 − 40/80 = 0.5, so the progress is 50 + 15
                // = 65.
                calibrationProgress = 50.0 + (1.0 - (level - target) / (100.0 - target)) * 30.0;
            }
            break;
        case CalibrationPhase::chargingBack:
            // The run ends when the level reaches the limit saved at start, not 100 %.
            if (level >= before) {
                completeCalibration();
            } else if (before - target > 0) {
                calibrationProgress = 80.0 + (level - target) / (before - target) * 20.0;
            } else {
                calibrationProgress = 100.0;
            }
            break;
        case CalibrationPhase::idle:
        case CalibrationPhase::completed:
            break;
    }
}

// Leaves isCalibrating set for kCalibrationCompletedDisplay seconds so the completed phase stays
// visible, then stopCalibration restores the settings. The weak lifetime check keeps the delayed
// call from running on a destroyed service, and the isCalibrating check skips it if the run has
// already stopped.
void ChargeService::completeCalibration() {
    if (!isCalibrating()) return;
    calibrationPhase = CalibrationPhase::completed;
    calibrationProgress = 100.0;
    const WallTime now = main_.wallNow();
    lastCalibrationDate = now;
    write("lastCalibrationDate", PropertyValue::date(now));
    main_.postAfter(seconds(kCalibrationCompletedDisplay), [this, alive = lifetime_.weak()] {
        if (!alive.expired() && isCalibrating()) stopCalibration();
    });
}

void ChargeService::stopCalibration() {
    if (!isCalibrating()) return;
    isCalibrating = false;
    calibrationPhase = CalibrationPhase::idle;
    calibrationProgress = 0.0;
    calibrationHoldStartTime_.reset();
    // A discharge the run started ends with it; anything the restored
    // settings ask for next replaces this request, and charging on or the
    // hold at the limit end a discharge first.
    if (calibrationDischargeStarted_ && isDischarging()) disableDischarge();
    calibrationDischargeStarted_ = false;
    // The settings are restored in this order, and the charge mode is recomputed afterwards.
    // Sailing is switched back on only when it was on before the run, because startCalibration
    // switched it off only in that case.
    setChargeLimit(calibrationPreChargeLimit_);
    setAutoDischarge(calibrationPreAutoDischarge_);
    if (calibrationPreSailingEnabled_) enableSailingMode();
    updateChargeMode();
}

void ChargeService::setCalibrationDischargeTarget(std::int64_t value) {
    // The value passes through ranges::calibrationTarget first. An unchanged result skips both the
    // assignment and the persisted write.
    const std::int64_t next = ranges::calibrationTarget(value);
    if (next == calibrationDischargeTarget()) return;
    calibrationDischargeTarget = next;
    write("calibrationDischargeTarget", PropertyValue::integer(next));
}

}  // namespace kelvara::app
