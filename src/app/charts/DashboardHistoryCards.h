#pragma once
// The dashboard's history cards: MetricChartCard, a header of fixed height
// over an area chart, and the five cards built on it. Each card derives its
// texts and series again on every sync from the services' published state.
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <date/tz.h>

#include "app/charts/DashboardAreaChart.h"
#include "app/charts/DashboardCard.h"
#include "app/charts/DashboardParts.h"
#include "platform/UserDefaults.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;

// What every dashboard card is built with.
struct DashboardCardContext {
    Executor& main;
    const ui::ReduceMotionSource* reduceMotion = nullptr;
    const date::time_zone& zone;
};

class MetricChartCard : public DashboardCard {
public:
    static constexpr int kHeaderHeight = 42;
    static constexpr int kChartHeight = 150;
    static constexpr double kLiftScale = 1.05;

    MetricChartCard(const DashboardCardContext& context, QWidget* parent = nullptr);
    DashboardAreaChart* chart() const { return chart_; }

protected:
    // Lays the header's content out in its 42-high frame, top and leading.
    void setHeader(QLayout* layout);
    // Whether the chart was last drawn from other inputs (the samples' count
    // and last sample, and whatever else shapes it); notes these as drawn.
    // A figure that changes every second redraws the header, not the chart.
    bool chartInputsChanged(std::vector<double> inputs);

private:
    QWidget* header_;
    DashboardAreaChart* chart_;
    std::optional<std::vector<double>> chartInputs_;
};

class DashboardLevelChartCard final : public MetricChartCard {
public:
    DashboardLevelChartCard(const DashboardCardContext& context, BatteryService& batteryService,
                            ChargeService& chargeService, QWidget* parent = nullptr);
    void sync();

private:
    Executor& main_;
    BatteryService& battery_;
    ChargeService& charge_;
    ui::ToneLabel* timeToFull_;
    ui::ToneLabel* level_;
    dashboard::Symbol* symbol_;
};

class DashboardTemperatureChartCard final : public MetricChartCard {
public:
    DashboardTemperatureChartCard(const DashboardCardContext& context, BatteryService& batteryService,
                                  QWidget* parent = nullptr);
    void sync();

private:
    Executor& main_;
    BatteryService& battery_;
    ui::ToneLabel* value_;
};

// The power card's window menu: the chosen window's label in a capsule;
// the menu lists the three windows, the exact match checked.
class DashboardWindowMenu final : public QToolButton {
public:
    explicit DashboardWindowMenu(std::function<void(double seconds)> choose, QWidget* parent = nullptr);
    void setWindowSeconds(double seconds);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(double)> choose_;
};

class DashboardWattsChartCard final : public MetricChartCard {
public:
    // defaults: where the window is kept under "powerConsumptionTimePeriod".
    DashboardWattsChartCard(const DashboardCardContext& context, BatteryService& batteryService,
                            std::shared_ptr<platform::UserDefaults> defaults, QWidget* parent = nullptr);
    void sync();
    double windowSeconds() const;
    void setWindowSeconds(double seconds);
    DashboardWindowMenu* windowMenu() const { return menu_; }

private:
    Executor& main_;
    BatteryService& battery_;
    std::shared_ptr<platform::UserDefaults> defaults_;
    QWidget* remaining_;
    ui::ToneLabel* remainingText_;
    DashboardWindowMenu* menu_;
    ui::ToneLabel* average_;
};

class DashboardCapacityChartCard final : public MetricChartCard {
public:
    DashboardCapacityChartCard(const DashboardCardContext& context, BatteryService& batteryService,
                               QWidget* parent = nullptr);
    void sync();

private:
    BatteryService& battery_;
    ui::ToneLabel* value_;
};

class DashboardCycleChartCard final : public MetricChartCard {
public:
    DashboardCycleChartCard(const DashboardCardContext& context, BatteryService& batteryService,
                            QWidget* parent = nullptr);
    void sync();

private:
    BatteryService& battery_;
    ui::ToneLabel* value_;
};

}  // namespace kelvara::app
