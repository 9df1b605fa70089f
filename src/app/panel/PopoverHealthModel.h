/*
 * Static builders that turn a battery status into the health widget's table, its rating word and
 * its capacity text.
 */
#pragma once
// The battery-health widget's texts.
#include <string>

#include "app/model/BatteryStatus.h"
#include "app/panel/SpecTable.h"

namespace kelvara::app {

struct PopoverHealthModel {
    static SpecTable make(const BatteryStatus& status);
    static std::string rating(double healthPercentage);
    static std::string capacityText(const BatteryStatus& status);
};

}  // namespace kelvara::app
