/*
 * Derives a power-flow view from one battery status. It first picks the source and load by plug
 * state and telemetry. Then, when a valid breakdown exists, it splits the load into display, SoC
 * and USB shares plus a remainder. Any figure that cannot be trusted stays empty rather than zero.
 */
#include "app/model/MenuBarPowerFlow.h"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

bool valid(double w) { return std::isfinite(w) && w >= 0; }

std::optional<double> ifValid(double w) { return valid(w) ? std::optional<double>(w) : std::nullopt; }

}  // namespace

MenuBarPowerFlow::MenuBarPowerFlow(const BatteryStatus& s, bool permitsLiveValues) {
    if (!permitsLiveValues) return;

    // Without live telemetry the plain power figure stands in for the battery flow; a non-finite
    // value becomes 0.
    double raw = s.hasLivePowerTelemetry ? s.batteryChargePower : s.power;
    battery = std::isfinite(raw) ? raw : 0;
    const double b = std::abs(battery);
    isEstimated = s.powerBreakdownIsEstimated;

    // Plugged in but drawing on the battery means adapter and battery feed the load together, so
    // source and load are both the system load.
    const bool batteryAssist = s.isPluggedIn && s.isBatterySupplyingSystem && s.hasLivePowerTelemetry &&
                               std::isfinite(s.adapterInputPower) && s.adapterInputPower > 0.1 &&
                               valid(s.systemLoadPower) && s.systemLoadPower >= b;
    if (batteryAssist) {
        source = s.systemLoadPower;
        load = s.systemLoadPower;
    } else if (s.isPluggedIn && !s.isBatterySupplyingSystem) {
        if (s.hasLivePowerTelemetry) {
            source = ifValid(s.adapterInputPower);
            load = ifValid(s.systemLoadPower);
        }
    } else {
        source = b;
        if (s.hasLivePowerTelemetry) {
            load = ifValid(s.systemLoadPower);
        } else if (!s.isPluggedIn) {
            load = b;
        }
    }

    if (!s.hasPowerBreakdown || !valid(s.displayPower) || !valid(s.socPower) || !valid(s.usbPower) ||
        !valid(s.otherPower)) {
        return;
    }
    const double sum = s.displayPower + s.socPower + s.usbPower + s.otherPower;
    if (!(sum > 0) || !load || !(*load > 0)) return;

    // Estimated parts are scaled so the four sum to the load: load 20 with display 2, SoC 4, USB
    // 1, other 3 (sum 10) gives k 2, shares 4, 8, 2 and remainder 6.
    const double k = s.powerBreakdownIsEstimated ? *load / sum : 1.0;
    std::optional<double> d, c, u;
    if (s.hasDisplayPower || s.displayPower > 0) d = s.displayPower * k;
    if (s.hasSoCPower || s.socPower > 0) c = s.socPower * k;
    if (s.hasUSBPower || s.usbPower > 0) u = s.usbPower * k;
    const double shares = d.value_or(0) + c.value_or(0) + u.value_or(0);
    // Measured shares that overshoot the load would draw a negative rest.
    if (*load + 0.000001 >= shares) {
        display = d;
        soc = c;
        usb = u;
        remainder = std::max(*load - shares, 0.0);
    }
}

}  // namespace kelvara::app
