/*
 * Collects the settings window's pages into one table: the dashboard page first, then the settings
 * pages.
 */
#include "app/entry/SettingsWindowPages.h"

#include "app/charts/DashboardPage.h"
#include "app/settings/SettingsPages.h"

namespace kelvara::app {

SettingsPageTable settingsWindowPages() {
    SettingsPageTable pages;
    addDashboardPage(pages);
    addSettingsPages(pages);
    return pages;
}

}  // namespace kelvara::app
