#pragma once
// The inputs and outputs of the power-flow chart for one status.
#include <optional>
#include <vector>

#include "app/energy/PowerFlowComponent.h"
#include "app/model/BatteryStatus.h"
#include "app/model/MenuBarPowerFlow.h"
#include "app/model/PowerChannelReading.h"

namespace kelvara::app {

struct PowerFlowComponents {
    static constexpr double kVisibleWatts = 0.1;

    std::vector<PowerFlowComponent> inputs;   // one or two
    std::vector<PowerFlowComponent> outputs;  // soc, display, usb, then always other
    MenuBarPowerFlow flow;
    bool hasBreakdown = false;
    std::vector<PowerChannelReading> channels;
    std::optional<WallTime> channelsSampleAt;

    PowerFlowComponents(const BatteryStatus& status, bool permitsLiveValues);

    // Outputs above 0.1 W, in order; never empty (falls back to `other`).
    std::vector<PowerFlowComponent> visibleOutputs() const;
};

}  // namespace kelvara::app
