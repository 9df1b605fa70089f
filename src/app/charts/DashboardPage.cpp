/*
 * Registers a factory for the dashboard page that builds its view from the context's services and
 * the window's refresh timer.
 */
#include "app/charts/DashboardPage.h"

#include "app/charts/DashboardView.h"

namespace kelvara::app {

void addDashboardPage(SettingsPageTable& pages) {
    pages[SettingsPage::dashboard] = [](const SettingsPageContext& c) {
        const auto& s = c.services;
        return makeDashboardView(s.batteryService, s.chargeService, s.settingsManager, s.highPowerAppService,
                                 c.refreshTimer);
    };
}

}  // namespace kelvara::app
