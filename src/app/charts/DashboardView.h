#pragma once
// The settings window's dashboard page: the power-flow card, the three
// figures tables and the history, high-usage and calibration cards in
// one vertical scroll. It redraws while seen, once per turn of the main
// loop after a service published, and refreshes the energy list on
// appearance and on the window's 5 s tick only while it is actually seen.
#include <QScrollArea>
#include <functional>
#include <memory>

#include "app/charts/DashboardHighUsageCalibrationCard.h"
#include "app/charts/DashboardPowerFlowCard.h"
#include "app/charts/DashboardRefresh.h"
#include "app/charts/DashboardSpecTableCard.h"
#include "app/ui/SeenWatcher.h"
#include "base/Lifetime.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;
class SettingsManager;
class HighPowerAppService;

struct DashboardServices {
    BatteryService& batteryService;
    ChargeService& chargeService;
    SettingsManager& settingsManager;
    // The per-application energy list; null shows the list's empty state.
    HighPowerAppService* highPowerAppService = nullptr;
    // One energy sample of the running applications; empty while the
    // application has no such service.
    std::function<void()> refreshEnergyList;
    // The standard defaults domain, where the power window is kept.
    std::shared_ptr<platform::UserDefaults> defaults;
    const ui::ReduceMotionSource* reduceMotion = nullptr;
    const date::time_zone& zone;
};

class DashboardView final : public QScrollArea {
public:
    static constexpr const char* kTitle = "仪表板";
    static constexpr int kPadding = 20;
    static constexpr int kRowSpacing = 20;
    static constexpr int kCardSpacing = 12;

    DashboardView(Executor& main, std::shared_ptr<SettingsPageRefreshTimer> timer, DashboardServices services,
                  QWidget* parent = nullptr);
    ~DashboardView() override;

    void sync();
    const DashboardRefresh& refresh() const { return refresh_; }
    SettingsPageRefreshTimer* refreshTimer() const { return timer_.get(); }

    DashboardPowerFlowCard* powerFlowCard() const { return powerFlow_; }
    const std::vector<DashboardSpecTableCard*>& specTables() const { return specTables_; }
    DashboardLevelChartCard* levelCard() const { return level_; }
    DashboardTemperatureChartCard* temperatureCard() const { return temperature_; }
    DashboardHighUsageCalibrationCard* highUsageCard() const { return highUsage_; }
    DashboardWattsChartCard* wattsCard() const { return watts_; }
    DashboardCapacityChartCard* capacityCard() const { return capacity_; }
    DashboardCycleChartCard* cycleCard() const { return cycle_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void observe();
    void scheduleSync();
    void seenChanged(bool seen);
    void applyTint();

    Executor& main_;
    std::shared_ptr<SettingsPageRefreshTimer> timer_;
    DashboardServices services_;
    DashboardRefresh refresh_;
    DashboardPowerFlowCard* powerFlow_;
    std::vector<DashboardSpecTableCard*> specTables_;
    DashboardLevelChartCard* level_;
    DashboardTemperatureChartCard* temperature_;
    DashboardHighUsageCalibrationCard* highUsage_;
    DashboardWattsChartCard* watts_;
    DashboardCapacityChartCard* capacity_;
    DashboardCycleChartCard* cycle_;
    ui::SeenWatcher* seen_;
    std::vector<Subscription> subscriptions_;
    bool syncPending_ = false;
    Lifetime lifetime_;
};

// The settings window's factory for the dashboard section.
QWidget* makeDashboardView(BatteryService& batteryService, ChargeService& chargeService,
                           SettingsManager& settingsManager, HighPowerAppService* highPowerAppService,
                           std::shared_ptr<SettingsPageRefreshTimer> energyRefreshTimer);

}  // namespace kelvara::app
