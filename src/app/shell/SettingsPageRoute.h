#pragma once
// Which page the settings window builds for a sidebar section, and what it
// hands that page.
#include "app/shell/SidebarSection.h"
#include <optional>

#include "base/Clock.h"

namespace kelvara::app {

// Which cards the battery-care page shows.
enum class BatteryCareFocus { charge, sleep, energy };

enum class SettingsPage {
    dashboard,
    batteryCare,
    automation,
    shortcuts,
    popoverSettings,
    menuBarSettings,
    appearance,
};

struct SettingsPageRoute {
    SettingsPage page = SettingsPage::dashboard;
    // Only for the battery-care page.
    std::optional<BatteryCareFocus> focus;
    // The dashboard and the battery-care pages refresh from a 5 s timer.
    bool getsRefreshTimer = false;

    bool operator==(const SettingsPageRoute&) const = default;
};

inline const Duration kSettingsRefreshInterval{5.0};

SettingsPageRoute routeFor(SidebarSection section);

}  // namespace kelvara::app
