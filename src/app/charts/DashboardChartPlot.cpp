/*
 * DashboardChartPlot is built again for each size and pointer. Its constructor decides whether the
 * chart is inspecting (a pointer over samples), places the plot, and, where a nearest sample
 * exists, fills in the inspection overlay. Each getter then derives its geometry from that plot
 * and the series range. It holds references to the series and the time zone, so both must outlive
 * it. nextPointer and seriesPath are standalone helpers.
 */
#include "app/charts/DashboardChartPlot.h"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

std::optional<ChartPoint> nextPointer(const std::optional<ChartPoint>& current, const std::optional<ChartPoint>& next) {
    // Current x 10 with next x 10.2 keeps the current point, and 10.3 takes the new one; an empty
    // next is always returned so that leaving clears the pointer.
    if (next && current && std::abs(next->x - current->x) < DashboardChartPlot::kPointerTolerance) return current;
    return next;
}

std::vector<ChartPoint> seriesPath(const DashboardChartSeries& series, const ChartRect& plot, bool filled) {
    std::vector<ChartPoint> path;
    const auto count = series.samples().size();
    if (count == 0) return path;
    path.reserve(count + 2);
    for (std::size_t i = 0; i < count; ++i) path.push_back(series.point(i, plot));
    if (filled) {
        // Two corners on the plot's bottom edge, under the last point and then the first, close
        // the area for filling.
        path.push_back({path.back().x, plot.maxY()});
        path.push_back({path.front().x, plot.maxY()});
    }
    return path;
}

DashboardChartPlot::DashboardChartPlot(const DashboardChartSeries& series, std::optional<double> dashedLine,
                                       double width, double height, std::optional<ChartPoint> pointer,
                                       const date::time_zone& zone)
    : series_(series), dashedLine_(dashedLine), height_(height), pointer_(pointer), zone_(zone) {
    inspecting_ = pointer_ && !isEmpty();
    plot_ = DashboardChartLayout::plotRect(width, height, inspecting_);
    if (!inspecting_) return;
    // The pointer is turned into a fraction of the plot width: x 175 in a plot starting at 58 and
    // 234 wide gives 0.5. Without a nearest index the chart still inspects but shows no overlay.
    auto index = series_.nearestIndex((pointer_->x - plot_.minX()) / plot_.width);
    if (!index) return;
    ChartInspection inspection;
    inspection.index = *index;
    inspection.point = series_.point(*index, plot_);
    inspection.labelWidth = std::min(plot_.width, 110.0);
    inspection.labelCenterX = DashboardChartLayout::labelCenterX(inspection.point.x, inspection.labelWidth, plot_);
    inspection.labelCenterY = plot_.minY() + 17;
    const auto& sample = series_.samples()[*index];
    inspection.valueText = text(series_.metric(), sample.value);
    inspection.timeText = timeText(sample.at);
    inspection_ = std::move(inspection);
}

std::vector<double> DashboardChartPlot::gridLines() const {
    return {plot_.minY(), plot_.minY() + 0.5 * plot_.height, plot_.maxY()};
}

std::optional<double> DashboardChartPlot::dashedRuleY() const {
    const auto& range = series_.range();
    if (!dashedLine_ || !std::isfinite(*dashedLine_) || *dashedLine_ < range.lower || *dashedLine_ > range.upper) {
        return std::nullopt;
    }
    // Range 0…100 with a plot at y 12, 78 high, and a rule at 80 gives 90 − 78 × 0.8 = 27.6.
    return plot_.maxY() - plot_.height * (*dashedLine_ - range.lower) / (range.upper - range.lower);
}

std::optional<ChartPoint> DashboardChartPlot::singleSampleDot() const {
    if (series_.samples().size() != 1 || pointer_) return std::nullopt;
    return series_.point(0, plot_);
}

std::vector<ChartLabel> DashboardChartPlot::valueLabels() const {
    if (!inspecting_) return {};
    const auto& range = series_.range();
    // The value labels fill the leading margin less a 7-point gap, and are at least 1 wide.
    const double boxWidth = std::max(1.0, plot_.minX() - 7);
    std::vector<ChartLabel> labels;
    for (double f : {0.0, 0.5, 1.0}) {
        const double value = range.upper - (range.upper - range.lower) * f;
        const double centreY = plot_.minY() + plot_.height * f;
        labels.push_back({text(series_.metric(), value), {0, centreY - 7, boxWidth, 14}});
    }
    return labels;
}

std::vector<ChartTimeTick> DashboardChartPlot::timeTicks() const {
    if (!inspecting_) return {};
    std::vector<ChartTimeTick> ticks;
    for (const auto& tick : series_.timeTicks()) {
        const double x = plot_.minX() + plot_.width * tick.fraction;
        // Each tick label, 36 wide, is centred at least 18 points inside both plot edges, and sits
        // 21 below the plot but no lower than 7 above the chart's bottom, so the box stays inside
        // the chart.
        const double centreX = std::min(plot_.maxX() - 18, std::max(x, plot_.minX() + 18));
        const double centreY = std::min(height_ - 7, plot_.maxY() + 21);
        ticks.push_back({x, {timeText(tick.at), {centreX - 18, centreY - 7, 36, 14}}});
    }
    return ticks;
}

std::string DashboardChartPlot::accessibleValue() const {
    const auto& samples = series_.samples();
    if (samples.empty()) return "暂无历史数据";
    // Describes the inspected sample when there is one, and otherwise the latest sample.
    const auto& sample = samples[inspection_ ? inspection_->index : samples.size() - 1];
    std::string out = text(series_.metric(), sample.value) + "，" + detailText(sample.at);
    if (const auto& range = series_.timeRange()) {
        out += "；显示范围：" + detailText(range->lower) + " — " + detailText(range->upper);
    }
    return out;
}

std::string DashboardChartPlot::timeText(WallTime t) const {
    // Flooring to whole seconds keeps fractions of a second out of the formatted time.
    return date::format("%H:%M", date::zoned_time(&zone_, date::floor<std::chrono::seconds>(t)));
}

std::string DashboardChartPlot::detailText(WallTime t) const {
    return date::format("%Y-%m-%d %H:%M:%S", date::zoned_time(&zone_, date::floor<std::chrono::seconds>(t)));
}

}  // namespace kelvara::app
