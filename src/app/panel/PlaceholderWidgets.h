#pragma once
// PLACEHOLDERS for the panel widgets that are not built yet. Each takes the
// inputs its finished view will take, so the panel passes them already and
// the finished view replaces the placeholder in MenuBarContentView's widget
// table without other changes. Each draws a plain card body with its title.
#include <QWidget>
#include <string>

#include "app/energy/PowerDataFreshness.h"
#include "app/model/BatteryStatus.h"
#include "app/ui/Color.h"

namespace kelvara::app {

class BatteryService;
class SettingsManager;

// Draws "title" and a short "not yet" line at a fixed height.
class PlaceholderWidget : public QWidget {
    Q_OBJECT
public:
    PlaceholderWidget(std::string title, double height, QWidget* parent);
    const std::string& title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string title_;
    double height_;
};

// The level graph over the battery service's history.
class PopoverLevelGraphPlaceholder final : public PlaceholderWidget {
    Q_OBJECT
public:
    explicit PopoverLevelGraphPlaceholder(BatteryService& batteryService, QWidget* parent = nullptr);
};

enum class PopoverGraphMetric { temperature, watts, capacity };

// One metric graph.
class PopoverMetricGraphPlaceholder final : public PlaceholderWidget {
    Q_OBJECT
public:
    PopoverMetricGraphPlaceholder(const std::string& title, const std::string& symbol, ui::Color color,
                                  PopoverGraphMetric metric, BatteryService& batteryService,
                                  QWidget* parent = nullptr);
};

// The USB-C ports and cables.
class PortsWidgetPlaceholder final : public PlaceholderWidget {
    Q_OBJECT
public:
    PortsWidgetPlaceholder(const BatteryStatus& displayStatus, SettingsManager& settings, QWidget* parent = nullptr);
};

// The list of applications that draw the most power.
class HighUsageListPlaceholder final : public PlaceholderWidget {
    Q_OBJECT
public:
    HighUsageListPlaceholder(int limit, bool compact, bool measuring, QWidget* parent = nullptr);
};

}  // namespace kelvara::app
