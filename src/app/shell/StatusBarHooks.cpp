/*
 * Wraps the two services' telemetry and charge-control calls as hooks; every other hook member is
 * left empty.
 */
#include "app/shell/StatusBarHooks.h"

#include "app/charge/ChargeService.h"
#include "app/model/BatteryService.h"

namespace kelvara::app {

StatusBarHooks StatusBarHooks::over(BatteryService& battery, ChargeService& charge) {
    StatusBarHooks h;
    // Captures by reference, so both services must outlive every copy of the returned hooks.
    h.beginPresentationTransition = [&battery] { battery.beginPresentationTransition(); };
    h.endPresentationTransition = [&battery] { battery.endPresentationTransition(); };
    h.setPanelOpen = [&battery](bool open) { battery.setPanelOpen(open); };
    h.enableCharging = [&charge] { charge.enableCharging(); };
    h.disableCharging = [&charge] { charge.disableCharging(); };
    return h;
}

}  // namespace kelvara::app
