#pragma once
// What a dashboard history chart shows: how its values are written and how
// tall its value range is at least.
#include <string>

namespace kelvara::app {

enum class DashboardChartMetric { percentage, temperature, watts, capacity, cycles };

// The value in the metric's format ("%.0f%%", "%.1f°C", "%.1f W", "%.1f%%", "%.0f 循环").
std::string text(DashboardChartMetric metric, double value);
double minimumSpan(DashboardChartMetric metric);
// Only temperatures may reach below 0.
bool mayGoBelowZero(DashboardChartMetric metric);

}  // namespace kelvara::app
