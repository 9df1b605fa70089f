/*
 * Turns battery histories into what a graph widget draws: level and metric filter the history to
 * its finite tail, derive a caption and a scale, and fill a PopoverGraph, while linePath and
 * areaPath map the values into the area at paint time. No state is kept; each call works only from
 * its arguments.
 */
#include "app/panel/PopoverGraphModel.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"

namespace kelvara::app {

namespace {

// Keeps the finite results of value in history order, then drops all but the newest kShownSamples;
// 150 finite samples lose their first 30.
template <typename Sample, typename Value>
std::vector<double> finiteTail(const std::vector<Sample>& history, Value value) {
    std::vector<double> out;
    for (const auto& s : history) {
        const double v = value(s);
        if (std::isfinite(v)) out.push_back(v);
    }
    if (out.size() > PopoverGraphModel::kShownSamples) {
        out.erase(out.begin(), out.end() - std::ptrdiff_t(PopoverGraphModel::kShownSamples));
    }
    return out;
}

}  // namespace

// The caption counts finite samples over the whole history, while the values and the scale use
// only the shown tail.
PopoverGraph PopoverGraphModel::level(const std::vector<LevelSample>& history) {
    PopoverGraph g;
    g.symbol = "chart.xyaxis.line";
    g.title = "电量图表：";
    g.caption = levelCaption(history);
    g.values = shownLevels(history);
    g.scale = levelScale(g.values);
    g.placeholderOpacityDark = 0.06;
    g.placeholderOpacityLight = 0.04;
    return g;
}

PopoverGraph PopoverGraphModel::metric(std::string title, std::string symbol, ui::Color color, PopoverGraphMetric metric,
                                       const std::vector<MetricSample>& history) {
    PopoverGraph g;
    g.symbol = std::move(symbol);
    g.title = std::move(title) + "：";
    g.values = shownValues(history);
    g.caption = metricCaption(metric, g.values);
    g.scale = focusedScale(g.values);
    g.color = color;
    g.placeholderText = kMetricPlaceholder;
    return g;
}

std::vector<double> PopoverGraphModel::shownLevels(const std::vector<LevelSample>& history) {
    return finiteTail(history, [](const LevelSample& s) { return s.percentage; });
}

std::vector<double> PopoverGraphModel::shownValues(const std::vector<MetricSample>& history) {
    return finiteTail(history, [](const MetricSample& s) { return s.value; });
}

std::size_t PopoverGraphModel::finiteCount(const std::vector<LevelSample>& history) {
    return std::size_t(
        std::count_if(history.begin(), history.end(), [](const LevelSample& s) { return std::isfinite(s.percentage); }));
}

// 300 finite samples read as 120, the cap; fewer than two give the recording text.
std::string PopoverGraphModel::levelCaption(const std::vector<LevelSample>& history) {
    const std::size_t n = finiteCount(history);
    if (n < 2) return kLevelRecording;
    return "近 " + std::to_string(std::min(n, kShownSamples)) + " 个变化点";
}

// Any metric but temperature and watts gets the percent unit; a newest temperature of 36.74 reads
// 36.7°C.
std::string PopoverGraphModel::metricCaption(PopoverGraphMetric metric, const std::vector<double>& shown) {
    if (shown.empty()) return kMetricRecording;
    const char* unit = metric == PopoverGraphMetric::temperature ? "°C"
                       : metric == PopoverGraphMetric::watts     ? " W"
                                                                 : " %";
    return format("%.1f", shown.back()) + unit;
}

// Traced: 50…55 gives 42…63; 95…97 gives 87…100, under 20 wide, so the centre less 10 is 83.5,
// upper caps at 100 and lower becomes 80; 2…3 gives 0…11 and a negative centre less 10, so the
// scale is 0…20.
GraphScale PopoverGraphModel::levelScale(const std::vector<double>& levels) {
    if (levels.empty()) return {0, 100};
    double minimum = 100;
    double maximum = 0;
    for (double v : levels) {
        const double c = std::clamp(v, 0.0, 100.0);
        minimum = std::min(minimum, c);
        maximum = std::max(maximum, c);
    }
    double lower = std::max(minimum - 8, 0.0);
    double upper = std::min(maximum + 8, 100.0);
    if (upper - lower < 20) {
        const double c = (lower + upper) / 2 - 10;
        upper = c < 0 ? 20 : std::min(c + 20, 100.0);
        lower = std::max(upper - 20, 0.0);
    }
    return {lower, upper};
}

// Bounds may go below zero: 30 and 31 give 22…39, under 20 wide, so it widens about the midpoint
// 30.5 to 20.5…40.5.
GraphScale PopoverGraphModel::focusedScale(const std::vector<double>& values) {
    if (values.empty()) return {-8, 108};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    double lower = *lo - 8;
    double upper = *hi + 8;
    if (upper - lower < 20) {
        const double m = (lower + upper) / 2;
        lower = m - 10;
        upper = m + 10;
    }
    return {lower, upper};
}

ui::VectorPath PopoverGraphModel::linePath(ui::Size area, const std::vector<double>& values, GraphScale scale) {
    ui::VectorPath path;
    const double w = area.width;
    const double h = area.height;
    if (!(w > 0) || !(h > 0) || values.size() < 2) return path;
    // Floored at 1 so a degenerate scale never divides by zero.
    const double span = std::max(scale.upper - scale.lower, 1.0);
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double v = std::clamp(values[i], scale.lower, scale.upper);
        // Three points over width 260 land at x 0, 130 and 260; 52.5 on a 42…63 scale with h 44
        // lands at y 22, and the lower bound at y 0.
        const ui::Point p{double(i) * w / double(n - 1), (v - scale.lower) / span * h};
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    return path;
}

ui::VectorPath PopoverGraphModel::areaPath(ui::Size area, const std::vector<double>& values, GraphScale scale) {
    ui::VectorPath path = linePath(area, values, scale);
    if (path.empty()) return path;
    // linePath runs from x 0 to x width, so these two points close the shape along y 0, the bottom
    // edge in y-up coordinates.
    path.lineTo({area.width, 0});
    path.lineTo({0, 0});
    path.close();
    return path;
}

}  // namespace kelvara::app
