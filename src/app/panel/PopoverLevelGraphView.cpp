/*
 * Feeds the level graph: an empty history first shows the placeholder, then each history the
 * service publishes is rebuilt into a graph through PopoverGraphModel::level.
 */
#include "app/panel/PopoverLevelGraphView.h"

#include "app/model/BatteryService.h"

namespace kelvara::app {

PopoverLevelGraphView::PopoverLevelGraphView(BatteryService* batteryService, QWidget* parent)
    : PopoverGraphView(parent) {
    setHistory({});
    if (batteryService) {
        subscription_ = batteryService->levelHistory.subscribe(
            [this](const std::vector<LevelSample>& history) { setHistory(history); });
    }
}

void PopoverLevelGraphView::setHistory(const std::vector<LevelSample>& history) {
    setGraph(PopoverGraphModel::level(history));
}

}  // namespace kelvara::app
