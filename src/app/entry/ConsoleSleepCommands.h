#pragma once
// The console's typed commands for the sleep behaviour, until a settings
// page offers them.
#include <optional>
#include <string>

#include "app/entry/AppDelegate.h"

namespace kelvara::app {

// The answer to print, or nothing when the command is not one of these.
std::optional<std::string> sleepCommand(AppDelegate& delegate, const std::string& command,
                                        const std::string& argument);

}  // namespace kelvara::app
