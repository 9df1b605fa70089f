#pragma once
// Performs one task action through the charge engine and says what came of
// it at once: the value the engine actually set (with its notice when it
// adjusted one), or why a helper action could not run.
#include <cstdint>
#include <string>

#include "app/automation/TaskActionType.h"

namespace kelvara::app {

class ChargeService;

struct TaskActionResult {
    bool success = true;
    std::string message;
};

TaskActionResult performTaskAction(ChargeService& engine, TaskActionType action, std::int64_t value);

// Whether the action needs the helper at once; the limit and the top-up are
// kept by the engine and applied once it answers.
bool taskActionNeedsControl(TaskActionType action);

}  // namespace kelvara::app
