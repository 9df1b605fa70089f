#pragma once
// The console's "care" commands: what the battery-care page's controls do,
// typed, for runs without a display: the limit slider, the low-power
// picker and the lid-closed switch (confirmed at once).
#include <optional>
#include <string>

#include "app/entry/AppDelegate.h"
#include "app/settings/ClamshellSwitch.h"

namespace kelvara::app {

class ConsoleCareCommands {
public:
    ConsoleCareCommands(Executor& main, AppDelegate& delegate);

    // "care limit N", "care lowpower POLICY", "care lid on|off"; the answer to print.
    std::string handle(const std::string& what, const std::string& value);
    static const char* help();

private:
    AppDelegate& delegate_;
    ClamshellSwitch clamshell_;
    Subscription changed_;
    std::optional<std::string> lastMessage_;
};

}  // namespace kelvara::app
