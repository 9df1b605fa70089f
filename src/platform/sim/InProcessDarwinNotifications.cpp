/*
 * Forwards posts to an ObserverHub keyed by name; registration fails with the configured status
 * instead of registering.
 */
#include "platform/sim/InProcessDarwinNotifications.h"

namespace kelvara::platform::sim {

std::uint32_t InProcessDarwinNotifications::post(const std::string& name) {
    hub_.post(name);
    return kStatusOK;
}

DarwinNotifications::Registration InProcessDarwinNotifications::observe(const std::string& name, Executor& deliverOn,
                                                                        std::function<void()> fn) {
    // Read once, so the check and the returned status agree even if setRegistrationStatus runs
    // concurrently.
    const std::uint32_t status = registrationStatus_;
    if (status != kStatusOK) return Registration{status, {}};
    return Registration{kStatusOK, hub_.observe(name, deliverOn, std::move(fn))};
}

}  // namespace kelvara::platform::sim
