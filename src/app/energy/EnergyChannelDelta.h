#pragma once
// What two consecutive samples of one channel say: a mean power, or the
// reason none can be given.
#include <optional>
#include <string>

namespace kelvara::app {

struct EnergyChannelDelta {
    std::string identity;
    // "identityAmbiguous", "unsupportedFormat", "unknownUnit",
    // "invalidCounter", "baseline", "clockOrGapReset", "counterReset",
    // "advancedUnvalidated" or "noChangeUnvalidated".
    std::string status;
    // Only for the two power statuses.
    std::optional<double> watts;
    // 0 when there is no usable window.
    double windowSeconds = 0;
};

}  // namespace kelvara::app
