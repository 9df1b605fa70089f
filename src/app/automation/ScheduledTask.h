#pragma once
// A charge action that runs at a time of day by a repetition rule. A plain
// value, identified by its id; equality compares every field.
#include <cstdint>
#include <optional>
#include <string>

#include <date/tz.h>

#include "app/automation/TaskActionType.h"
#include "app/automation/TaskRepeatType.h"
#include "base/Clock.h"
#include "base/Uuid.h"

namespace kelvara::app {

struct ScheduledTask {
    Uuid id = Uuid::random();
    std::string name;
    TaskActionType actionType = TaskActionType::setChargeLimit;
    std::int64_t actionValue = 80;
    // An instant: its hour and minute in the zone are the time of day, and
    // its date is what the weekly, monthly, yearly and one-shot rules read.
    WallTime time = std::chrono::system_clock::now();
    TaskRepeatType repeatType = TaskRepeatType::none;
    bool isEnabled = true;
    std::optional<WallTime> lastExecuted;
    WallTime createdAt = std::chrono::system_clock::now();

    friend bool operator==(const ScheduledTask&, const ScheduledTask&) = default;

    // The name, or the action's title when the name is empty.
    std::string displayTitle() const;

    // The first occurrence strictly after `after`; none for a disabled task
    // or a one-shot whose time has passed.
    std::optional<WallTime> nextRunDate(WallTime after, const date::time_zone& zone) const;
    // The last occurrence at or before `before`, enabled or not.
    std::optional<WallTime> mostRecentOccurrence(WallTime before, const date::time_zone& zone) const;

    // The `time` for a time of day asked on a day: that day's instant; when
    // the clock skips that time on the day, an earlier day of the rule on
    // which it exists, so that the task keeps the time of day asked and only
    // an occurrence the clock skips moves. A one-shot runs only on its day,
    // so once that day's instant is not after `now` it runs at the time of
    // day next: today while still ahead, else tomorrow.
    static WallTime timeFor(date::local_days day, std::chrono::minutes timeOfDay, TaskRepeatType repeat,
                            WallTime now, const date::time_zone& zone);
};

}  // namespace kelvara::app
