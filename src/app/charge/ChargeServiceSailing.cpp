// Sailing: while the adapter is in, the charge climbs to the upper bound,
// is discharged down to the lower one, and climbs again.
#include "app/charge/ChargeService.h"
#include "app/charge/ChargeSettingRanges.h"

namespace kelvara::app {

using platform::PropertyValue;
namespace ranges = ChargeSettingRanges;

// While a discharge is forced the Mac runs from its battery and reports no
// external power, but still describes the adapter plugged into it.
bool ChargeService::isAdapterConnected(const BatteryStatus& status) const {
    return status.isPluggedIn || (isDischarging() && status.adapterWattage > 0);
}

void ChargeService::enableSailingMode() {
    if (isSailingModeEnabled()) return;
    if (!isControlAvailable()) return;
    auto battery = batteryService_.lock();
    if (!battery || !isAdapterConnected(battery->status())) {
        lastError = std::string("请连接电源后再开启航海模式");
        return;
    }
    isSailingModeEnabled = true;
    write("isSailingModeEnabled", PropertyValue::boolean(true));
    isSailingPaused = false;
    sailingPauseReason = std::nullopt;
    checkSailingControl();
    updateChargeMode();
}

void ChargeService::disableSailingMode() {
    if (!isSailingModeEnabled()) return;
    isSailingModeEnabled = false;
    write("isSailingModeEnabled", PropertyValue::boolean(false));
    sailingPhase = SailingPhase::idle;
    isSailingPaused = false;
    sailingPauseReason = std::nullopt;
    checkChargeControl();
    updateChargeMode();
}

void ChargeService::setSailingUpperLimit(std::int64_t value) {
    const std::int64_t next = ranges::sailingUpper(value, sailingLowerLimit(), effectiveMinLimit());
    if (next == sailingUpperLimit()) return;
    sailingUpperLimit = next;
    write("sailingUpperLimit", PropertyValue::integer(next));
    if (isSailingModeEnabled()) checkSailingControl();
}

void ChargeService::setSailingLowerLimit(std::int64_t value) {
    const std::int64_t next = ranges::sailingLower(value, sailingUpperLimit());
    if (next == sailingLowerLimit()) return;
    sailingLowerLimit = next;
    write("sailingLowerLimit", PropertyValue::integer(next));
    if (isSailingModeEnabled()) checkSailingControl();
}

void ChargeService::runSailingStep(const BatteryStatus& status) {
    // The pause and its reason change only when they differ, so a pause
    // that lasts publishes nothing new at each status.
    auto pause = [this](const char* reason) {
        if (isSailingPaused() && sailingPauseReason() == std::optional<std::string>(reason)) return;
        isSailingPaused = true;
        sailingPauseReason = std::string(reason);
        updateChargeMode();
    };
    if (!isAdapterConnected(status)) {
        if (!isSailingPaused()) pause("电源已断开");
        return;
    }
    // Its own test, whether heat protection is on or not, and with no
    // recovery margin: it sends nothing, so there is nothing to undo.
    if (status.temperature >= overheatThreshold()) {
        pause("电池温度过高");
        return;
    }
    if (isSailingPaused()) {
        isSailingPaused = false;
        sailingPauseReason = std::nullopt;
        updateChargeMode();
    }
    checkSailingControl();
}

void ChargeService::checkSailingControl() {
    auto battery = batteryService_.lock();
    if (!battery) return;
    const BatteryStatus status = battery->status();
    if (!isAdapterConnected(status)) return;
    const double level = status.percentage;
    const auto upper = static_cast<double>(sailingUpperLimit());
    const auto lower = static_cast<double>(sailingLowerLimit());

    if (level < kSailingSafetyFloor) {
        if (sailingPhase() != SailingPhase::charging) sailingPhase = SailingPhase::charging;
        if (isDischarging() || !isChargingEnabled()) {
            lastSailingRequestAt_ = main_.now();
            endDischargeAndCharge();
        }
        return;
    }
    if (level >= upper && sailingPhase() != SailingPhase::discharging) {
        sailingPhase = SailingPhase::discharging;
        if (!isDischarging()) {
            lastSailingRequestAt_ = main_.now();
            startForcedDischarge();
        }
        return;
    }
    if (level <= lower && sailingPhase() != SailingPhase::charging) {
        sailingPhase = SailingPhase::charging;
        if (!isChargingEnabled()) {
            lastSailingRequestAt_ = main_.now();
            endDischargeAndCharge();
        }
        return;
    }
    reassertSailingPhase(level);
}

// A request of the phase can be lost (a failed reply, a heat pause that
// ended the discharge), and the phase alone never asks again; so the actual
// state is held against the phase now and then.
void ChargeService::reassertSailingPhase(double level) {
    if (debounceWorkItem_) return;
    const MonoTime now = main_.now();
    if (lastSailingRequestAt_ && now - *lastSailingRequestAt_ < seconds(kSailingReassertInterval)) return;
    if (sailingPhase() == SailingPhase::discharging && !isDischarging() &&
        level > static_cast<double>(sailingLowerLimit())) {
        lastSailingRequestAt_ = now;
        startForcedDischarge();
    } else if (sailingPhase() == SailingPhase::charging && isDischarging()) {
        lastSailingRequestAt_ = now;
        endDischargeAndCharge();
    }
}

void ChargeService::startForcedDischarge() {
    debouncedApply([](ChargeService& self) { self.performEnableDischarge(true); }, kRequestTries);
}

void ChargeService::endDischargeAndCharge() {
    // The queue keeps one request; charging on ends a running discharge
    // before it asks for charging, so the later request covers both.
    if (isDischarging()) disableDischarge();
    if (!isChargingEnabled()) enableCharging();
}

}  // namespace kelvara::app
