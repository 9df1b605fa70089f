/*
 * Turns the sleep service, settings and clamshell switch into a plain state for the
 * sleep-behaviour card, and passes mode clicks back to the sleep service. make reads every source
 * once, so the card is refreshed by calling it again.
 */
#include "app/settings/SleepBehaviorCardModel.h"

#include "app/charge/SleepService.h"
#include "app/model/SettingsManager.h"
#include "app/settings/ClamshellSwitch.h"

namespace kelvara::app {

std::array<SleepModeRow, 3> SleepBehaviorCardModel::modeRows(SleepMode selected) {
    std::array<SleepModeRow, 3> rows{{
        {SleepMode::continueMode, "保持原有行为", "睡眠时保持当前充电行为不变"},
        {SleepMode::stopCharging, "睡眠时停止充电", "进入睡眠后停止充电，唤醒后自动恢复"},
        {SleepMode::preventSleep, "阻止睡眠直到达标", "电量高于充电限制时阻止系统睡眠，降至限制以下后允许睡眠"},
    }};
    // Only the row whose mode equals selected is marked. A mode outside the three rows marks none.
    for (auto& row : rows) row.selected = row.mode == selected;
    return rows;
}

const char* SleepBehaviorCardModel::displayOffExplanation(DisplayOffPolicy policy) {
    for (const auto& option : kDisplayOffOptions) {
        if (option.policy == policy) return option.explanation;
    }
    // An unlisted policy falls back to the first option's explanation.
    return kDisplayOffOptions[0].explanation;
}

SleepBehaviorCardState SleepBehaviorCardModel::make(const SleepService* sleep, const SettingsManager& settings,
                                                    const ClamshellSwitch& clamshell) {
    SleepBehaviorCardState s;
    // Without a sleep service the card shows continueMode, no banner, and stop-charging-on-sleep
    // on.
    s.modes = modeRows(sleep ? sleep->sleepMode() : SleepMode::continueMode);
    s.showsBanner = sleep && sleep->isSleepPrevented();
    s.stopChargingOnSleep = sleep ? sleep->stopChargingOnSleep() : true;
    s.clamshellOn = clamshell.clamshellSleepDisabled();
    // The switch can be used only once the clamshell state is known.
    s.clamshellEnabled = clamshell.clamshellStateKnown();
    s.showsClamshellMessage = clamshell.clamshellStatusMessage().has_value();
    s.clamshellMessage = clamshell.clamshellStatusMessage().value_or("");
    // The message is orange while clamshell sleep is disabled, otherwise secondary.
    s.clamshellMessageTone = clamshell.clamshellSleepDisabled() ? Tint::orange : Tint::secondary;
    s.showsConfirmation = clamshell.showClamshellConfirmation();
    s.completelyDisableSleep = settings.completelyDisableSleep();
    s.stopChargingOnAppQuit = settings.stopChargingOnAppQuit();
    s.stopChargingWhenSleeping = settings.stopChargingWhenSleeping();
    s.displayOffPolicy = settings.displayOffWhenInactivePolicy();
    s.displayOffExplanation = displayOffExplanation(s.displayOffPolicy);
    s.lockScreenWhenClosed = settings.lockScreenWhenClosed();
    s.lockSettingsWhileSleepDisabled = settings.lockSettingsWhileSleepDisabled();
    return s;
}

// The click is passed straight to the service. The card's selection updates only when make is
// called again.
void SleepBehaviorCardModel::modeClicked(SleepService& sleepService, SleepMode mode) { sleepService.setSleepMode(mode); }

}  // namespace kelvara::app
