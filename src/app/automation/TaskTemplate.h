#pragma once
// The built-in presets the schedule page turns into new tasks. Constants:
// never stored; the tasks made from them are ordinary tasks.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/automation/ScheduledTask.h"

namespace kelvara::app {

struct TaskTemplate {
    std::string_view name;  // also its identity
    TaskActionType actionType;
    std::int64_t actionValue;
    int hour;
    int minute;
    TaskRepeatType repeatType;
    // 1 = Sunday ... 7 = Saturday: the task's date moves forward to it.
    std::optional<unsigned> weekday;
    // The task's date is the first of the current month.
    bool firstOfMonth = false;

    std::string_view id() const { return name; }

    // A new, enabled task: today (or the template's weekday from today on,
    // or the first of this month) at the template's time in the zone.
    ScheduledTask makeTask(WallTime now, const date::time_zone& zone) const;

    static const std::array<TaskTemplate, 5>& presets();
};

}  // namespace kelvara::app
