/*
 * Registers a factory for each settings page in the page table and assembles the services the
 * general page needs from the process and shell. Each factory takes the page context and builds a
 * fresh widget from its services. processAppearanceServices fills the process-wide handles. It
 * installs the update and login-item callbacks only when their services are given, so a null
 * service leaves those callbacks empty.
 */
#include "app/settings/SettingsPages.h"

#include "app/charge/NotificationService.h"
#include "app/settings/AppearanceView.h"
#include "app/settings/AutomationView.h"
#include "app/settings/BatteryCareView.h"
#include "app/settings/MenuBarSettingsView.h"
#include "app/settings/PopoverSettingsView.h"
#include "app/settings/ShortcutsSettingsView.h"
#include "app/shell/AppBundleInfo.h"
#include "app/shell/LaunchAtLoginService.h"
#include "app/shell/UpdateChecker.h"
#include "platform/Pasteboard.h"
#include "platform/SimulationRoot.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace kelvara::app {

void addSettingsPages(SettingsPageTable& pages) {
    // Each entry is a factory, not a built widget. The page is built when the table calls it with
    // a context.
    pages[SettingsPage::batteryCare] = [](const SettingsPageContext& c) {
        const auto& s = c.services;
        return makeBatteryCareView(s.batteryService, s.chargeService, s.settingsManager, s.sleepService,
                                   s.highPowerAppService, c.focus, c.refreshTimer);
    };
    pages[SettingsPage::automation] = [](const SettingsPageContext& c) -> QWidget* {
        return new AutomationView(c.services.taskScheduler, c.services.settingsManager);
    };
    // The shortcuts page ignores the context because it reads the platform itself.
    pages[SettingsPage::shortcuts] = [](const SettingsPageContext&) { return makeShortcutsSettingsView(); };
    pages[SettingsPage::popoverSettings] = [](const SettingsPageContext& c) -> QWidget* {
        const auto& s = c.services;
        return new PopoverSettingsView(s.settingsManager, s.batteryService, s.chargeService);
    };
    pages[SettingsPage::menuBarSettings] = [](const SettingsPageContext& c) -> QWidget* {
        const auto& s = c.services;
        return new MenuBarSettingsView(s.settingsManager, s.batteryService, s.chargeService);
    };
    pages[SettingsPage::appearance] = [](const SettingsPageContext& c) -> QWidget* {
        const auto& s = c.services;
        return new AppearanceView(
            processAppearanceServices(s.settingsManager, s.chargeService, s.launchAtLoginService, s.updateChecker));
    };
}

AppearanceServices processAppearanceServices(SettingsManager& settingsManager, ChargeService& chargeService,
                                             LaunchAtLoginService* launchAtLoginService,
                                             UpdateChecker* updateChecker) {
    AppearanceServices s;
    s.settings = &settingsManager;
    s.charge = &chargeService;
    s.defaults = platform::UserDefaults::standard();
    s.clock = &SystemClock::instance();
    s.home = platform::SimulationRoot::homeFolder();
    // A missing info dictionary gives an empty dictionary, so bundleInfo always holds a value.
    s.bundleInfo = AppBundleInfo::infoDictionary().value_or(platform::PropertyDict{});
    s.notifications = &NotificationService::shared();
    s.workspace = platform::Workspace::current();
    s.pasteboard = platform::Pasteboard::general();
    // The lambdas capture the raw pointer. They read through it on every call, so the checker must
    // outlive the services. Without a checker, updateState, checkForUpdates and openDownloadPage
    // stay unset.
    if (auto* u = updateChecker) {
        s.updateState = [u] {
            // The snapshot reports only whether a download URL exists, not the URL itself.
            return UpdateCheckState{u->isChecking(), u->updateAvailable(),  u->latestVersion(),
                                    u->releaseNotes(), u->error(),         u->currentVersion(),
                                    u->downloadURL().has_value(), u->lastCheckDate()};
        };
        s.checkForUpdates = [u](std::function<void()> done) { u->checkForUpdates(std::move(done)); };
        s.openDownloadPage = [u] { u->openDownloadPage(); };
    }
    if (auto* l = launchAtLoginService) {
        s.loginItemState = [l] {
            LoginItemState state;
            state.isEnabled = l->isEnabled();
            // Each launch-at-login status kind maps one-to-one onto a login-item status.
            switch (l->status().kind) {
                case LaunchAtLoginStatus::Kind::unknown: state.status = LoginItemState::Status::unknown; break;
                case LaunchAtLoginStatus::Kind::enabled: state.status = LoginItemState::Status::enabled; break;
                case LaunchAtLoginStatus::Kind::disabled: state.status = LoginItemState::Status::disabled; break;
                case LaunchAtLoginStatus::Kind::error: state.status = LoginItemState::Status::error; break;
            }
            state.message = l->status().message;
            return state;
        };
        // This returns whatever enable or disable returns.
        s.setLoginItem = [l](bool on) { return on ? l->enable() : l->disable(); };
    }
    // The pointers are captured even when null. Only the non-null services are subscribed, so with
    // neither service the returned Subscription holds an empty list.
    s.observeShellServices = [updateChecker, launchAtLoginService](std::function<void()> changed) {
        std::vector<std::shared_ptr<Subscription>> subscriptions;
        if (updateChecker) {
            subscriptions.push_back(std::make_shared<Subscription>(updateChecker->objectWillChange.connect(changed)));
        }
        if (launchAtLoginService) {
            subscriptions.push_back(
                std::make_shared<Subscription>(launchAtLoginService->objectWillChange.connect(changed)));
        }
        // The callback captures the vector of shared subscriptions by value, so the connections
        // stay owned for as long as the returned Subscription keeps its callback.
        return Subscription([subscriptions] {});
    };
    return s;
}

}  // namespace kelvara::app
