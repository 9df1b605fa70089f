#pragma once
// The rules of the panel's small history graphs: which samples are drawn,
// the captions, the scales and the line through the points. Plain C++; the
// graph views only draw what this gives.
#include <optional>
#include <string>
#include <vector>

#include "app/model/BatteryHistory.h"
#include "app/ui/Color.h"
#include "app/ui/Size.h"
#include "app/ui/VectorPath.h"

namespace kelvara::app {

enum class PopoverGraphMetric { temperature, watts, capacity };

struct GraphScale {
    double lower = 0;
    double upper = 0;
    bool operator==(const GraphScale&) const = default;
};

// What one graph widget draws: the header line and the graph area.
struct PopoverGraph {
    std::string symbol;
    std::string title;
    std::string caption;
    std::vector<double> values;  // drawn when there are two or more
    GraphScale scale;
    std::optional<ui::Color> color;  // none: the accent colour
    double placeholderOpacityDark = 0.04;
    double placeholderOpacityLight = 0.04;
    std::string placeholderText;  // over the placeholder; may be empty
    bool drawsLine() const { return values.size() >= 2; }
};

struct PopoverGraphModel {
    static constexpr std::size_t kShownSamples = 120;
    static constexpr double kAreaHeight = 44;
    static constexpr const char* kLevelRecording = "记录中…（电量变化后出现曲线）";
    static constexpr const char* kMetricRecording = "记录中…";
    static constexpr const char* kMetricPlaceholder = "记录中…（数据变化后出现曲线）";

    static PopoverGraph level(const std::vector<LevelSample>& history);
    static PopoverGraph metric(std::string title, std::string symbol, ui::Color color, PopoverGraphMetric metric,
                               const std::vector<MetricSample>& history);

    // The finite values of a history, oldest first, at most the last 120. A
    // history file can carry a non-finite value; it is left out everywhere.
    static std::vector<double> shownLevels(const std::vector<LevelSample>& history);
    static std::vector<double> shownValues(const std::vector<MetricSample>& history);
    // Finite elements in the whole history.
    static std::size_t finiteCount(const std::vector<LevelSample>& history);

    static std::string levelCaption(const std::vector<LevelSample>& history);
    static std::string metricCaption(PopoverGraphMetric metric, const std::vector<double>& shown);

    // Level: clamped to 0…100, ±8, at least 20 wide inside 0…100.
    static GraphScale levelScale(const std::vector<double>& levels);
    // Metric: ±8 around the values, at least 20 wide, unclamped.
    static GraphScale focusedScale(const std::vector<double>& values);

    // The line through the values spread evenly across the area, in y-up
    // coordinates of the area; empty for a zero-size area or fewer than two.
    static ui::VectorPath linePath(ui::Size area, const std::vector<double>& values, GraphScale scale);
    // The line closed along the bottom edge.
    static ui::VectorPath areaPath(ui::Size area, const std::vector<double>& values, GraphScale scale);
};

}  // namespace kelvara::app
