// The rules of the dashboard's cards.
#include <gtest/gtest.h>

#include <cmath>

#include "app/charts/DashboardCardsModel.h"

namespace kelvara::app {
namespace {

using platform::PropertyValue;

// A fixed wall time 1.8e9 seconds after the epoch, plus s seconds.
WallTime at(double s) {
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(1.8e9 + s)));
}

TEST(DashboardCardsModelTest, HeaderTextsNeverShowAMissingFigureAsANumber) {
    BatteryStatus s;
    s.percentage = 79.6;
    s.isCharging = true;
    s.timeToFull = 125;
    s.isPluggedIn = true;
    // 79.6 rounds to 80%, and the 125 minutes split into 2 hours and 5 minutes.
    auto level = levelHeader(s);
    EXPECT_EQ(level.levelText, "80%");
    EXPECT_EQ(level.timeToFullText, "2小时5分钟");
    EXPECT_EQ(level.symbol, "battery.100.bolt");
    // A zero time to full shows a dash even while charging.
    s.timeToFull = 0;
    EXPECT_EQ(levelHeader(s).timeToFullText, "--");
    s.timeToFull = 30;
    s.isCharging = false;
    s.isPluggedIn = false;
    // Not charging, unplugged and with no percentage: the 30 minutes still give a dash, the level
    // is a dash, and the symbol has no bolt.
    s.percentage = NAN;
    EXPECT_EQ(levelHeader(s).timeToFullText, "--");
    EXPECT_EQ(levelHeader(s).levelText, "--");
    EXPECT_EQ(levelHeader(s).symbol, "battery.50");

    struct Case {
        std::string text;
        const char* expected;
    };
    // Temperature keeps one decimal (31.26 to 31.3) and shows 0 as a dash; capacity rounds 97.4 to
    // 97; durationText takes minutes, so 59 gives 0 hours 59 minutes and 60 gives 1 hour 0
    // minutes, while zero and negatives give dashes.
    const Case cases[] = {
        {temperatureHeaderText(31.26), "31.3°C"}, {temperatureHeaderText(0), "--"},
        {temperatureHeaderText(NAN), "--"},       {capacityHeaderText(97.4), "97 %"},
        {capacityHeaderText(INFINITY), "--"},     {cycleHeaderText(356), "356 循环"},
        {durationText(0), "--"},                  {durationText(-5), "--"},
        {durationText(59), "0小时59分钟"},        {durationText(60), "1小时0分钟"},
        {durationText(125), "2小时5分钟"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(DashboardCardsModelTest, PowerWindowFromTheStoredKeyWithItsLabelAndAverage) {
    struct Stored {
        std::optional<PropertyValue> value;
        double seconds;
    };
    // The stored window is used only as a positive number, integer or real; missing, NaN, negative
    // and string values all fall back to 900 seconds.
    const Stored stored[] = {{std::nullopt, 900},
                             {PropertyValue::integer(300), 300},
                             {PropertyValue::real(600), 600},
                             {PropertyValue::real(NAN), 900},
                             {PropertyValue::real(-60), 900},
                             {PropertyValue::string("1800"), 900}};
    for (const auto& s : stored) EXPECT_EQ(DashboardPowerWindow::windowSeconds(s.value), s.seconds);
    // 600 is not among the menu's options, so no option is checked, yet its label reads 15 m; 300
    // is the first option.
    EXPECT_EQ(DashboardPowerWindow::label(600), "15 m");
    EXPECT_FALSE(DashboardPowerWindow::checkedOption(600));
    EXPECT_EQ(DashboardPowerWindow::label(1800), "30 m");
    EXPECT_EQ(DashboardPowerWindow::checkedOption(300), 0u);

    // Two samples share time 400; the NaN one is dropped and the 6 kept.
    const std::vector<MetricSample> history = {{at(0), 5}, {at(400), NAN}, {at(400), 6}, {at(700), 10}, {at(1000), 2}};
    // A 600-second window ending at 1000 starts at 400 and takes both ends, leaving 6, 10 and 2,
    // whose average is 18 / 3 = 6.
    auto window = DashboardPowerWindow::samples(history, 600, at(1000));
    ASSERT_EQ(window.size(), 3u);  // from 400 on, inclusive, without the NaN
    EXPECT_DOUBLE_EQ(*DashboardPowerWindow::average(window), 6);
    EXPECT_EQ(DashboardPowerWindow::averageText(DashboardPowerWindow::average(window)), "6.00 瓦");
    // A 300-second window ending at 5000 covers 4700 to 5000, where nothing lies, so there is no
    // average and its text is a dash.
    auto empty = DashboardPowerWindow::samples(history, 300, at(5000));
    EXPECT_FALSE(DashboardPowerWindow::average(empty));
    EXPECT_EQ(DashboardPowerWindow::averageText(std::nullopt), "--");

    BatteryStatus s;
    // With no time to empty there is no text at all, not a dash; 95 minutes read as 1 hour 35
    // minutes.
    EXPECT_FALSE(DashboardPowerWindow::timeToEmptyText(s));
    s.timeToEmpty = 95;
    EXPECT_EQ(DashboardPowerWindow::timeToEmptyText(s), "1小时35分钟");
}

TEST(DashboardCardsModelTest, HoverLiftForHoverMotionAndScheme) {
    struct Case {
        bool hovering;
        bool reduceMotion;
        bool dark;
        DashboardHoverLift lift;
    };
    // Hovering takes the given scale 1.05 and a shadow of radius 16 and offset 7. In the dark
    // scheme the second figure is 0.38 instead of 0.20, and reduced motion keeps the scale at 1
    // and sets the last flag false.
    const Case cases[] = {
        {false, false, false, {1, 0, 0, 0, 0, true}},
        {true, false, false, {1.05, 0.20, 16, 7, 1, true}},
        {true, false, true, {1.05, 0.38, 16, 7, 1, true}},
        {true, true, true, {1, 0.38, 16, 7, 1, false}},  // shadow and order stay, no scale
    };
    for (const auto& c : cases) EXPECT_EQ(dashboardHoverLift(c.hovering, 1.05, c.dark, c.reduceMotion), c.lift);
    // Below a lifted card: its growth about the centre, then its shadow (the
    // offset and half the radius, grown too), then the antialiased rim.
    EXPECT_DOUBLE_EQ(dashboardLiftReachBelow(dashboardHoverLift(true, 1.05, false, false), 220), 22.25);
    EXPECT_DOUBLE_EQ(dashboardLiftReachBelow(dashboardHoverLift(true, 1.05, false, true), 220), 16);
    EXPECT_DOUBLE_EQ(dashboardLiftReachBelow(dashboardHoverLift(false, 1.05, false, false), 220), 1);
    EXPECT_EQ(dashboardCardSurface(true).fill, ui::Color::rgb(0.267, 0.278, 0.282, 0.82));
    EXPECT_EQ(dashboardCardSurface(false).outline, ui::Color::white(1, 0.45));
}

TEST(DashboardCardsModelTest, CalibrationProgressAndLastDate) {
    // The text truncates rather than rounds, so 29.6 shows 29%, while the bar fraction keeps
    // 0.296; NaN counts as 0 in both.
    EXPECT_EQ(DashboardCalibration::progressText(29.6), "校准进行中 29%");
    EXPECT_EQ(DashboardCalibration::progressText(NAN), "校准进行中 0%");
    EXPECT_DOUBLE_EQ(DashboardCalibration::barFraction(29.6), 0.296);
    EXPECT_EQ(DashboardCalibration::barFraction(NAN), 0);
    const auto& zone = *date::locate_zone("Asia/Shanghai");
    EXPECT_EQ(DashboardCalibration::lastCalibrationText(std::nullopt, zone), "-");
    // 01:07 UTC, which Shanghai shows eight hours later as 09:07.
    const WallTime date = date::sys_days(date::year(2026) / 3 / 5) + std::chrono::hours(1) + std::chrono::minutes(7);
    EXPECT_EQ(DashboardCalibration::lastCalibrationText(date, zone), "2026/3/5 09:07");
}

TEST(DashboardCardsModelTest, HistoriesBecomeChartSamplesInOrder) {
    // Samples keep their given order; chartSamples does not sort them.
    auto samples = chartSamples(std::vector<LevelSample>{{at(1), 50}, {at(0), 40}});
    EXPECT_EQ(samples, (std::vector<DashboardChartSample>{{at(1), 50}, {at(0), 40}}));
    // The last day is the 86400 seconds ending at the given time.
    EXPECT_EQ(lastDay(at(86400)), (TimeRange{at(0), at(86400)}));
}

}  // namespace
}  // namespace kelvara::app
