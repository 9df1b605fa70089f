/*
 * Copies the three high-usage preferences from SettingsManager into the card state, in the state's
 * field order.
 */
#include "app/settings/HighUsageSettingsCardModel.h"

#include "app/model/SettingsManager.h"

namespace kelvara::app {

HighUsageSettingsCardState HighUsageSettingsCardModel::make(const SettingsManager& settings) {
    return {settings.appsEnergyThreshold(), settings.showProcessesInHighUsage(), settings.showHighUsageInPopover()};
}

}  // namespace kelvara::app
