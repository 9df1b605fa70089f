/*
 * Pins the popover graph model's pure functions: axis scales for level and metric series,
 * captions, the 120-sample window, and the line and area paths fitted into a size. It also pins
 * how non-finite samples and degenerate sizes are handled and what each graph kind draws. The
 * helpers wrap plain numbers into timestamped samples with a default time and pull the points out
 * of a path, so the assertions compare numbers only.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/panel/PopoverGraphModel.h"

namespace kelvara::app {
namespace {

using GraphModel = PopoverGraphModel;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Only the values matter to the model calls under test, so every sample gets a default-constructed
// time.
std::vector<LevelSample> levels(const std::vector<double>& values) {
    std::vector<LevelSample> out;
    for (double v : values) out.push_back({WallTime{}, v});
    return out;
}

std::vector<MetricSample> metrics(const std::vector<double>& values) {
    std::vector<MetricSample> out;
    for (double v : values) out.push_back({WallTime{}, v});
    return out;
}

// Keeps only each path element's point and drops its kind, for comparing shapes as point lists.
std::vector<ui::Point> points(const ui::VectorPath& path) {
    std::vector<ui::Point> out;
    for (const auto& e : path.elements) out.push_back(e.point);
    return out;
}

TEST(PopoverGraphModelTest, LevelScales) {
    struct Case {
        std::vector<double> values;
        GraphScale scale;
    };
    // The expected scales pad the data by 8 on each side, as in {30, 90, 60} giving {22, 98}. A
    // flat or narrow series widens to a 20-unit span, as in {50, 50} giving {40, 60}. The result
    // stays within 0 to 100, so {2, 2} gives {0, 20} and {120, 95} gives {80, 100}. An empty
    // series gives the full {0, 100}.
    for (const Case& c : {Case{{50, 50}, {40, 60}}, Case{{100, 100}, {80, 100}}, Case{{2, 2}, {0, 20}},
                          Case{{30, 90, 60}, {22, 98}}, Case{{120, 95}, {80, 100}}, Case{{}, {0, 100}},
                          Case{{-5, 3}, {0, 20}}}) {
        EXPECT_EQ(GraphModel::levelScale(c.values), c.scale) << ::testing::PrintToString(c.values);
    }
}

TEST(PopoverGraphModelTest, MetricScales) {
    // The metric cases follow the same padding without the 0 to 100 clamp. {10, 60} pads by 8 to
    // {2, 68}. A flat 31 widens to {21, 41}. No values at all falls back to 0 to 100 padded by 8.
    EXPECT_EQ(GraphModel::focusedScale({31.0, 31.0}), (GraphScale{21, 41}));
    EXPECT_EQ(GraphModel::focusedScale({10, 60}), (GraphScale{2, 68}));
    EXPECT_EQ(GraphModel::focusedScale({}), (GraphScale{-8, 108}));
    // Unclamped: negative watts or temperatures keep their range.
    EXPECT_EQ(GraphModel::focusedScale({-30, 0}), (GraphScale{-38, 8}));
}

TEST(PopoverGraphModelTest, Captions) {
    // With 500 samples the caption counts only the 120 that are shown.
    std::vector<double> many(500, 50.0);
    EXPECT_EQ(GraphModel::levelCaption(levels(many)), "近 120 个变化点");
    EXPECT_EQ(GraphModel::levelCaption(levels({50, 51})), "近 2 个变化点");
    EXPECT_EQ(GraphModel::levelCaption(levels({50})), "记录中…（电量变化后出现曲线）");
    // The metric caption formats the last value to one decimal, so 31.26 shows as 31.3.
    EXPECT_EQ(GraphModel::metricCaption(PopoverGraphMetric::temperature, {30, 31.26}), "31.3°C");
    EXPECT_EQ(GraphModel::metricCaption(PopoverGraphMetric::capacity, {97.46}), "97.5 %");
    EXPECT_EQ(GraphModel::metricCaption(PopoverGraphMetric::watts, {0}), "0.0 W");
    EXPECT_EQ(GraphModel::metricCaption(PopoverGraphMetric::watts, {}), "记录中…");
}

TEST(PopoverGraphModelTest, ShowsTheLast120) {
    std::vector<double> values;
    // The values cycle 0 to 99. The last 120 of the 500 start at index 380, and 380 % 100 is 80;
    // the final value, 499 % 100, is 99.
    for (int i = 0; i < 500; ++i) values.push_back(i % 100);
    const auto shown = GraphModel::shownValues(metrics(values));
    ASSERT_EQ(shown.size(), 120u);
    EXPECT_EQ(shown.front(), 80);  // element 380
    EXPECT_EQ(shown.back(), 99);
    EXPECT_EQ(GraphModel::shownLevels(levels(values)), shown);
}

// Worked case: three values over a 100-wide area sit at x = 0, 50 and 100. On the {40, 60} scale,
// y = (v − 40) / 20 × 44, which gives 0, 22 and 44.
TEST(PopoverGraphModelTest, LineSpreadsPointsAndClampsIntoTheScale) {
    // y-up: the lower bound on the bottom edge, higher values higher.
    EXPECT_EQ(points(GraphModel::linePath({100, 44}, {40, 50, 60}, {40, 60})),
              (std::vector<ui::Point>{{0, 0}, {50, 22}, {100, 44}}));
    // Above the scale: on the top edge; below: on the bottom edge.
    EXPECT_EQ(points(GraphModel::linePath({10, 44}, {120, -3}, {80, 100})), (std::vector<ui::Point>{{0, 44}, {10, 0}}));
    // A degenerate scale divides by 1, not by 0.
    EXPECT_EQ(points(GraphModel::linePath({10, 10}, {50, 50}, {50, 50})), (std::vector<ui::Point>{{0, 0}, {10, 0}}));

    // The area is the two line points, then the bottom-right and bottom-left corners at y = 0,
    // then a close element: five elements in all.
    const auto area = GraphModel::areaPath({100, 44}, {40, 60}, {40, 60});
    ASSERT_EQ(area.elements.size(), 5u);
    EXPECT_EQ(area.elements[2].point, (ui::Point{100, 0}));
    EXPECT_EQ(area.elements[3].point, (ui::Point{0, 0}));
    EXPECT_EQ(area.elements[4].kind, ui::VectorPath::Element::Kind::close);
}

TEST(PopoverGraphModelTest, NothingForAZeroSizeAreaOrASinglePoint) {
    // A zero, negative or NaN width or height yields an empty path for both the line and the area.
    for (const ui::Size size : {ui::Size{0, 44}, ui::Size{100, 0}, ui::Size{-1, 44}, ui::Size{kNaN, 44}}) {
        EXPECT_TRUE(GraphModel::linePath(size, {1, 2}, {0, 20}).empty());
        EXPECT_TRUE(GraphModel::areaPath(size, {1, 2}, {0, 20}).empty());
    }
    // One value cannot form a line, so the path is empty.
    EXPECT_TRUE(GraphModel::linePath({100, 44}, {1}, {0, 20}).empty());
}

TEST(PopoverGraphModelTest, NonFiniteSamplesAreLeftOut) {
    // NaN and both infinities are dropped before anything else, so the scale and the caption see
    // only 40 and 60.
    const auto level = GraphModel::level(levels({40, kNaN, kInf, 60, -kInf}));
    EXPECT_EQ(level.values, (std::vector<double>{40, 60}));
    // 40 and 60 padded by 8 give {32, 68}.
    EXPECT_EQ(level.scale, (GraphScale{32, 68}));
    EXPECT_EQ(level.caption, "近 2 个变化点");
    // Once the NaN is dropped only one sample is left, which gets the still-recording caption.
    EXPECT_EQ(GraphModel::level(levels({40, kNaN})).caption, "记录中…（电量变化后出现曲线）");

    const auto temp = GraphModel::metric("电池温度", "flame", ui::Color::rgb(1, 0.5, 0), PopoverGraphMetric::temperature,
                                metrics({30, 31, kInf, kNaN}));
    EXPECT_EQ(temp.values, (std::vector<double>{30, 31}));
    // After filtering, 30 and 31 span under 20, so the scale is 20 wide and centred on 30.5.
    EXPECT_EQ(temp.scale, (GraphScale{20.5, 40.5}));
    EXPECT_EQ(temp.caption, "31.0°C");
    // Paths built from the filtered series must contain only finite coordinates.
    for (const auto& e : GraphModel::areaPath({100, 44}, temp.values, temp.scale).elements) {
        EXPECT_TRUE(std::isfinite(e.point.x) && std::isfinite(e.point.y));
    }
}

TEST(PopoverGraphModelTest, WhatEachGraphDraws) {
    const auto level = GraphModel::level(levels({50}));
    EXPECT_EQ(level.symbol, "chart.xyaxis.line");
    EXPECT_EQ(level.title, "电量图表：");
    // An empty colour tells the view to fall back to the accent colour.
    EXPECT_FALSE(level.color);  // the accent colour
    EXPECT_FALSE(level.drawsLine());
    // The level graph's placeholder differs between dark and light, while the metric graph uses
    // 0.04 for both.
    EXPECT_EQ(level.placeholderOpacityDark, 0.06);
    EXPECT_EQ(level.placeholderOpacityLight, 0.04);
    EXPECT_EQ(level.placeholderText, "");

    // One sample: the caption already shows it, the area its placeholder.
    const auto watts = GraphModel::metric("功耗", "bolt.fill", ui::Color::rgb(0.7, 0.3, 0.9), PopoverGraphMetric::watts,
                                 metrics({12.34}));
    EXPECT_EQ(watts.title, "功耗：");
    EXPECT_EQ(watts.caption, "12.3 W");
    EXPECT_FALSE(watts.drawsLine());
    EXPECT_EQ(watts.placeholderText, "记录中…（数据变化后出现曲线）");
    EXPECT_EQ(watts.placeholderOpacityDark, 0.04);
    EXPECT_EQ(watts.placeholderOpacityLight, 0.04);
    EXPECT_EQ(watts.color, ui::Color::rgb(0.7, 0.3, 0.9));
}

}  // namespace
}  // namespace kelvara::app
