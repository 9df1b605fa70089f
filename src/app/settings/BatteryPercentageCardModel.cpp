#include "app/settings/BatteryPercentageCardModel.h"

#include "app/model/BatteryStatus.h"
#include "app/settings/CareFigures.h"
#include "app/settings/CareText.h"

namespace kelvara::app {

PercentageReadout BatteryPercentageCardModel::percentageReadout(const std::string& title, double value, Tint color,
                                                                bool active) {
    return {title, careFigure("%.1f%%", value), color, active};
}

BatteryPercentageCardState BatteryPercentageCardModel::make(bool useHardware, const BatteryStatus& status) {
    BatteryPercentageCardState s;
    s.switchOn = useHardware;
    s.readouts = {percentageReadout(careText(kHardwareTitle), status.hardwarePercentage, Tint::green, useHardware),
                  percentageReadout(careText(kMacOSTitle), status.macOSPercentage, Tint::blue, !useHardware)};
    return s;
}

}  // namespace kelvara::app
