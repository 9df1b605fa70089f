/*
 * Lists the ready-made shortcuts. Each entry pairs an action type with a Chinese and an English
 * phrase and a system symbol name. Each phrase ends in a space, so the application name appended
 * by spoken reads as a separate word.
 */
#include "app/automation/KelvaraShortcuts.h"

namespace kelvara::app {

std::vector<AppShortcut> KelvaraShortcuts::appShortcuts() {
    using T = AppIntentType;
    // The symbol names here are their own and can differ from iconName's for the same action:
    // calibration uses gauge here.
    return {
        {T::TopUpIntent, {{"充满电池 "}, {"Top up battery with "}}, "battery.100.bolt"},
        {T::PauseChargingIntent, {{"暂停充电 "}, {"Pause charging with "}}, "pause.circle"},
        {T::SetChargeLimitIntent, {{"设置充电限制 "}, {"Set charge limit with "}}, "speedometer"},
        {T::GetBatteryPercentageIntent, {{"获取电量 "}, {"Get battery percentage with "}}, "battery.75"},
        {T::StartDischargeIntent, {{"开始放电 "}, {"Start discharge with "}}, "bolt.slash"},
        {T::StartCalibrationIntent, {{"启动校准 "}, {"Start calibration with "}}, "gauge"},
        {T::EnableLowPowerModeIntent, {{"开启低功耗模式 "}, {"Enable low power mode with "}}, "leaf.circle"},
        {T::DisableLowPowerModeIntent, {{"关闭低功耗模式 "}, {"Disable low power mode with "}}, "leaf.circle.fill"},
        {T::GetChargeLimitIntent, {{"获取充电限制 "}, {"Get charge limit with "}}, "gauge.with.dots.needle.67percent"},
        {T::GetTemperatureIntent, {{"获取电池温度 "}, {"Get battery temperature with "}}, "thermometer.medium"},
    };
}

}  // namespace kelvara::app
