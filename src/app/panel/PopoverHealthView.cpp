/*
 * Shows the health table, filled first from a default status so it is never blank, then rebuilt on
 * each snapshot the given publisher sends.
 */
#include "app/panel/PopoverHealthView.h"

#include "app/panel/PopoverHealthModel.h"

namespace kelvara::app {

PopoverHealthView::PopoverHealthView(Published<BatteryStatus>* status, QWidget* parent) : SpecTableView(parent) {
    setStatus(BatteryStatus{});
    if (status) subscription_ = status->subscribe([this](const BatteryStatus& s) { setStatus(s); });
}

void PopoverHealthView::setStatus(const BatteryStatus& status) { setTable(PopoverHealthModel::make(status)); }

}  // namespace kelvara::app
