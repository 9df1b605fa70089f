/*
 * Shows the specifications table, first from a default status, then rebuilt from each snapshot the
 * given publisher sends.
 */
#include "app/panel/PopoverSpecsView.h"

#include "app/panel/PopoverSpecsModel.h"

namespace kelvara::app {

PopoverSpecsView::PopoverSpecsView(Published<BatteryStatus>* status, QWidget* parent) : SpecTableView(parent) {
    setStatus(BatteryStatus{});
    if (status) subscription_ = status->subscribe([this](const BatteryStatus& s) { setStatus(s); });
}

void PopoverSpecsView::setStatus(const BatteryStatus& status) { setTable(PopoverSpecsModel::make(status)); }

}  // namespace kelvara::app
