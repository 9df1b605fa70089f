#pragma once
// The settings window's pages that this library holds, over the process's
// services.
#include "app/settings/AppearanceServices.h"
#include "app/shell/SettingsPageTable.h"

namespace kelvara::app {

class UpdateChecker;
class LaunchAtLoginService;

// Adds the battery-care, schedule, shortcuts, panel, menu-bar and general pages.
void addSettingsPages(SettingsPageTable& pages);

// What the general page works over in the running application: the
// process's defaults, home folder, workspace, pasteboard and notices, and
// the shell's login item and update checker (null: their rows do nothing).
AppearanceServices processAppearanceServices(SettingsManager& settingsManager, ChargeService& chargeService,
                                             LaunchAtLoginService* launchAtLoginService,
                                             UpdateChecker* updateChecker);

}  // namespace kelvara::app
