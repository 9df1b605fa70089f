#pragma once
// Stand-ins for the settings pages that are not built yet. Each factory
// takes what the real page will take, in its field order, so the page
// replaces its stand-in without touching the window.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/SettingsPageRefreshTimer.h"
#include "app/shell/SettingsPageRoute.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;
class SettingsManager;
class LaunchAtLoginService;
class SleepService;
class TaskScheduler;
class UpdateChecker;
class HighPowerAppService;

class SettingsPagePlaceholder final : public QWidget {
public:
    SettingsPagePlaceholder(const std::string& title, const std::string& detail, QWidget* parent = nullptr);

    // Placeholders hold their refresh timer so it lives exactly as long as
    // the page it was made for.
    void keep(std::shared_ptr<SettingsPageRefreshTimer> timer) { refreshTimer_ = std::move(timer); }
    SettingsPageRefreshTimer* refreshTimer() const { return refreshTimer_.get(); }

private:
    std::shared_ptr<SettingsPageRefreshTimer> refreshTimer_;
};

QWidget* makeAutomationView(TaskScheduler* taskScheduler, SettingsManager& settingsManager);
// The real pages, built by the settings pages' library.
QWidget* makePopoverSettingsView(SettingsManager& settingsManager, BatteryService& batteryService,
                                 ChargeService& chargeService);
QWidget* makeMenuBarSettingsView(SettingsManager& settingsManager, BatteryService& batteryService,
                                 ChargeService& chargeService);
QWidget* makeAppearanceView(SettingsManager& settingsManager, ChargeService& chargeService,
                            LaunchAtLoginService* launchAtLoginService, UpdateChecker* updateChecker);

}  // namespace kelvara::app
