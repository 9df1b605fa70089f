/*
 * Builds the data of one scheduled task's card, with every time formatted in the zone passed in.
 */
#include "app/settings/TaskCardModel.h"

#include "app/ui/StringTable.h"

namespace kelvara::app {

std::string formatWallTime(WallTime t, const date::time_zone& zone, const char* pattern) {
    // Cuts the time to whole seconds before placing it in the zone and formatting it with the date
    // library's pattern.
    return date::format(pattern, date::make_zoned(&zone, std::chrono::floor<std::chrono::seconds>(t)));
}

TaskCardModel TaskCardModel::make(const ScheduledTask& task, WallTime now, const date::time_zone& zone) {
    TaskCardModel m;
    // The enabled flag picks the accent or the muted tones for symbol, badge and title.
    const bool on = task.isEnabled;
    m.symbol = std::string(iconName(task.actionType));
    m.symbolTone = on ? Tone(Tint::accent) : Tone(Tint::secondary);
    m.badgeTone = on ? Tone(Tint::accent, 0.1) : Tone(Tint::gray, 0.1);
    m.title = task.displayTitle();
    m.titleTone = on ? Tone(Tint::primary) : Tone(Tint::secondary);
    m.timeText = formatWallTime(task.time, zone, "%H:%M");
    m.repeatText = std::string(displayName(task.repeatType));
    // nextRunText stays empty when the task reports no next run from now.
    if (auto next = task.nextRunDate(now, zone)) {
        m.nextRunText = ui::localizedFormat("下次执行：%@", {formatWallTime(*next, zone, "%m月%d日 %H:%M")});
    }
    m.isOn = on;
    return m;
}

}  // namespace kelvara::app
