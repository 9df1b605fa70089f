// The settings window's three pages of this library, over the process's
// services.
#include "app/charge/NotificationService.h"
#include "app/settings/AppearanceView.h"
#include "app/settings/MenuBarSettingsView.h"
#include "app/settings/PopoverSettingsView.h"
#include "app/shell/SettingsPagePlaceholder.h"
#include "platform/Pasteboard.h"
#include "platform/SimulationRoot.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#ifndef KELVARA_APP_SHORT_VERSION
#error "the build names the application's version"
#endif

namespace kelvara::app {

QWidget* makePopoverSettingsView(SettingsManager& settingsManager, BatteryService& batteryService,
                                 ChargeService& chargeService) {
    return new PopoverSettingsView(settingsManager, batteryService, chargeService);
}

QWidget* makeMenuBarSettingsView(SettingsManager& settingsManager, BatteryService& batteryService,
                                 ChargeService& chargeService) {
    return new MenuBarSettingsView(settingsManager, batteryService, chargeService);
}

// The update checker and the login item are bound once the shell carries
// them; until then their rows show defaults and do nothing.
QWidget* makeAppearanceView(SettingsManager& settingsManager, ChargeService& chargeService,
                            LaunchAtLoginService*, UpdateChecker*) {
    AppearanceServices s;
    s.settings = &settingsManager;
    s.charge = &chargeService;
    s.defaults = platform::UserDefaults::standard();
    s.clock = &SystemClock::instance();
    s.home = platform::SimulationRoot::homeFolder();
    s.bundleInfo = {{"CFBundleShortVersionString", platform::PropertyValue::string(KELVARA_APP_SHORT_VERSION)},
                    {"CFBundleVersion", platform::PropertyValue::string(KELVARA_APP_BUNDLE_VERSION)}};
    s.notifications = &NotificationService::shared();
    s.workspace = platform::Workspace::current();
    s.pasteboard = platform::Pasteboard::general();
    return new AppearanceView(std::move(s));
}

}  // namespace kelvara::app
