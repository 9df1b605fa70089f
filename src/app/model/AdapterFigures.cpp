/*
 * Derives the adapter's voltage, measured input power and current from one battery snapshot. When
 * no current is reported, the current falls back on the measured input divided by the voltage.
 */
#include "app/model/AdapterFigures.h"

#include <cmath>

namespace kelvara::app::AdapterFigures {

double voltage(const BatteryStatus& s) { return s.adapterVoltage > 0 ? s.adapterVoltage : kAssumedVoltage; }

std::optional<double> measuredInput(const BatteryStatus& s) {
    if (!s.hasLivePowerTelemetry || !std::isfinite(s.adapterInputPower) || s.adapterInputPower < 0) return std::nullopt;
    return s.adapterInputPower;
}

std::optional<double> current(const BatteryStatus& s) {
    double amps = 0;
    if (s.adapterCurrent > 0) {
        amps = s.adapterCurrent;
    } else if (auto input = measuredInput(s)) {
        // The voltage is never 0 here, since it falls back on 20 V. Example: 60 W measured with no
        // reported voltage gives 60 / 20 = 3 A.
        amps = *input / voltage(s);
    }
    // The negated comparison also rejects NaN, and a zero input gives none.
    if (!(amps > 0) || !std::isfinite(amps)) return std::nullopt;
    return amps;
}

}  // namespace kelvara::app::AdapterFigures
