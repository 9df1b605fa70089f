#pragma once
// What a row of the run history shows of one record.
#include <string>

#include <date/tz.h>

#include "app/automation/TaskExecutionRecord.h"
#include "app/settings/Tone.h"

namespace kelvara::app {

struct HistoryRowModel {
    std::string symbol;
    Tone resultTone;  // green for a success, red otherwise
    std::string taskName;
    std::string message;
    std::string timeText;  // "MM-dd HH:mm" in the Mac's zone
    std::string resultText;

    static HistoryRowModel make(const TaskExecutionRecord& record, const date::time_zone& zone);
};

}  // namespace kelvara::app
