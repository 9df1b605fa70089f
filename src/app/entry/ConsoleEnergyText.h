#pragma once
// The console line's energy parts: the split of the system load, and the
// applications drawing the most power while the panel is open.
#include <string>
#include <vector>

#include "app/energy/HighPowerApp.h"
#include "app/model/BatteryStatus.h"

namespace kelvara::app {

// " | 显示 …W · SoC …W · USB …W · 其余 …W（实测）", or with "估算"; "" without one.
std::string breakdownConsoleText(const BatteryStatus& status);
// " | 高耗电 Name 1.2W, …"; "" for an empty list.
std::string topAppsConsoleText(const std::vector<HighPowerApp>& apps);

}  // namespace kelvara::app
