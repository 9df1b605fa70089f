#pragma once
// What the general page works over in the running application: the
// process's defaults, home folder, workspace, pasteboard and notices, and
// the shell's login item and update checker (null: their rows do nothing).
#include "app/settings/AppearanceServices.h"

namespace kelvara::app {

class UpdateChecker;
class LaunchAtLoginService;

AppearanceServices processAppearanceServices(SettingsManager& settingsManager, ChargeService& chargeService,
                                             LaunchAtLoginService* launchAtLoginService,
                                             UpdateChecker* updateChecker);

}  // namespace kelvara::app
