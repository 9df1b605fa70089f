#pragma once
// Where the sailing cycle is: charging up to the upper bound, discharging
// down to the lower one, or neither.

namespace kelvara::app {

enum class SailingPhase { charging, discharging, idle };

}  // namespace kelvara::app
