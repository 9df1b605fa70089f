#pragma once
// Every page of the application's settings window, from the folders that
// hold them.
#include "app/shell/SettingsPageTable.h"

namespace kelvara::app {

SettingsPageTable settingsWindowPages();

}  // namespace kelvara::app
