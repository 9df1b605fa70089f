#pragma once
// The console's typed commands for the general and panel settings pages, so
// a run without a display reaches them too.
#include <optional>
#include <string>

#include "app/entry/AppDelegate.h"

namespace kelvara::app {

// The answer to print, or nothing when the command is not one of these.
std::optional<std::string> settingsPageCommand(AppDelegate& delegate, const std::string& command,
                                               const std::string& argument);

}  // namespace kelvara::app
