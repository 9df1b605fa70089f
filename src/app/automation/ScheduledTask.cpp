/*
 * Falls back to the action's display name when the task's name is empty.
 */
#include "app/automation/ScheduledTask.h"

namespace kelvara::app {

std::string ScheduledTask::displayTitle() const { return name.empty() ? std::string(displayName(actionType)) : name; }

}  // namespace kelvara::app
