#pragma once
// Turns two consecutive channel samples into one mean power per channel.
// The power is left unjudged; plausibility is the classifier's concern.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/energy/EnergyChannelDelta.h"
#include "app/energy/IOReportChannelRow.h"

namespace kelvara::app {

struct EnergyDeltaCalculator {
    static constexpr double kMaxWindowSeconds = 30;

    // Rows of the last update whose identity occurred exactly once in it.
    std::map<std::string, IOReportChannelRow> previous;
    // Monotonic uptime of the last update, in nanoseconds.
    std::optional<std::uint64_t> previousTime;

    // One delta per row, in row order.
    std::vector<EnergyChannelDelta> update(const std::vector<IOReportChannelRow>& rows, std::uint64_t uptime);
    // What a counter in this unit is divided by to give joules; none for a
    // label this code does not know (compared exactly).
    static std::optional<double> divisor(const std::string& unit);
};

}  // namespace kelvara::app
