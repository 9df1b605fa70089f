#pragma once
// One of the panel's metric graphs (temperature, power, capacity) over the
// matching history of the battery service, in its own colour.
#include <string>

#include "app/panel/PopoverGraphView.h"
#include "base/Signal.h"

namespace kelvara::app {

class BatteryService;

class PopoverMetricGraphView final : public PopoverGraphView {
    Q_OBJECT
public:
    using Metric = PopoverGraphMetric;

    // batteryService: null to be fed through setHistory.
    PopoverMetricGraphView(BatteryService* batteryService, std::string title, std::string symbolName, ui::Color color,
                           Metric metric, QWidget* parent = nullptr);
    void setHistory(const std::vector<MetricSample>& history);

private:
    std::string title_;
    std::string symbolName_;
    ui::Color color_;
    Metric metric_;
    Subscription subscription_;
};

}  // namespace kelvara::app
