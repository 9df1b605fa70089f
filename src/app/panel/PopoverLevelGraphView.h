#pragma once
// The panel's charge-level graph over the battery service's level history,
// in the accent colour.
#include "app/panel/PopoverGraphView.h"
#include "base/Signal.h"

namespace kelvara::app {

class BatteryService;

class PopoverLevelGraphView final : public PopoverGraphView {
    Q_OBJECT
public:
    // batteryService: null to be fed through setHistory.
    explicit PopoverLevelGraphView(BatteryService* batteryService = nullptr, QWidget* parent = nullptr);
    void setHistory(const std::vector<LevelSample>& history);

private:
    Subscription subscription_;
};

}  // namespace kelvara::app
