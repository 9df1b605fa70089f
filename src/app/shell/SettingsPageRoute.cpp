/*
 * Maps each sidebar section to the page the settings window builds, the battery-care focus that
 * page gets, and whether it gets the refresh timer. The three battery sections share one
 * battery-care page and differ only in focus. Only the dashboard and battery-care routes take the
 * timer.
 */
#include "app/shell/SettingsPageRoute.h"

namespace kelvara::app {

SettingsPageRoute routeFor(SidebarSection section) {
    switch (section) {
        case SidebarSection::dashboard: return {SettingsPage::dashboard, std::nullopt, true};
        case SidebarSection::chargeControl: return {SettingsPage::batteryCare, BatteryCareFocus::charge, true};
        case SidebarSection::sleepBehavior: return {SettingsPage::batteryCare, BatteryCareFocus::sleep, true};
        case SidebarSection::energyUsage: return {SettingsPage::batteryCare, BatteryCareFocus::energy, true};
        case SidebarSection::schedule: return {SettingsPage::automation, std::nullopt, false};
        case SidebarSection::shortcuts: return {SettingsPage::shortcuts, std::nullopt, false};
        case SidebarSection::flipDock: return {SettingsPage::popoverSettings, std::nullopt, false};
        case SidebarSection::menuBar: return {SettingsPage::menuBarSettings, std::nullopt, false};
        case SidebarSection::other: return {SettingsPage::appearance, std::nullopt, false};
    }
    // Reached only for a value outside the nine enumerators, such as one cast from an int. It
    // yields the default route: dashboard, no focus, no timer.
    return {};
}

}  // namespace kelvara::app
