#pragma once
// The console's typed commands for scheduled tasks: add one, list the tasks
// with their next runs, list the run history, switch catching up.
#include <optional>
#include <string>

#include "app/entry/AppDelegate.h"

namespace kelvara::app {

// The answer to print, or nothing when the line is not one of these.
std::optional<std::string> taskCommand(AppDelegate& delegate, const std::string& line);

}  // namespace kelvara::app
