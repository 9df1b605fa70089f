#pragma once
// The console's typed commands for onboarding, update checks, the login
// item, the flip dock and the desktop graph: each calls what its control
// calls.
#include <optional>
#include <string>

#include "app/entry/AppDelegate.h"

namespace kelvara::app {

// The answer to print, or nothing when the command is not one of these.
std::optional<std::string> shellCommand(AppDelegate& delegate, const std::string& command,
                                        const std::string& argument);
// A preset card pressed: the panel's widgets, and the choice kept.
std::string onboardingPreset(AppDelegate& delegate, const std::string& name);
// "引导 第 N/4 步" while onboarding is shown, else "".
std::string onboardingState(AppDelegate& delegate);
// What the last update check found.
std::string updateState(const UpdateChecker& checker);
std::string loginItemState(const LaunchAtLoginService& service);

}  // namespace kelvara::app
