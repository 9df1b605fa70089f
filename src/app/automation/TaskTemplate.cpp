/*
 * Picks the start date for a preset in the given zone, possibly moved to the first of the month
 * and then forward to a weekday. It fills an enabled, never-run task created now and leaves the
 * time to ScheduledTask::timeFor.
 */
#include "app/automation/TaskTemplate.h"

#include "app/automation/ZonedDays.h"

namespace kelvara::app {

using namespace std::chrono;

ScheduledTask TaskTemplate::makeTask(WallTime now, const date::time_zone& zone) const {
    date::local_days day = localDay(now, zone);
    if (firstOfMonth) {
        const date::year_month_day today(day);
        // The first of the month can lie before today.
        day = date::local_days(today.year() / today.month() / date::day(1));
    }
    if (weekday) {
        // c_encoding counts Sunday as 0, hence the +1 to match 1 = Sunday. From a Wednesday with
        // weekday 2 (Monday) the date moves 5 days on. The bound of 7 ends the loop for a value
        // outside 1 to 7.
        for (int i = 0; i < 7 && date::weekday(day).c_encoding() + 1 != *weekday; ++i) day += date::days(1);
    }
    ScheduledTask task;
    task.name = std::string(name);
    task.actionType = actionType;
    task.actionValue = actionValue;
    task.time = ScheduledTask::timeFor(day, hours(hour) + minutes(minute), repeatType, now, zone);
    task.repeatType = repeatType;
    task.isEnabled = true;
    task.lastExecuted = std::nullopt;
    task.createdAt = now;
    return task;
}

const std::array<TaskTemplate, 5>& TaskTemplate::presets() {
    static const std::array<TaskTemplate, 5> presets{{
        {"周末充满", TaskActionType::topUp, 100, 9, 0, TaskRepeatType::weekend, std::nullopt},
        {"周一早晨充满", TaskActionType::topUp, 100, 7, 0, TaskRepeatType::weekly, 2u},
        {"恢复充电限制 80%（每日 08:00）", TaskActionType::setChargeLimit, 80, 8, 0, TaskRepeatType::daily,
         std::nullopt},
        {"启动校准（每两周 02:00）", TaskActionType::startCalibration, 0, 2, 0, TaskRepeatType::biweekly,
         std::nullopt},
        {"启动校准（每月 1 日 02:00）", TaskActionType::startCalibration, 0, 2, 0, TaskRepeatType::monthly,
         std::nullopt, true},
    }};
    return presets;
}

}  // namespace kelvara::app
