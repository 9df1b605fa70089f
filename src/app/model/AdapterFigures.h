#pragma once
// The adapter's figures as every figures table shows them: the
// voltage it reports or the nominal 20 V, the measured input only when it is
// live and a real reading, and the current from either.
#include <optional>

#include "app/model/BatteryStatus.h"

namespace kelvara::app::AdapterFigures {

inline constexpr double kAssumedVoltage = 20.0;

double voltage(const BatteryStatus& status);
// Live, finite and not negative; an unmeasured input is none.
std::optional<double> measuredInput(const BatteryStatus& status);
// The reported current, else the measured input over the voltage; none
// when neither gives a current above 0.
std::optional<double> current(const BatteryStatus& status);

}  // namespace kelvara::app::AdapterFigures
