#pragma once
// What the power-flow views draw: the status with the shown live figures put
// in, how fresh they are, and whether the breakdown is an old one.
#include "app/model/BatteryStatus.h"
#include "app/model/PowerDataFreshness.h"

namespace kelvara::app {

struct PowerDisplayState {
    BatteryStatus status;
    PowerDataFreshness freshness = PowerDataFreshness::unavailable;
    bool breakdownHeld = false;
};

}  // namespace kelvara::app
