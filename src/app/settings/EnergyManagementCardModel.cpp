/*
 * Builds the energy-management card's state from ChargeService, SettingsManager and the battery
 * status, and turns the card's choices into settings writes and engine requests. make reads
 * everything fresh on each call. lowPowerChosen stores the setting and sends it, and
 * highPowerChosen only stores its setting. highPowerChanged is the separate step that pushes a
 * high-power policy to the engine.
 */
#include "app/settings/EnergyManagementCardModel.h"

#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/charge/LowPowerPolicyRequest.h"
#include "app/model/SettingsManager.h"
#include "app/settings/CareFigures.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

// Fixed texts for the four policies; any other value gives an empty string.
std::string EnergyManagementCardModel::policyTitle(LowPowerModePolicy policy) {
    switch (policy) {
        case LowPowerModePolicy::alwaysOff: return "始终关闭";
        case LowPowerModePolicy::alwaysOn: return "始终开启";
        case LowPowerModePolicy::batteryOnly: return "仅使用电池时";
        case LowPowerModePolicy::adapterOnly: return "仅使用电源适配器时";
    }
    return {};
}

std::string EnergyManagementCardModel::powerStatusText(const BatteryStatus& s) {
    // Discharge shows the magnitude, so a power of -12.34 reads as 12.3 W.
    if (!s.isPluggedIn) return careFigure(ui::localized("放电中 · %.1f W").c_str(), std::fabs(s.power));
    // Negative charging power shows as 0 (and never as "-0.0").
    if (s.isCharging) return careFigure(ui::localized("充电中 · %.1f W").c_str(), std::isnan(s.power) || s.power > 0 ? s.power : 0.0);
    // Plugged in but not charging: the adapter's input power when live telemetry exists, otherwise
    // only the connected text.
    if (s.hasLivePowerTelemetry) return careFigure(ui::localized("电源已连接 · 实际输入 %.1f W").c_str(), s.adapterInputPower);
    return ui::localized("电源已连接");
}

EnergyManagementCardState EnergyManagementCardModel::make(const ChargeService& c, const SettingsManager& settings,
                                                          const BatteryStatus& status) {
    EnergyManagementCardState s;
    // The picker's value comes from the engine's two switches, not from the stored setting.
    s.lowPowerPolicy = LowPowerPolicyRequest::policy({c.lowPowerOnBattery(), c.lowPowerOnAdapter()});
    // The picker is disabled while the settings are unavailable or a change is still in flight.
    s.lowPowerPickerEnabled = c.lowPowerSettingsAvailable() && !c.isUpdatingLowPowerMode();
    s.highPowerPolicy = settings.highPowerModePolicy();
    s.showsHighPowerLine = c.isHighPowerModeActive();
    s.message = c.lowPowerSettingsMessage();
    s.showsLowPowerBadge = c.isLowPowerModeEnabled();
    s.backgroundRefresh = settings.backgroundDashboardRefresh();
    s.powerStatusText = powerStatusText(status);
    // The label follows the charging state, so it reads as time to full or time left.
    s.timeLabel = ui::localized(status.isCharging ? "充满时间" : "剩余时间");
    s.timeText = status.chineseTimeText();
    return s;
}

void EnergyManagementCardModel::lowPowerChosen(ChargeService& chargeService, SettingsManager& settings,
                                               LowPowerModePolicy policy) {
    // The setting is stored before the request is sent, so it holds the choice even before the
    // engine applies it.
    settings.lowPowerModePolicy = policy;
    LowPowerPolicyRequest::send(chargeService, policy);
}

void EnergyManagementCardModel::highPowerChosen(SettingsManager& settings, LowPowerModePolicy policy) {
    settings.highPowerModePolicy = policy;
}

void EnergyManagementCardModel::highPowerChanged(ChargeService& chargeService, LowPowerModePolicy policy) {
    // The policy splits into one switch per power source, and both go in one call.
    const auto targets = LowPowerPolicyRequest::switches(policy);
    chargeService.setHighPowerMode(targets.battery, targets.adapter);
}

void EnergyManagementCardModel::refresh(ChargeService& chargeService) { chargeService.refreshLowPowerModeStatus(); }

}  // namespace kelvara::app
