/*
 * Builds the card's state from the charge service and the preferences, and passes the switch's
 * flips and the card's appearance on to the charge service.
 */
#include "app/settings/OptimisedChargingCardModel.h"

#include "app/charge/ChargeService.h"
#include "app/model/SettingsManager.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

OptimisedChargingCardState OptimisedChargingCardModel::make(const ChargeService& c, const SettingsManager& settings) {
    OptimisedChargingCardState s;
    s.switchOn = settings.disableSystemOptimisedCharging();
    // The switch is greyed while the service reports a smart-charging update in progress.
    s.switchEnabled = !c.isUpdatingSmartCharging();
    s.message = c.smartChargingStatusMessage();
    // The status line appears only when support is reported as true and the enabled state is
    // known; otherwise it stays empty and the view hides it.
    if (c.systemSmartChargingSupported() == true && c.systemSmartChargingEnabled()) {
        s.statusLine = ui::localized("系统当前状态：") + ui::localized(*c.systemSmartChargingEnabled() ? "已开启" : "已禁用");
    }
    return s;
}

void OptimisedChargingCardModel::switchFlipped(ChargeService& chargeService, SettingsManager& settings,
                                               bool disabled) {
    // The reply's text is ignored. On failure nothing is stored, so the next make shows the
    // previous choice again.
    chargeService.setSystemOptimisedChargingDisabled(disabled, [&settings, disabled](bool success, std::string) {
        if (success) settings.disableSystemOptimisedCharging = disabled;
    });
}

// Asks the service to read the system state again each time the card appears.
void OptimisedChargingCardModel::appeared(ChargeService& chargeService) { chargeService.refreshSmartChargingState(); }

}  // namespace kelvara::app
