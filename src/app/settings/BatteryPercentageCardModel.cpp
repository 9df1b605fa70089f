/*
 * Turns the percentage preference and the two battery figures into the card's switch state and its
 * two readouts.
 */
#include "app/settings/BatteryPercentageCardModel.h"

#include "app/model/BatteryStatus.h"
#include "app/settings/CareFigures.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

PercentageReadout BatteryPercentageCardModel::percentageReadout(const std::string& title, double value, Tint color,
                                                                bool active) {
    // Formats with one decimal and a percent sign, e.g. 80 becomes "80.0%".
    return {title, careFigure("%.1f%%", value), color, active};
}

BatteryPercentageCardState BatteryPercentageCardModel::make(bool useHardware, const BatteryStatus& status) {
    BatteryPercentageCardState s;
    s.switchOn = useHardware;
    // Exactly one readout is active: hardware when the switch is on, macOS when it is off.
    // Hardware is first, matching the view's panel order.
    s.readouts = {percentageReadout(ui::localized(kHardwareTitle), status.hardwarePercentage, Tint::green, useHardware),
                  percentageReadout(ui::localized(kMacOSTitle), status.macOSPercentage, Tint::blue, !useHardware)};
    return s;
}

}  // namespace kelvara::app
