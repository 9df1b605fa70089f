#pragma once
// The settings window's dashboard page.
#include "app/shell/SettingsPageTable.h"

namespace kelvara::app {

void addDashboardPage(SettingsPageTable& pages);

}  // namespace kelvara::app
