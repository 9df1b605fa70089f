/*
 * Advances the battery model in equal substeps of at most kLongestSubstep seconds. Each substep
 * works out the load and decides whether the firmware holds at its native limit. It then solves
 * the battery current from the power left over or missing at the pack's terminals, moves the
 * level, counts cycles and fade, and relaxes the temperature. After each substep the shown macOS
 * percentage creeps toward its target a point at a time.
 */
#include "sim/BatteryPhysics.h"

#include <algorithm>
#include <cmath>

namespace kelvara::sim {

double BatteryState::hardwarePercent() const {
    if (fullChargeCapacityMah <= 0) return 0;
    return std::clamp(levelMah / fullChargeCapacityMah * 100.0, 0.0, 100.0);
}

double BatteryState::healthPercent() const {
    if (designCapacityMah <= 0) return 0;
    // Not clamped: a full-charge capacity above design reads above 100.
    return fullChargeCapacityMah / designCapacityMah * 100.0;
}

BatteryState BatteryPhysics::initialState(const BatterySpec& battery, double hardwarePercent) {
    BatteryState s;
    s.designCapacityMah = battery.designCapacityMah;
    s.fullChargeCapacityMah = battery.fullChargeCapacityMah;
    // Nominal sits 1.5% of design above full charge: 4180 + 0.015 × 4400 = 4246 mAh.
    s.nominalCapacityMah = battery.fullChargeCapacityMah + 0.015 * battery.designCapacityMah;
    s.levelMah = s.fullChargeCapacityMah * std::clamp(hardwarePercent, 0.0, 100.0) / 100.0;
    s.cycleCount = battery.cycleCount;
    s.temperatureC = 29;
    s.ambientC = 25;
    s.voltage = openCircuitVoltage(s.levelMah / s.fullChargeCapacityMah);
    s.macPercent = macTargetPercent(s);
    return s;
}

double BatteryPhysics::openCircuitVoltage(double stateOfCharge) {
    double soc = std::clamp(stateOfCharge, 0.0, 1.0);
    // A lithium-ion cell from about 3.3 V empty to 4.35 V full, steeper at
    // both ends.
    double cell = 3.3 + 0.75 * soc + 0.15 * std::pow(soc, 6) - 0.15 * std::pow(1 - soc, 8) + 0.15;
    return kCells * cell;
}

double BatteryPhysics::maxChargeCurrentMa(const BatteryState& s) {
    double top = kMaxChargeRateC * s.fullChargeCapacityMah;
    double soc = s.fullChargeCapacityMah > 0 ? s.levelMah / s.fullChargeCapacityMah : 1;
    if (soc <= kTaperStartFraction) return top;
    // Above 80% the cap falls linearly to a floor: with 4180 mAh the top is 2926 mA, at 90% half
    // that (1463), and from 99.4% on the 3% floor, about 88 mA.
    double share = (1.0 - soc) / (1.0 - kTaperStartFraction);
    return top * std::max(kTaperFloor, share);
}

double BatteryPhysics::effectiveLoadWatts(const PowerInputs& in) {
    if (in.sleeping) return kSleepLoadWatts;
    double load = std::max(0.0, in.systemLoadWatts);
    // Closing the lid removes the backlight but never goes below the sleep load: 8 W becomes 5.5
    // W, 2 W becomes 0.4 W.
    if (in.lidClosed) load = std::max(kSleepLoadWatts, load - kBacklightWatts);
    return load;
}

int BatteryPhysics::macTargetPercent(const BatteryState& s) {
    if (s.fullyCharged) return 100;
    // Rounding is capped at 99, so 100 shows only when fullyCharged: 99.6% shows 99.
    int p = static_cast<int>(std::lround(s.hardwarePercent()));
    return std::clamp(p, 0, 99);
}

namespace {

// One short interval in which the flows are taken as constant.
void substep(BatteryState& s, const PowerInputs& in, double dt) {
    const double fcc = std::max(1.0, s.fullChargeCapacityMah);
    const double ocv = BatteryPhysics::openCircuitVoltage(s.levelMah / fcc);
    const double load = BatteryPhysics::effectiveLoadWatts(in);
    const bool adapterUsable = in.adapterConnected && !in.dischargeForced && in.adapterWatts > 0;
    const bool full = s.levelMah >= fcc - 0.5;
    const double nativeLimitMah = fcc * in.nativeLimitPercent / 100.0;
    // Hysteresis: with an 80% limit and 4180 mAh the hold starts at 3343.5 mAh and ends at or
    // below 78%, 3260.4 mAh; in between the previous state stands.
    if (in.nativeLimitPercent <= 0) {
        s.heldAtNativeLimit = false;
    } else if (s.levelMah >= nativeLimitMah - 0.5) {
        s.heldAtNativeLimit = true;
    } else if (s.levelMah <= fcc * (in.nativeLimitPercent - BatteryPhysics::kNativeLimitResumeBand) / 100.0) {
        s.heldAtNativeLimit = false;
    }
    const bool inhibited = in.chargeInhibited || s.heldAtNativeLimit;

    // The battery's power is taken at its terminals (open-circuit voltage
    // plus the drop across the pack), so that the adapter's input is the
    // load plus the battery's power to the watt.
    const double r = BatteryPhysics::kPackResistanceOhm;
    // The positive root in mA: ocv 12 V and 10 W give about 825 mA.
    auto chargeCurrentMa = [&](double watts) {  // I (ocv + I r) = watts
        return (-ocv + std::sqrt(ocv * ocv + 4 * r * watts)) / (2 * r) * 1000.0;
    };
    auto dischargeCurrentMa = [&](double watts) {  // I (ocv - I r) = watts, at most the pack's peak
        // Negative; the clamped discriminant caps the draw at ocv / 2r, the pack's peak-power
        // current.
        return -(ocv - std::sqrt(std::max(0.0, ocv * ocv - 4 * r * watts))) / (2 * r) * 1000.0;
    };
    double currentMa = 0;
    if (adapterUsable) {
        double available = in.adapterWatts;
        if (available >= load) {
            if (!inhibited && !full) {
                currentMa = std::min(BatteryPhysics::maxChargeCurrentMa(s), chargeCurrentMa(available - load));
            }
        } else {
            // The adapter cannot carry the load: the battery makes up the rest.
            currentMa = dischargeCurrentMa(load - available);
        }
    } else {
        currentMa = dischargeCurrentMa(load);
    }

    if (dt > 0) {
        double before = s.levelMah;
        s.levelMah = std::clamp(s.levelMah + currentMa * dt / 3600.0, 0.0, fcc);
        double drained = before - s.levelMah;
        if (drained > 0) {
            s.dischargedSinceCycleMah += drained;
            // Each full-charge capacity drained counts one cycle and fades both capacities by
            // 0.02% of design, 0.88 mAh for 4400.
            while (s.dischargedSinceCycleMah >= fcc) {
                s.dischargedSinceCycleMah -= fcc;
                ++s.cycleCount;
                // A little wear per cycle.
                double fade = 0.0002 * s.designCapacityMah;
                s.fullChargeCapacityMah = std::max(1.0, s.fullChargeCapacityMah - fade);
                s.nominalCapacityMah = std::max(1.0, s.nominalCapacityMah - fade);
                s.levelMah = std::min(s.levelMah, s.fullChargeCapacityMah);
            }
        }
        // An empty battery supplies nothing more.
        if (s.levelMah <= 0 && currentMa < 0) currentMa = 0;
        if (currentMa > 0 && s.levelMah >= s.fullChargeCapacityMah - 0.5) {
            s.levelMah = s.fullChargeCapacityMah;
            currentMa = 0;
        }
        // The firmware stops at its limit, not a substep later.
        if (currentMa > 0 && in.nativeLimitPercent > 0 && s.levelMah >= nativeLimitMah) {
            s.levelMah = nativeLimitMah;
            s.heldAtNativeLimit = true;
            currentMa = 0;
        }

        double target = s.ambientC + 2.0 * std::fabs(currentMa) / 1000.0 + std::max(0.0, load - 20.0) * 0.1;
        // Relaxes toward ambient plus 2 °C per amp plus 0.1 °C per watt above 20 W; a 10 s substep
        // closes 1 − e^(−1/60), about 1.7% of the gap.
        s.temperatureC += (target - s.temperatureC) * (1.0 - std::exp(-dt / BatteryPhysics::kThermalTimeConstant));
    }

    s.amperageMa = currentMa;
    s.voltage = BatteryPhysics::openCircuitVoltage(s.levelMah / std::max(1.0, s.fullChargeCapacityMah)) +
                currentMa / 1000.0 * BatteryPhysics::kPackResistanceOhm;
    s.charging = currentMa > 0.5;
    s.fullyCharged = adapterUsable && s.levelMah >= s.fullChargeCapacityMah - 0.5;
    s.loadWatts = load;
    s.batteryWatts = currentMa * s.voltage / 1000.0;
    // When the battery covers an adapter shortfall, batteryWatts is negative and nearly cancels
    // the excess load; the clamp keeps the input within 0...adapterWatts.
    s.adapterInputWatts = adapterUsable ? std::clamp(load + s.batteryWatts, 0.0, in.adapterWatts) : 0;
}

void moveMacPercent(BatteryState& s, double dt) {
    int target = BatteryPhysics::macTargetPercent(s);
    if (target == s.macPercent) {
        s.macPercentCredit = 0;
        return;
    }
    s.macPercentCredit += dt;
    // Credit buys one point per 20 s: 50 s moves two points and keeps 10 s; the credit resets
    // whenever the target is met.
    int points = static_cast<int>(s.macPercentCredit / BatteryPhysics::kMacPercentSecondsPerPoint);
    if (points <= 0) return;
    s.macPercentCredit -= points * BatteryPhysics::kMacPercentSecondsPerPoint;
    int diff = target - s.macPercent;
    int move = std::min(points, std::abs(diff));
    s.macPercent += diff > 0 ? move : -move;
    if (s.macPercent == target) s.macPercentCredit = 0;
}

}  // namespace

void BatteryPhysics::step(BatteryState& state, const PowerInputs& in, double dtSeconds) {
    // Zero, negative or NaN dt recomputes the flows without moving time or the shown percentage.
    if (!(dtSeconds > 0)) {
        substep(state, in, 0);
        return;
    }
    // Equal substeps: 25 s gives three of 8.33 s.
    int n = static_cast<int>(std::ceil(dtSeconds / kLongestSubstep));
    double each = dtSeconds / n;
    for (int i = 0; i < n; ++i) {
        substep(state, in, each);
        moveMacPercent(state, each);
    }
}

}  // namespace kelvara::sim
