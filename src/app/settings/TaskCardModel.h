#pragma once
// What a task card shows of one task: badge, title, time of day and repeat
// rule, and the next run worked out when the card is built.
#include <optional>
#include <string>

#include <date/tz.h>

#include "app/automation/ScheduledTask.h"
#include "app/settings/Tone.h"

namespace kelvara::app {

struct TaskCardModel {
    std::string symbol;
    Tone symbolTone;
    Tone badgeTone;
    std::string title;
    Tone titleTone;
    std::string timeText;    // "HH:mm" in the Mac's zone
    std::string repeatText;  // the rule's title
    // "下次执行：MM月dd日 HH:mm", absent without a next run.
    std::optional<std::string> nextRunText;
    bool isOn = true;

    static TaskCardModel make(const ScheduledTask& task, WallTime now, const date::time_zone& zone);
};

// Date texts of the schedule page, in the Mac's zone.
std::string formatWallTime(WallTime t, const date::time_zone& zone, const char* pattern);

}  // namespace kelvara::app
