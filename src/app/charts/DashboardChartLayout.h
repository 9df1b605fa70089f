#pragma once
// Where a history chart puts its plot and its hover label. Coordinates run
// from the top left with y growing downwards, as the chart draws them.
namespace kelvara::app {

struct ChartPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ChartPoint&) const = default;
};

struct ChartRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    bool operator==(const ChartRect&) const = default;
};

struct DashboardChartLayout {
    // Inspecting: the pointer is over a chart with samples, and the plot
    // makes room for the value and time labels.
    static ChartRect plotRect(double width, double height, bool inspecting);
    // The x of the hover label's centre: beside the point, kept inside the plot.
    static double labelCenterX(double pointX, double labelWidth, const ChartRect& plot);
};

}  // namespace kelvara::app
