#pragma once
// The points of the battery histories, and the five series as one value:
// what the history file holds and what a save copies.
#include <vector>

#include "base/Clock.h"

namespace kelvara::app {

struct LevelSample {
    WallTime at;
    double percentage = 0;  // %
    bool operator==(const LevelSample&) const = default;
};

struct MetricSample {
    WallTime at;
    double value = 0;
    bool operator==(const MetricSample&) const = default;
};

struct BatteryHistories {
    std::vector<LevelSample> level;
    std::vector<MetricSample> temperature;  // °C
    std::vector<MetricSample> watts;        // W
    std::vector<MetricSample> capacity;     // health, %
    std::vector<MetricSample> cycles;
};

}  // namespace kelvara::app
