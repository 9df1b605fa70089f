/*
 * Each update first drops all held state when the plug state changes. For a valid sample it then
 * clamps and smooths the adapter and battery figures, recomputes the load and, separately, accepts
 * and smooths a new breakdown. The output shows the last good figures for up to kHoldAge seconds
 * and fits any held breakdown to them through MenuBarPowerFlow. Past that window it clears the
 * live figures.
 */
#include "app/model/PowerDisplayPipeline.h"

#include <algorithm>
#include <cmath>

#include "app/model/MenuBarPowerFlow.h"

namespace kelvara::app {

namespace {

double secondsBetween(MonoTime from, MonoTime to) { return std::chrono::duration<double>(to - from).count(); }
double secondsBetween(WallTime from, WallTime to) { return std::chrono::duration<double>(to - from).count(); }

// Changes under kDeadBand keep the old value so figures do not flicker: 10.00 to 10.04 W stays
// 10.00, while 10.00 to 12.00 W with k 0.5 gives 11.00.
double blend(double previous, double next, double k) {
    if (std::abs(next - previous) < PowerDisplayPipeline::kDeadBand) return previous;
    return previous + k * (next - previous);
}

double figureBlend(double previous, double next, double alpha) { return blend(previous, next, std::clamp(alpha, 0.0, 1.0)); }

// The step is at least kBreakdownMinimumStep, so parts catch up by 35% or more even when updates
// come close together.
double breakdownBlend(double previous, double next, double alpha) {
    return blend(previous, next, std::min(1.0, std::max(PowerDisplayPipeline::kBreakdownMinimumStep, alpha)));
}

bool finiteNonNegative(double x) { return std::isfinite(x) && x >= 0; }

}  // namespace

bool PowerDisplayPipeline::valid(const BatteryStatus& s) {
    if (!s.hasLivePowerTelemetry) return false;
    // Written as a negated comparison so a NaN figure fails too; the battery may take at most 0.5
    // W more than the adapter gives.
    if (s.isPluggedIn && !(s.adapterInputPower - s.batteryChargePower >= -0.5)) return false;
    if (!(finiteNonNegative(s.adapterInputPower) && s.adapterInputPower <= 1000)) return false;
    if (!(std::isfinite(s.batteryChargePower) && std::abs(s.batteryChargePower) <= 500)) return false;
    if (!(finiteNonNegative(s.systemLoadPower) && s.systemLoadPower <= 1000)) return false;
    return true;
}

PowerDisplayState PowerDisplayPipeline::update(const std::optional<BatteryStatus>& sample,
                                               const BatteryStatus& context, WallTime at, MonoTime monoAt) {
    // Figures of the other plug state mean nothing now.
    if (!sourceIsPluggedIn || *sourceIsPluggedIn != context.isPluggedIn) {
        lastGood.reset();
        lastGoodAt.reset();
        lastGoodWallAt.reset();
        lastBreakdownAt.reset();
        lastBreakdownSampleAt.reset();
        components.reset();
        sourceIsPluggedIn = context.isPluggedIn;
    }

    BatteryStatus result = context;
    // Taken after the reset above, so a plug change reports unavailable, not expired.
    const PowerDataFreshness fallback = lastGoodAt ? PowerDataFreshness::expired : PowerDataFreshness::unavailable;

    if (sample && valid(*sample) && sample->isPluggedIn == context.isPluggedIn) {
        const BatteryStatus& in = *sample;
        BatteryStatus s = in;
        // After this the battery charge is at most what the adapter supplies.
        if (s.isPluggedIn) s.batteryChargePower = std::min(s.adapterInputPower, s.batteryChargePower);

        double dt = 0;
        bool gap = false;
        if (lastGoodAt) {
            dt = secondsBetween(*lastGoodAt, monoAt);
            gap = dt > kHoldAge;
        }
        // Weights the new reading by elapsed time: 0.6 s gives about 0.63, 1 s about 0.81, and 3 s
        // about 0.99.
        const double alpha = 1.0 - std::exp(-std::max(dt, 0.0) / kSmoothingTimeConstant);

        // After a gap longer than kHoldAge the new reading is taken unblended.
        if (lastGood && !gap) {
            const double before = lastGood->batteryChargePower;
            // A change of direction above kSignFlipMinimum shows at once instead of smoothing
            // through zero: 3 W charging to 2 W discharging skips the blend.
            const bool signFlip = ((before >= 0) != (in.batteryChargePower >= 0)) &&
                                  std::abs(in.batteryChargePower) > kSignFlipMinimum;
            if (!signFlip) {
                s.adapterInputPower = figureBlend(lastGood->adapterInputPower, in.adapterInputPower, alpha);
                s.batteryChargePower = figureBlend(before, in.batteryChargePower, alpha);
                // Smoothing the two figures apart could show the battery taking
                // more than the adapter gives.
                if (s.isPluggedIn) s.batteryChargePower = std::min(s.adapterInputPower, s.batteryChargePower);
            }
        }
        // Load is derived from the smoothed figures, not taken from the sample: plugged in with 60
        // W in and 20 W to the battery gives 40 W. On battery the load is the discharge magnitude.
        s.systemLoadPower = s.isPluggedIn ? std::max(s.adapterInputPower - s.batteryChargePower, 0.0)
                                          : std::abs(s.batteryChargePower);
        lastGood = s;
        lastGoodAt = monoAt;
        lastGoodWallAt = at;

        // Channels are replaced only when the sample carries some; channels that come without a
        // breakdown also drop the held breakdown.
        if (!in.powerChannels.empty()) {
            result.powerChannels = in.powerChannels;
            result.powerChannelsSampleAt = in.powerChannelsSampleAt;
            if (!in.hasPowerBreakdown) {
                components.reset();
                lastBreakdownAt.reset();
                lastBreakdownSampleAt.reset();
            }
        }

        // Without its own date the breakdown counts as sampled now, age 0.
        const WallTime t = in.powerBreakdownSampleAt.value_or(at);
        const double ageAtArrival = secondsBetween(t, at);
        const bool partsSane = finiteNonNegative(in.socPower) && finiteNonNegative(in.displayPower) &&
                               finiteNonNegative(in.usbPower) && finiteNonNegative(in.otherPower);
        // A breakdown is taken once per sample date. It must be at most kHoldAge old on arrival,
        // with a positive load and finite non-negative parts. For measured breakdowns, the SoC,
        // display and USB parts must not exceed the load.
        const bool accepted = in.hasPowerBreakdown && (!lastBreakdownSampleAt || *lastBreakdownSampleAt != t) &&
                              ageAtArrival <= kHoldAge && in.systemLoadPower > 0 && partsSane &&
                              (in.powerBreakdownIsEstimated ||
                               in.systemLoadPower + 1e-6 >= in.socPower + in.displayPower + in.usbPower);
        if (accepted) {
            BatteryStatus c = in;
            // Blended only against a held breakdown of the same kind; a switch between estimated
            // and measured takes the new parts as they are. otherPower is not blended in either
            // case.
            if (components && components->powerBreakdownIsEstimated == in.powerBreakdownIsEstimated) {
                auto part = [&](bool flag, double held, double next) {
                    // A part with neither its flag nor a positive value drops to 0 at once.
                    return (flag || next > 0) ? breakdownBlend(held, next, alpha) : 0.0;
                };
                c.socPower = part(in.hasSoCPower, components->socPower, in.socPower);
                c.displayPower = part(in.hasDisplayPower, components->displayPower, in.displayPower);
                c.usbPower = part(in.hasUSBPower, components->usbPower, in.usbPower);
            }
            components = std::move(c);
            estimated = in.powerBreakdownIsEstimated;
            // A sample dated in the future counts as taken now.
            lastBreakdownAt = monoAt - std::chrono::duration_cast<MonoTime::duration>(
                                          std::chrono::duration<double>(std::max(ageAtArrival, 0.0)));
            lastBreakdownSampleAt = t;
        }
    }

    PowerDisplayState state;
    if (lastGood && lastGoodAt && secondsBetween(*lastGoodAt, monoAt) <= kHoldAge) {
        const double age = secondsBetween(*lastGoodAt, monoAt);
        result.adapterInputPower = lastGood->adapterInputPower;
        result.systemLoadPower = lastGood->systemLoadPower;
        result.batteryChargePower = lastGood->batteryChargePower;
        result.hasLivePowerTelemetry = true;
        result.powerSampleAt = lastGoodWallAt;
        state.freshness = age <= kFreshAge ? PowerDataFreshness::fresh : PowerDataFreshness::held;

        const double breakdownAge = lastBreakdownAt ? secondsBetween(*lastBreakdownAt, monoAt) : 0;
        if (components && lastBreakdownAt && breakdownAge <= kHoldAge) {
            result.socPower = components->socPower;
            result.displayPower = components->displayPower;
            result.usbPower = components->usbPower;
            result.otherPower = components->otherPower;
            result.hasSoCPower = components->hasSoCPower;
            result.hasDisplayPower = components->hasDisplayPower;
            result.hasUSBPower = components->hasUSBPower;
            result.hasPowerBreakdown = true;
            result.powerBreakdownIsEstimated = estimated;
            // The held parts are fitted to the held load; parts that no
            // longer fit are not shown.
            const MenuBarPowerFlow flow(result, true);
            result.socPower = flow.soc.value_or(0);
            result.displayPower = flow.display.value_or(0);
            result.usbPower = flow.usb.value_or(0);
            result.otherPower = flow.remainder.value_or(0);
            // The breakdown counts only if at least one of the three parts survived the fit.
            result.hasPowerBreakdown = flow.soc || flow.display || flow.usb;
            result.powerBreakdownSampleAt = lastBreakdownSampleAt;
            state.breakdownHeld = breakdownAge > kFreshAge;
        } else {
            result.hasPowerBreakdown = false;
            state.breakdownHeld = false;
        }
    } else {
        // Nothing was accepted within kHoldAge, so the live figures are cleared and freshness is
        // expired or unavailable.
        result.hasLivePowerTelemetry = false;
        result.power = 0;
        result.powerSampleAt.reset();
        result.hasPowerBreakdown = false;
        state.freshness = fallback;
        state.breakdownHeld = false;
    }
    state.status = std::move(result);
    return state;
}

}  // namespace kelvara::app
