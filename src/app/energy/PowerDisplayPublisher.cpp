/*
 * Feeds each battery sample, with its context and both timestamps, through the owned pipeline and
 * sets powerDisplay to the result. hook() wraps update so the battery service can call it.
 */
#include "app/energy/PowerDisplayPublisher.h"

namespace kelvara::app {

void PowerDisplayPublisher::update(const std::optional<BatteryStatus>& sample, const BatteryStatus& context,
                                   WallTime at, MonoTime monoAt) {
    powerDisplay.set(pipeline_.update(sample, context, at, monoAt));
}

PowerDisplayPublisher::Hook PowerDisplayPublisher::hook() {
    return weakCapture(this, lifetime_,
                       [](PowerDisplayPublisher& self, const std::optional<BatteryStatus>& sample,
                          const BatteryStatus& context, WallTime at,
                          MonoTime monoAt) { self.update(sample, context, at, monoAt); });
}

}  // namespace kelvara::app
