#pragma once
// One run of a scheduled task, as the history keeps it.
#include <string>

#include "app/automation/TaskActionType.h"
#include "base/Clock.h"
#include "base/Uuid.h"

namespace kelvara::app {

struct TaskExecutionRecord {
    Uuid id;
    Uuid taskId;
    std::string taskName;
    TaskActionType actionType = TaskActionType::setChargeLimit;
    // The occurrence the run belongs to, or the run time when there is none.
    WallTime scheduledTime;
    WallTime executedTime;
    bool success = true;
    // Begins with "补做：" for a catch-up run.
    std::string message;
    bool catchUp = false;
};

}  // namespace kelvara::app
