/*
 * Places a chart's plot rectangle, with margins taken as fractions of the size and capped in
 * points and widened on the left and bottom while inspecting, and keeps the hover label beside the
 * inspected point.
 */
#include "app/charts/DashboardChartLayout.h"

#include <algorithm>

namespace kelvara::app {

// A 300×120 chart while inspecting: top min(12, 14) = 12, leading min(96, 58) = 58, trailing 8 and
// bottom min(36, 30) = 30, which gives {58, 12, 234, 78}.
ChartRect DashboardChartLayout::plotRect(double width, double height, bool inspecting) {
    const double w = std::max(width, 1.0);
    const double h = std::max(height, 1.0);
    const double top = std::min(0.1 * h, 14.0);
    const double leading = inspecting ? std::min(0.32 * w, 58.0) : 0;
    const double trailing = inspecting ? std::min(0.05 * w, 8.0) : 0;
    const double bottom = inspecting ? std::min(0.3 * h, 30.0) : top;
    return {leading, top, std::max(1.0, w - leading - trailing), std::max(1.0, h - top - bottom)};
}

double DashboardChartLayout::labelCenterX(double pointX, double labelWidth, const ChartRect& plot) {
    const double half = std::min(plot.width, labelWidth) / 2;
    // Goes right of the point when the full label plus a gap of 10 fits, and otherwise to the
    // left; the two clamps then keep it inside the plot.
    double centre = pointX + labelWidth + 10 <= plot.maxX() ? pointX + half + 10 : pointX - half - 10;
    centre = std::max(centre, plot.minX() + half);
    return std::min(plot.maxX() - half, centre);
}

}  // namespace kelvara::app
