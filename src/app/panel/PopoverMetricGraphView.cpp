/*
 * Feeds one metric graph: the title, symbol, colour and metric given at construction are kept so
 * each history update rebuilds the whole graph with them, starting from an empty history's
 * placeholder.
 */
#include "app/panel/PopoverMetricGraphView.h"

#include "app/model/BatteryService.h"

namespace kelvara::app {

PopoverMetricGraphView::PopoverMetricGraphView(BatteryService* batteryService, std::string title,
                                               std::string symbolName, ui::Color color, Metric metric,
                                               QWidget* parent)
    : PopoverGraphView(parent),
      title_(std::move(title)),
      symbolName_(std::move(symbolName)),
      color_(color),
      metric_(metric) {
    setHistory({});
    if (!batteryService) return;
    // Temperature and watts pick their own history; any other metric reads the capacity history.
    auto& history = metric == Metric::temperature ? batteryService->temperatureHistory
                    : metric == Metric::watts     ? batteryService->wattsHistory
                                                  : batteryService->capacityHistory;
    subscription_ = history.subscribe([this](const std::vector<MetricSample>& h) { setHistory(h); });
}

void PopoverMetricGraphView::setHistory(const std::vector<MetricSample>& history) {
    setGraph(PopoverGraphModel::metric(title_, symbolName_, color_, metric_, history));
}

}  // namespace kelvara::app
