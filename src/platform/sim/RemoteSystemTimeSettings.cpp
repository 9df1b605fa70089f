/*
 * Reads the simulated clock's time zone and offset from kelvara-simd, taking the offset as
 * seconds. It returns nullopt for a lost link, a missing or mistyped field, or a non-finite
 * offset.
 */
#include "platform/sim/RemoteSystemTimeSettings.h"

#include <cmath>

namespace kelvara::platform::sim {

std::optional<SystemTimeSettings::State> RemoteSystemTimeSettings::read() {
    auto reply = link_->request("clock.get");
    if (!reply) return std::nullopt;
    auto zone = reply->find("timeZone");
    auto offset = reply->find("offset");
    if (zone == reply->end() || !zone->is_string() || offset == reply->end() || !offset->is_number()) {
        return std::nullopt;
    }
    const double seconds = offset->get<double>();
    if (!std::isfinite(seconds)) return std::nullopt;
    return State{zone->get<std::string>(), Duration(seconds)};
}

}  // namespace kelvara::platform::sim
