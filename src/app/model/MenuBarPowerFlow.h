#pragma once
// The watt figures a power-flow view draws for one snapshot: where the power
// comes from, what the Mac consumes, what the battery does, and how the load
// splits. A pure derivation without state.
#include <optional>

#include "app/model/BatteryStatus.h"

namespace kelvara::app {

struct MenuBarPowerFlow {
    std::optional<double> source;
    std::optional<double> load;
    double battery = 0;  // positive while charging
    std::optional<double> soc;
    std::optional<double> display;
    std::optional<double> usb;
    std::optional<double> remainder;
    bool isEstimated = false;

    MenuBarPowerFlow() = default;
    // Without permitsLiveValues the flow is empty whatever the status.
    MenuBarPowerFlow(const BatteryStatus& status, bool permitsLiveValues);
};

}  // namespace kelvara::app
