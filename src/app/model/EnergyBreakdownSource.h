#pragma once
// What the battery service asks of the energy readers: the split of the
// system load, their last channel assessment, and a fresh baseline after
// every wake so that no energy delta spans a sleep.
#include <optional>

#include "app/model/EnergyBreakdown.h"

namespace kelvara::app {

class EnergyBreakdownSource {
public:
    virtual ~EnergyBreakdownSource() = default;
    // Called on the main thread; may block for one reading.
    virtual std::optional<EnergyBreakdown> currentBreakdown(double systemLoadWatts) = 0;
    virtual EnergyChannelAssessment assessment() = 0;
    virtual void resetBaseline() = 0;
};

}  // namespace kelvara::app
