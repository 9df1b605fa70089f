/*
 * Derives the below-80 card's state from the engine's two flags, given either directly or read
 * from ChargeService.
 */
#include "app/settings/ChargeSwitchCardsModel.h"

#include "app/charge/ChargeService.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

ChargeLimitBelow80CardState ChargeSwitchCardsModel::below80(bool nativeChargeLimitSupported,
                                                            bool allowChargeLimitsBelow80) {
    ChargeLimitBelow80CardState s;
    s.showsBadge = nativeChargeLimitSupported;
    // Under the native limit the switch reads off whatever the stored flag says. Native true and
    // allow true gives the badge shown and the switch off.
    s.switchOn = !nativeChargeLimitSupported && allowChargeLimitsBelow80;
    s.note = ui::localized(nativeChargeLimitSupported ? kNativeNote : kCautionNote);
    return s;
}

ChargeLimitBelow80CardState ChargeSwitchCardsModel::below80(const ChargeService& chargeService) {
    return below80(chargeService.isNativeChargeLimitSupported(), chargeService.allowChargeLimitsBelow80());
}

}  // namespace kelvara::app
