// The settings window's three pages of this library, over the process's
// services.
#include "app/charge/NotificationService.h"
#include "app/settings/AppearanceView.h"
#include "app/settings/MenuBarSettingsView.h"
#include "app/settings/PopoverSettingsView.h"
#include "app/settings/SettingsPages.h"
#include "app/shell/AppBundleInfo.h"
#include "app/shell/SettingsPagePlaceholder.h"
#include "app/shell/UpdateChecker.h"
#include "platform/Pasteboard.h"
#include "platform/SimulationRoot.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace kelvara::app {

QWidget* makePopoverSettingsView(SettingsManager& settingsManager, BatteryService& batteryService,
                                 ChargeService& chargeService) {
    return new PopoverSettingsView(settingsManager, batteryService, chargeService);
}

QWidget* makeMenuBarSettingsView(SettingsManager& settingsManager, BatteryService& batteryService,
                                 ChargeService& chargeService) {
    return new MenuBarSettingsView(settingsManager, batteryService, chargeService);
}

// The login item is bound once the shell carries it; until then its row
// shows the default and does nothing.
QWidget* makeAppearanceView(SettingsManager& settingsManager, ChargeService& chargeService,
                            LaunchAtLoginService*, UpdateChecker* updateChecker) {
    return new AppearanceView(processAppearanceServices(settingsManager, chargeService, updateChecker));
}

AppearanceServices processAppearanceServices(SettingsManager& settingsManager, ChargeService& chargeService,
                                             UpdateChecker* updateChecker) {
    AppearanceServices s;
    s.settings = &settingsManager;
    s.charge = &chargeService;
    s.defaults = platform::UserDefaults::standard();
    s.clock = &SystemClock::instance();
    s.home = platform::SimulationRoot::homeFolder();
    s.bundleInfo = AppBundleInfo::infoDictionary().value_or(platform::PropertyDict{});
    s.notifications = &NotificationService::shared();
    s.workspace = platform::Workspace::current();
    s.pasteboard = platform::Pasteboard::general();
    if (auto* u = updateChecker) {
        s.updateState = [u] {
            return UpdateCheckState{u->isChecking(), u->updateAvailable(), u->latestVersion(), u->releaseNotes(),
                                    u->error(),      u->currentVersion()};
        };
        s.checkForUpdates = [u] { u->checkForUpdates(); };
        s.openDownloadPage = [u] { u->openDownloadPage(); };
        s.observeShellServices = [u](std::function<void()> changed) {
            return u->objectWillChange.connect(std::move(changed));
        };
    }
    return s;
}

}  // namespace kelvara::app
