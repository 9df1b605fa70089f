/*
 * Formats the console line's energy segments from a battery status and a list of high-power
 * applications, each giving "" when there is nothing to show.
 */
#include "app/entry/ConsoleEnergyText.h"

#include "base/Format.h"

namespace kelvara::app {

std::string breakdownConsoleText(const BatteryStatus& s) {
    // The split still shows without a breakdown flag when the remaining power is positive.
    if (!s.hasPowerBreakdown && s.otherPower <= 0) return "";
    return format(" | 显示 %.1fW · SoC %.1fW · USB %.1fW · 其余 %.1fW（%s）", s.displayPower, s.socPower, s.usbPower,
                  s.otherPower, s.powerBreakdownIsEstimated ? "估算" : "实测");
}

std::string topAppsConsoleText(const std::vector<HighPowerApp>& apps) {
    if (apps.empty()) return "";
    std::string out = " | 高耗电";
    for (std::size_t i = 0; i < apps.size(); ++i) {
        out += format("%s %s %.1fW", i == 0 ? "" : ",", apps[i].name.c_str(), apps[i].watts);
    }
    return out;
}

}  // namespace kelvara::app
