#pragma once
// The split of the system load that the battery service copies into its
// snapshots.
#include <optional>
#include <vector>

#include "app/model/PowerChannelReading.h"
#include "base/Clock.h"

namespace kelvara::app {

struct EnergyBreakdown {
    double display = 0;
    double soc = 0;
    double usb = 0;
    double other = 0;
    bool hasDisplay = false;
    bool hasUSB = false;
    bool hasAvailableComponents = false;
    std::vector<PowerChannelReading> channels;
    std::optional<WallTime> channelsSampledAt;
    bool isEstimated = false;
    WallTime sampledAt{};

    bool operator==(const EnergyBreakdown&) const = default;
};

// The energy reader's last classified channels and when they were classified.
struct EnergyChannelAssessment {
    std::vector<PowerChannelReading> channels;
    std::optional<WallTime> at;
};

}  // namespace kelvara::app
