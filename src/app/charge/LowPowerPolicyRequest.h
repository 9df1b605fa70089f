#pragma once
// Applies a low-power policy to the system's two per-source switches:
// the battery side first, then, once the battery side succeeded, the
// adapter side. It lives on its own until the sequence ends, so closing the
// view that started it does not cut it in half; a battery side that fails
// or cannot be sent stops it, so no half-applied policy hides its error.
#include <functional>
#include <memory>

#include "app/model/LowPowerModePolicy.h"

namespace kelvara::app {

class ChargeService;

struct LowPowerSwitches {
    bool battery = false;
    bool adapter = false;
    bool operator==(const LowPowerSwitches&) const = default;
};

class LowPowerPolicyRequest {
public:
    // true: the battery side was sent and succeeded.
    using BatterySideAnswered = std::function<void(bool succeeded)>;

    static LowPowerSwitches switches(LowPowerModePolicy policy);
    // The policy that a pair of switches stands for.
    static LowPowerModePolicy policy(LowPowerSwitches switches);

    // batteryAnswered runs once, on the main thread, when the battery side
    // has its answer or could not be sent (at once then).
    static void send(ChargeService& chargeService, LowPowerModePolicy policy,
                     BatterySideAnswered batteryAnswered = nullptr);
};

}  // namespace kelvara::app
