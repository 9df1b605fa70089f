/*
 * Checks how StatusItemTitle turns a battery status and the settings into the menu-bar text.
 * segments() builds id and text pairs in a fixed order, one for each enabled and present figure.
 * orderedTexts() puts the user's chosen ids first, join() inserts the spacing, and make() gives
 * the final string. With default settings only capacity, cycles, temperature and time appear.
 */
#include "app/shell/StatusItemTitle.h"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// The values test the formatting. Health 91.5 gives "92%" and 31.26 °C gives "31.3°C". A time to
// empty of 135 gives "2h15m". −1234 gives "1.23A" and −15.2 gives "15W", so the sign is dropped.
// 20.04 V gives "20.0V".
BatteryStatus sampleStatus() {
    BatteryStatus s;
    s.healthPercentage = 91.5;
    s.cycleCount = 123;
    s.temperature = 31.26;
    s.isPluggedIn = false;
    s.timeToEmpty = 135;
    s.amperage = -1234;
    s.voltage = 12.345;
    s.power = -15.2;
    s.batteryChargePower = 7.6;
    s.adapterCurrent = 3.25;
    s.adapterVoltage = 20.04;
    s.adapterWattage = 96;
    return s;
}

// Sets all ten show flags through pointers to the settings' members.
void enableAll(SettingsManager& settings) {
    for (auto* p : {&settings.showMaxCapacity, &settings.showCycleCount, &settings.showTemperature,
                    &settings.showTimeRemaining, &settings.showCurrent, &settings.showVoltage, &settings.showPower,
                    &settings.showAdapterCurrent, &settings.showAdapterVoltage, &settings.showAdapterPower}) {
        *p = true;
    }
}

TEST(StatusItemTitle, EverySegmentInBuildOrderWithItsFormat) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    enableAll(settings);
    const std::vector<MenubarSegment> expected{
        {"maxCapacity", "92%"}, {"cycles", "123次"},       {"temp", "31.3°C"},          {"time", "2h15m"},
        {"current", "1.23A"},   {"voltage", "12.35V"},     {"power", "15W"},            {"adapterCurrent", "3.25A"},
        {"adapterVoltage", "20.0V"}, {"adapterPower", "96W"},
    };
    EXPECT_EQ(StatusItemTitle::segments(sampleStatus(), settings), expected);
}

// With live telemetry, power comes from batteryChargePower rather than power: |−7.6| rounds to
// "8W", not the 15 that power would give.
TEST(StatusItemTitle, PowerUsesLiveBatteryFigureWhenPresent) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    settings.showPower = true;
    BatteryStatus s = sampleStatus();
    s.hasLivePowerTelemetry = true;
    s.batteryChargePower = -7.6;
    EXPECT_EQ(StatusItemTitle::orderedTexts(s, settings), (std::vector<std::string>{"92%", "123次", "31.3°C", "2h15m", "8W"}));
}

// Zero or negative adapter figures drop all three adapter segments, leaving 10 − 3 = 7 with power
// last.
TEST(StatusItemTitle, NonPositiveAdapterFiguresDropTheirSegment) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    enableAll(settings);
    BatteryStatus s = sampleStatus();
    s.adapterCurrent = 0;
    s.adapterVoltage = -1;
    s.adapterWattage = 0;
    const auto segments = StatusItemTitle::segments(s, settings);
    ASSERT_EQ(segments.size(), 7u);
    EXPECT_EQ(segments.back().id, "power");
}

// Known listed ids come first in the user's order, and unknown ids are skipped. The remaining
// segments follow in build order.
TEST(StatusItemTitle, UserOrderFirstThenTheRestInBuildOrder) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    settings.menubarItemOrder = std::vector<std::string>{"time", "unknown", "maxCapacity"};
    EXPECT_EQ(StatusItemTitle::orderedTexts(sampleStatus(), settings),
              (std::vector<std::string>{"2h15m", "92%", "123次", "31.3°C"}));
}

// Spacing n of 2 or more puts n spaces between texts. Anything lower, negatives included, puts
// one. An empty list gives "".
TEST(StatusItemTitle, SpacingBelowTwoIsOneSpace) {
    const std::vector<std::string> texts{"a", "b", "c"};
    struct Case {
        std::int64_t spacing;
        const char* expected;
    };
    for (const Case& c : {Case{-4, "a b c"}, Case{0, "a b c"}, Case{1, "a b c"}, Case{2, "a  b  c"},
                          Case{3, "a   b   c"}}) {
        EXPECT_EQ(StatusItemTitle::join(texts, c.spacing), c.expected) << c.spacing;
    }
    EXPECT_EQ(StatusItemTitle::join({}, 3), "");
}

// Turning off only the four default flags is enough, because the others are off by default.
TEST(StatusItemTitle, NoSegmentEnabledGivesEmptyTitle) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    for (auto* p : {&settings.showMaxCapacity, &settings.showCycleCount, &settings.showTemperature,
                    &settings.showTimeRemaining}) {
        *p = false;
    }
    EXPECT_EQ(StatusItemTitle::make(sampleStatus(), settings), "");
}

// NaN health is shown as "0%" rather than a non-number.
TEST(StatusItemTitle, NonFiniteHealthShowsZero) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    BatteryStatus s = sampleStatus();
    s.healthPercentage = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(StatusItemTitle::segments(s, settings).front().text, "0%");
}

}  // namespace
}  // namespace kelvara::app
