#pragma once
// The specifications widget's texts: battery figures on the left, the
// adapter's (or what the battery is doing) on the right.
#include <string>

#include "app/model/BatteryStatus.h"
#include "app/panel/SpecTable.h"

namespace kelvara::app {

struct PopoverSpecsModel {
    static SpecTable make(const BatteryStatus& status);
    static double actualVoltage(const BatteryStatus& status);
    static std::string adapterCurrentText(const BatteryStatus& status);
    static std::string adapterPowerText(const BatteryStatus& status);
};

}  // namespace kelvara::app
