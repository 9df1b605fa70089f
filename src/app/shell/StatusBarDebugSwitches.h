#pragma once
// The switches that open the panel by itself shortly after launch, for
// debugging and screenshots.
#include <optional>
#include <string>
#include <vector>

#include "app/shell/MenuBarPanel.h"
#include "platform/UserDefaults.h"

namespace kelvara::app {

struct StatusBarDebugSwitches {
    static constexpr const char* kArgument = "--show-menu-panel";
    static constexpr const char* kEnvironment = "KELVARA_SHOW_PANEL";
    static constexpr const char* kDefaultsKey = "DEBUG_SHOW_PANEL";
    static constexpr double kOpenDelay = 1.5;

    bool argument = false;                   // the process arguments hold kArgument
    std::optional<std::string> environment;  // the variable's value, none when unset
    bool defaultsFlag = false;               // the defaults Boolean

    // arguments: the process arguments; environment: the variable as read;
    // defaults may be null.
    static StatusBarDebugSwitches read(const std::vector<std::string>& arguments, const char* environment,
                                       const platform::UserDefaults* defaults);
    // The same from this process's environment and standard defaults.
    static StatusBarDebugSwitches fromProcess(const std::vector<std::string>& arguments);

    // None: the panel does not open by itself. Otherwise the behaviour it
    // opens with: the argument keeps it transient, the other two keep it
    // open on outside clicks.
    std::optional<PopoverBehavior> autoOpenBehavior() const;
};

}  // namespace kelvara::app
