// What a history chart draws for a size and a pointer, and how its layout
// change runs.
#include <gtest/gtest.h>

#include <cmath>

#include "app/charts/DashboardAreaChart.h"
#include "app/charts/DashboardChartPlot.h"
#include <QDir>

#include "base/ManualExecutor.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using M = DashboardChartMetric;

const date::time_zone& shanghai() { return *date::locate_zone("Asia/Shanghai"); }

// 2026-03-05 08:00:00 Shanghai plus s seconds.
WallTime t(double s) {
    // Adding zero hours keeps UTC midnight, which Shanghai, eight hours ahead, shows as 08:00.
    return date::sys_days(date::year(2026) / 3 / 5) + std::chrono::hours(0) +
           std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(s));
}

// Percentage samples ten minutes apart from t(0), so three values end at 08:20.
DashboardChartSeries levels(std::initializer_list<double> values) {
    std::vector<DashboardChartSample> samples;
    double at = 0;
    // The comma operator pushes the sample and then moves the time on by 600 seconds.
    for (double v : values) samples.push_back({t(at), v}), at += 600;
    return DashboardChartSeries(std::move(samples), M::percentage);
}

TEST(DashboardChartPlotTest, PointerMovesUnderAQuarterPointAcrossAreIgnored) {
    const std::optional<ChartPoint> at = ChartPoint{100, 40};
    // A move of 0.2 across keeps the old pointer however far it goes up or down; 0.25 across is
    // enough to replace it.
    EXPECT_EQ(nextPointer(at, ChartPoint{100.2, 90}), at);  // vertical moves do not count
    EXPECT_EQ(nextPointer(at, ChartPoint{100.25, 40}), (ChartPoint{100.25, 40}));
    // With no pointer yet any position is taken, and a pointer that leaves is cleared.
    EXPECT_EQ(nextPointer(std::nullopt, ChartPoint{1, 1}), (ChartPoint{1, 1}));
    EXPECT_EQ(nextPointer(at, std::nullopt), std::nullopt);
}

