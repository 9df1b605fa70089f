#pragma once
// What the diagram shares with every masked element so that all of them show
// one streak: the diagram's width, the clock origin (monotonic, so a change
// of the wall clock never jumps the streak) and the switches.
#include <optional>

#include "base/Clock.h"

namespace kelvara::app {

struct PowerFlowSweepContext {
    double width = 0;
    std::optional<MonoTime> origin;
    bool flowing = false;
    bool reduceMotion = false;
    std::optional<double> frozenProgress;
};

}  // namespace kelvara::app
