#pragma once
// The battery service's published power figures: owns the display pipeline,
// runs each instant reading through it and publishes the result. Main
// thread only, like the pipeline.
#include <functional>
#include <optional>

#include "app/energy/PowerDisplayPipeline.h"
#include "app/energy/PowerDisplayState.h"
#include "base/Lifetime.h"
#include "base/Published.h"

namespace kelvara::app {

class PowerDisplayPublisher {
public:
    using Hook = std::function<void(const std::optional<BatteryStatus>& sample, const BatteryStatus& context,
                                    WallTime at, MonoTime monoAt)>;

    Published<PowerDisplayState> powerDisplay;

    void update(const std::optional<BatteryStatus>& sample, const BatteryStatus& context, WallTime at,
                MonoTime monoAt);
    // For BatteryServiceHooks::updatePowerDisplay; does nothing once this
    // publisher is gone.
    Hook hook();

    const PowerDisplayPipeline& displayPipeline() const { return pipeline_; }

private:
    PowerDisplayPipeline pipeline_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