TEST(DashboardChartPlotTest, DashedRuleOnlyInsideTheRange) {
    // 20 − 7 and 90 + 7: a tenth of the span of 70 on each side.
    auto series = levels({20, 90});  // range 13…97
    struct Case {
        std::optional<double> value;
        std::optional<double> y;
    };
    // The compact plot starts at y 14 and is 122 tall, so the range's lower end lies at 136 and
    // its upper end at 14.
    const double bottom = 14 + 122;
    // Just outside either end, NaN, or no value at all gives no rule.
    const Case cases[] = {{13, bottom}, {97, 14}, {12.99, std::nullopt}, {97.01, std::nullopt}, {NAN, std::nullopt},
                          {std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        DashboardChartPlot plot(series, c.value, 300, 150, std::nullopt, shanghai());
        auto y = plot.dashedRuleY();
        ASSERT_EQ(y.has_value(), c.y.has_value());
        if (y) {
            EXPECT_NEAR(*y, *c.y, 1e-9);
        }
    }
}

TEST(DashboardChartPlotTest, CompactAndInspectingLayoutsOfA300By150Chart) {
    auto series = levels({40, 60, 80});
    DashboardChartPlot compact(series, std::nullopt, 300, 150, std::nullopt, shanghai());
    EXPECT_FALSE(compact.isInspecting());
    // Without a pointer the plot takes the full width and no value labels are drawn.
    EXPECT_EQ(compact.plot(), (ChartRect{0, 14, 300, 122}));
    EXPECT_TRUE(compact.valueLabels().empty());

    DashboardChartPlot inspecting(series, std::nullopt, 300, 150, ChartPoint{290, 20}, shanghai());
    // With a pointer, 58 points are kept at the left for value labels and the plot is 16 points
    // shorter, leaving room for the time ticks below.
    EXPECT_EQ(inspecting.plot(), (ChartRect{58, 14, 234, 106}));
    auto labels = inspecting.valueLabels();
    ASSERT_EQ(labels.size(), 3u);
    // 58 − 7 = 51, so the label box runs from x 0 to 51.
    EXPECT_EQ(labels[0].box.width, 51);  // right-aligned, ending 7 pt left of the plot
    // The middle label sits half the plot's 106 height below its top.
    EXPECT_DOUBLE_EQ(labels[1].box.y + labels[1].box.height / 2, 14 + 53);
    auto ticks = inspecting.timeTicks();
    ASSERT_EQ(ticks.size(), 3u);
    // All tick labels are centred on one line at 141, below the plot's bottom edge at 120.
    for (const auto& tick : ticks) EXPECT_DOUBLE_EQ(tick.label.box.y + tick.label.box.height / 2, 141);
    EXPECT_EQ(ticks[0].label.text, "08:00");
    // x 290 is near the plot's right end at 292, so the last sample, 80% at 08:20, is inspected.
    EXPECT_EQ(inspecting.inspection()->index, 2u);
    EXPECT_EQ(inspecting.inspection()->valueText, "80%");
    EXPECT_EQ(inspecting.inspection()->timeText, "08:20");
    EXPECT_EQ(inspecting.inspection()->labelWidth, 110);

    // Narrower than a label: the label is as wide as the plot, centred on it.
    DashboardChartPlot narrow(series, std::nullopt, 120, 150, ChartPoint{60, 20}, shanghai());
    EXPECT_DOUBLE_EQ(narrow.inspection()->labelWidth, narrow.plot().width);
    EXPECT_DOUBLE_EQ(narrow.inspection()->labelCenterX, narrow.plot().minX() + narrow.plot().width / 2);
}

TEST(DashboardChartPlotTest, SingleSampleDotGivesWayToTheInspectionDot) {
    auto one = levels({80});
    DashboardChartPlot still(one, std::nullopt, 300, 150, std::nullopt, shanghai());
    // The lone sample is centred in the compact plot: x 300 / 2 = 150, y 14 + 122 / 2 = 75.
    EXPECT_EQ(still.singleSampleDot(), (ChartPoint{150, 75}));
    EXPECT_FALSE(still.inspection());
    DashboardChartPlot hovered(one, std::nullopt, 300, 150, ChartPoint{10, 10}, shanghai());
    // Once a pointer is present, the inspection dot takes its place.
    EXPECT_FALSE(hovered.singleSampleDot());
    EXPECT_TRUE(hovered.inspection());
    // An empty series never inspects and shows its notice.
    DashboardChartSeries empty({}, M::percentage);
    DashboardChartPlot nothing(empty, std::nullopt, 300, 150, ChartPoint{10, 10}, shanghai());
    EXPECT_TRUE(nothing.isEmpty());
    EXPECT_FALSE(nothing.isInspecting());
    EXPECT_EQ(nothing.accessibleValue(), "暂无历史数据");
}

TEST(DashboardChartPlotTest, AccessibleValueNamesTheSelectedOrTheLastSample) {
    auto series = levels({40, 60, 80});
    const std::string range = "；显示范围：2026-03-05 08:00:00 — 2026-03-05 08:20:00";
    // Without a pointer the last sample is named, then the span from the first to the last sample
    // in Shanghai time.
    EXPECT_EQ(DashboardChartPlot(series, std::nullopt, 300, 150, std::nullopt, shanghai()).accessibleValue(),
              "80%，2026-03-05 08:20:00" + range);
    // A pointer at x 60, just inside the plot's left edge at 58, selects the first sample.
    EXPECT_EQ(DashboardChartPlot(series, std::nullopt, 300, 150, ChartPoint{60, 10}, shanghai()).accessibleValue(),
              "40%，2026-03-05 08:00:00" + range);
}

TEST(DashboardChartPlotTest, SeriesPathClosesDownToTheBottomWhenFilled) {
    DashboardChartSeries series({{t(0), 13}, {t(60), 97}}, M::percentage, ValueRange{13, 97});
    const ChartRect plot{0, 0, 100, 50};
    // With the fixed range 13…97, 13 maps to the plot's bottom at y 50 and 97 to its top at y 0.
    EXPECT_EQ(seriesPath(series, plot, false), (std::vector<ChartPoint>{{0, 50}, {100, 0}}));
    // Filling adds the bottom-right and bottom-left corners and closes the area at the first
    // point.
    EXPECT_EQ(seriesPath(series, plot, true), (std::vector<ChartPoint>{{0, 50}, {100, 0}, {100, 50}, {0, 50}}));
    // An empty series has no path, filled or not.
    EXPECT_TRUE(seriesPath(DashboardChartSeries({}, M::watts), plot, true).empty());
}

TEST(DashboardAreaChartTest, InspectChangeRunsAFifthOfASecondUnlessMotionIsReduced) {
    test_support::ensureOffscreenApplication();
    ManualExecutor main;
    ui::ReduceMotionSource motion;
    DashboardAreaChart chart(main, &motion, shanghai());
    chart.resize(300, 150);
    chart.setSeries(levels({40, 60}), {0.4, 0.7, 0.5, 1, false}, 80);
    chart.setPointer(ChartPoint{150, 40});
    // 0.09 of the 0.2-second change is 0.45, near half.
    main.advance(seconds(0.09));
    EXPECT_NEAR(chart.inspectProgress(), 0.5, 0.1);
    main.advance(seconds(0.2));
    EXPECT_EQ(chart.inspectProgress(), 1);
    // The full-width comma shows the description carries a sample's value and time, as
    // accessibleValue does.
    EXPECT_NE(chart.accessibleDescription().toStdString().find("，"), std::string::npos);

    // With reduced motion set, clearing the pointer drops progress to 0 without any time passing.
    motion.reduceMotion = true;
    chart.setPointer(std::nullopt);
    EXPECT_EQ(chart.inspectProgress(), 0);  // at once
}

}  // namespace
}  // namespace kelvara::app

