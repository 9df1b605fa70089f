/*
 * Maps each chart metric to its value format and the smallest span of values its axis covers; only
 * temperature may run below zero.
 */
#include "app/charts/DashboardChartMetric.h"

#include "base/Format.h"

namespace kelvara::app {

std::string text(DashboardChartMetric metric, double value) {
    switch (metric) {
        case DashboardChartMetric::percentage: return format("%.0f%%", value);
        case DashboardChartMetric::temperature: return format("%.1f°C", value);
        case DashboardChartMetric::watts: return format("%.1f W", value);
        case DashboardChartMetric::capacity: return format("%.1f%%", value);
        case DashboardChartMetric::cycles: return format("%.0f 循环", value);
    }
    // Reached only for a value outside the listed enumerators, which yields empty text here and a
    // span of 1 below.
    return {};
}

double minimumSpan(DashboardChartMetric metric) {
    switch (metric) {
        case DashboardChartMetric::percentage: return 10;
        case DashboardChartMetric::temperature: return 4;
        case DashboardChartMetric::watts: return 5;
        case DashboardChartMetric::capacity: return 2;
        case DashboardChartMetric::cycles: return 4;
    }
    return 1;
}

bool mayGoBelowZero(DashboardChartMetric metric) { return metric == DashboardChartMetric::temperature; }

}  // namespace kelvara::app
