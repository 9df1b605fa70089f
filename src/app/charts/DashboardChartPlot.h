#pragma once
// Everything a dashboard history chart draws for one size and pointer: the
// plot (compact, or making room for labels while inspecting), the grid, the
// dashed rule, the series path, the single-sample dot, the axes and the
// inspection overlay, and the chart's accessibility value. Coordinates from
// the top left, y downwards.
#include <optional>
#include <string>
#include <vector>

#include <date/tz.h>

#include "app/charts/DashboardChartSeries.h"

namespace kelvara::app {

struct ChartLabel {
    std::string text;
    ChartRect box;
};

struct ChartTimeTick {
    double x = 0;
    ChartLabel label;  // centred in its box
};

struct ChartInspection {
    std::size_t index = 0;
    ChartPoint point;        // the rule at its x from 0 to the chart's height, halo 18, dot 9
    double labelWidth = 0;
    double labelCenterX = 0;
    double labelCenterY = 0;
    std::string valueText;
    std::string timeText;
};

// The pointer rule: a new position less than 0.25 pt from the current one
// horizontally is ignored (the vertical coordinate is not compared).
std::optional<ChartPoint> nextPointer(const std::optional<ChartPoint>& current, const std::optional<ChartPoint>& next);

// The line through the samples' points, or the area under it when filled.
std::vector<ChartPoint> seriesPath(const DashboardChartSeries& series, const ChartRect& plot, bool filled);

class DashboardChartPlot {
public:
    static constexpr const char* kCollectingText = "数据收集中…（可能需要长达 30 分钟）";
    static constexpr const char* kAccessibilityLabel = "历史图表";
    static constexpr double kPointerTolerance = 0.25;
    static constexpr double kInspectDuration = 0.18;

    DashboardChartPlot(const DashboardChartSeries& series, std::optional<double> dashedLine, double width,
                       double height, std::optional<ChartPoint> pointer, const date::time_zone& zone);

    bool isEmpty() const { return series_.samples().empty(); }
    bool isInspecting() const { return inspecting_; }
    const ChartRect& plot() const { return plot_; }
    // y of the three grid lines.
    std::vector<double> gridLines() const;
    // The dashed rule's y, when the value is finite and inside the range.
    std::optional<double> dashedRuleY() const;
    // Only with one sample and no pointer.
    std::optional<ChartPoint> singleSampleDot() const;
    // Only while inspecting: three value labels, top to bottom, and the time ticks.
    std::vector<ChartLabel> valueLabels() const;
    std::vector<ChartTimeTick> timeTicks() const;
    const std::optional<ChartInspection>& inspection() const { return inspection_; }
    std::string accessibleValue() const;

private:
    std::string timeText(WallTime t) const;
    std::string detailText(WallTime t) const;

    const DashboardChartSeries& series_;
    std::optional<double> dashedLine_;
    double height_;
    std::optional<ChartPoint> pointer_;
    const date::time_zone& zone_;
    bool inspecting_ = false;
    ChartRect plot_;
    std::optional<ChartInspection> inspection_;
};

}  // namespace kelvara::app
