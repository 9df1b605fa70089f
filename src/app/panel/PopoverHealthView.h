#pragma once
// The panel's battery-health widget.
#include "app/model/BatteryStatus.h"
#include "app/panel/SpecTableView.h"
#include "base/Published.h"
#include "base/Signal.h"

namespace kelvara::app {

class PopoverHealthView final : public SpecTableView {
    Q_OBJECT
public:
    // status: the battery service's published snapshot, or null to be fed
    // through setStatus.
    explicit PopoverHealthView(Published<BatteryStatus>* status = nullptr, QWidget* parent = nullptr);
    void setStatus(const BatteryStatus& status);

private:
    Subscription subscription_;
};

}  // namespace kelvara::app
