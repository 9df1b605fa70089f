/*
 * Builds the health widget's two-column table from a battery status, with fixed bands for the
 * rating and a dash where a figure is missing.
 */
#include "app/panel/PopoverHealthModel.h"

#include "base/Format.h"

namespace kelvara::app {

// Bands from the top: 88 falls in the second; NaN fails every comparison and lands in the last.
std::string PopoverHealthModel::rating(double h) {
    if (h >= 95) return "极佳";
    if (h >= 85) return "良好";
    if (h >= 70) return "一般";
    if (h >= 50) return "较差";
    return "需更换";  // also for a value that is not a number
}

std::string PopoverHealthModel::capacityText(const BatteryStatus& s) {
    // A non-positive maximum gives a dash; without a design capacity only the maximum is shown.
    if (s.maxCapacity <= 0) return "—";
    if (s.designCapacity <= 0) return format("%lld mAh", static_cast<long long>(s.maxCapacity));
    return format("%lld/%lld mAh", static_cast<long long>(s.maxCapacity), static_cast<long long>(s.designCapacity));
}

SpecTable PopoverHealthModel::make(const BatteryStatus& s) {
    SpecTable t;
    t.symbol = "heart.text.square";
    t.title = "电池健康：";
    t.headerSpacing = 5;
    t.left = {{"健康度", format("%.1f%%", s.healthPercentage)},
              {"状况", rating(s.healthPercentage)},
              {"温度", s.temperature > 0 ? format("%.1f °C", s.temperature) : "—"}};
    t.right = {{"循环次数", format("%lld", static_cast<long long>(s.cycleCount))},
               {"设计循环", format("%lld", static_cast<long long>(s.designCycleCount))},
               {"容量", capacityText(s)}};
    return t;
}

}  // namespace kelvara::app
