#pragma once
// What the general page works over in the running application: the
// process's defaults, home folder, workspace, pasteboard and notices, and
// the shell's update checker (null: its rows do nothing).
#include "app/settings/AppearanceServices.h"

namespace kelvara::app {

class UpdateChecker;

AppearanceServices processAppearanceServices(SettingsManager& settingsManager, ChargeService& chargeService,
                                             UpdateChecker* updateChecker);

}  // namespace kelvara::app
