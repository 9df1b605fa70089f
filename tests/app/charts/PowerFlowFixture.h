/*
 * Helpers that build battery snapshots and display states for the power-flow tests. live() fills
 * in live adapter, battery and load figures, withBreakdown() adds the per-component shares, and
 * fresh() marks a snapshot as current.
 */
#pragma once
// Battery snapshots for the power-flow diagram's tests.
#include "app/model/PowerDisplayState.h"

namespace kelvara::app::flowfixture {

// Live figures: adapter input, battery (positive while charging), load.
inline BatteryStatus live(bool plugged, bool supplying, double adapter, double battery, double load) {
    BatteryStatus s;
    s.isPluggedIn = plugged;
    s.isBatterySupplyingSystem = supplying;
    s.hasLivePowerTelemetry = true;
    s.adapterInputPower = adapter;
    s.batteryChargePower = battery;
    s.systemLoadPower = load;
    // Only a plugged-in battery that is not supplying the system and takes positive power counts
    // as charging.
    s.isCharging = plugged && !supplying && battery > 0;
    return s;
}

inline BatteryStatus withBreakdown(BatteryStatus s, double soc, double display, double usb, double other,
                                   bool estimated = false) {
    // SoC, display and USB are each flagged as present. The "other" share has no such flag here.
    s.hasPowerBreakdown = true;
    s.powerBreakdownIsEstimated = estimated;
    s.socPower = soc;
    s.hasSoCPower = true;
    s.displayPower = display;
    s.hasDisplayPower = true;
    s.usbPower = usb;
    s.hasUSBPower = true;
    s.otherPower = other;
    return s;
}

// Wraps the snapshot as fresh data, with the third field false.
inline PowerDisplayState fresh(BatteryStatus s) { return {s, PowerDataFreshness::fresh, false}; }

}  // namespace kelvara::app::flowfixture