namespace kelvara::app {
namespace {

TEST(DashboardAreaChartTest, ScreenshotsHoveredAndEmpty) {
    test_support::ensureOffscreenApplication();
    ManualExecutor main;
    std::vector<DashboardChartSample> day;
    // 288 samples five minutes apart cover one day, swinging between 30 and 80 percent.
    for (int i = 0; i < 24 * 12; ++i) day.push_back({t(i * 300.0), 55 + 25 * std::sin(i / 30.0)});
    for (bool dark : {false, true}) {
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 33) : QColor(246, 246, 248));
        palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 240) : QColor(22, 22, 26));
        for (bool empty : {false, true}) {
            // No motion source is given here.
            DashboardAreaChart chart(main, nullptr, shanghai());
            chart.setPalette(palette);
            chart.setAutoFillBackground(true);
            chart.resize(300, 150);
            chart.setSeries(DashboardChartSeries(empty ? std::vector<DashboardChartSample>{} : day, M::percentage),
                            {0.408, 0.733, 0.561, 1, false}, 80);
            if (!empty) chart.setPointer(ChartPoint{180, 60});
            // One second is well past the 0.2-second inspect change, so the grabbed image shows it
            // finished.
            main.advance(seconds(1));
            // mkpath creates the directory and any missing parents, and succeeds if it already
            // exists.
            QDir().mkpath(KELVARA_SCREENSHOT_DIR);
            const QString name = QString(KELVARA_SCREENSHOT_DIR) + (empty ? "/dashboard-chart-empty" : "/dashboard-chart-hovered") +
                                 (dark ? "-dark.png" : "-light.png");
            // grab renders the widget offscreen into a pixmap, and save picks PNG from the file's
            // extension.
            ASSERT_TRUE(chart.grab().save(name));
        }
    }
}

}  // namespace
}  // namespace kelvara::app
