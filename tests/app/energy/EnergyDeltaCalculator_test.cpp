/*
 * These tests cover EnergyDeltaCalculator, which turns successive IOReport energy counter rows
 * into power per channel. Each update matches rows to the previous update by group and name and
 * compares raw value, unit and format. It reports watts as the integer counter delta, divided by
 * the unit's divisor and the window in seconds, or a status saying why no power is given. The
 * window comes from uptime in nanoseconds and must be above zero and at most 30 s.
 */
#include "app/energy/EnergyDeltaCalculator.h"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// Uptimes are in nanoseconds.
constexpr std::uint64_t kSecond = 1'000'000'000;

IOReportChannelRow row(const std::string& name, std::optional<std::int64_t> raw, const std::string& unit = "mJ",
                       std::int32_t format = 1) {
    IOReportChannelRow r;
    r.group = "Energy Model";
    r.name = name;
    r.unit = unit;
    r.format = format;
    // A raw value is kept only for format 1, so any other format reaches the calculator with no
    // raw value.
    if (format == 1) r.raw = raw;
    return r;
}

TEST(EnergyDeltaCalculatorTest, FirstUpdateIsBaselineAndPowerFollows) {
    EnergyDeltaCalculator calc;
    auto first = calc.update({row("CPU", 1000), row("GPU", 50)}, 0);
    for (const auto& d : first) {
        EXPECT_EQ(d.status, "baseline");
        EXPECT_FALSE(d.watts);
        EXPECT_EQ(d.windowSeconds, 0);
    }
    // 3000 mJ over 1.5 s is 2 W; an unchanged counter 0 W.
    auto second = calc.update({row("CPU", 4000), row("GPU", 50)}, 3 * kSecond / 2);
    ASSERT_EQ(second.size(), 2u);
    // The identity is the group and the name joined by two bars.
    EXPECT_EQ(second[0].identity, "Energy Model||CPU");
    EXPECT_EQ(second[0].status, "advancedUnvalidated");
    EXPECT_DOUBLE_EQ(*second[0].watts, 2.0);
    EXPECT_DOUBLE_EQ(second[0].windowSeconds, 1.5);
    EXPECT_EQ(second[1].status, "noChangeUnvalidated");
    EXPECT_EQ(*second[1].watts, 0.0);
}

TEST(EnergyDeltaCalculatorTest, WindowMustBePositiveAndAtMostThirtySeconds) {
    struct Case {
        std::uint64_t next;
        const char* status;
    };
    // With a baseline at 10 s: 10 s is a zero window, 40 s + 1 ns is past 30 s, and 5 s goes
    // backwards, so all three reset. 40 s is exactly 30 s and is accepted.
    for (auto c : {Case{10 * kSecond, "clockOrGapReset"}, Case{10 * kSecond + 30 * kSecond + 1, "clockOrGapReset"},
                   Case{5 * kSecond, "clockOrGapReset"}, Case{40 * kSecond, "advancedUnvalidated"}}) {
        EnergyDeltaCalculator calc;
        calc.update({row("CPU", 0)}, 10 * kSecond);
        auto d = calc.update({row("CPU", 100)}, c.next);
        EXPECT_EQ(d[0].status, c.status) << c.next;
    }
    // Equal uptimes reset the window; the next one within 30 s gives power again.
    EnergyDeltaCalculator calc;
    calc.update({row("CPU", 0)}, kSecond);
    EXPECT_EQ(calc.update({row("CPU", 10)}, kSecond)[0].status, "clockOrGapReset");
    EXPECT_EQ(calc.update({row("CPU", 20)}, 2 * kSecond)[0].status, "advancedUnvalidated");
}

TEST(EnergyDeltaCalculatorTest, ChannelStatusesInRuleOrder) {
    EnergyDeltaCalculator calc;
    // Results come back in input order, one per row, including rows with no previous entry.
    calc.update({row("down", 500), row("unit", 10, "mJ"), row("neg", 1), row("fmt", 1)}, 0);
    auto d = calc.update({row("down", 400), row("unit", 20, "nJ"), row("neg", -5), row("fmt", 0, "mJ", 2),
                          row("odd", 5, "kJ"), row("new", 5)},
                         kSecond);
    // 500 dropping to 400 counts as a counter reset, not as negative energy.
    EXPECT_EQ(d[0].status, "counterReset");
    EXPECT_FALSE(d[0].watts);
    EXPECT_EQ(d[1].status, "baseline");  // the unit changed
    EXPECT_EQ(d[2].status, "invalidCounter");
    EXPECT_EQ(d[3].status, "unsupportedFormat");
    EXPECT_EQ(d[4].status, "unknownUnit");
    EXPECT_EQ(d[5].status, "baseline");
    // A negative counter is not remembered as a usable baseline.
    EXPECT_EQ(calc.update({row("neg", 9)}, 2 * kSecond)[0].status, "baseline");
}

TEST(EnergyDeltaCalculatorTest, Divisors) {
    EXPECT_EQ(EnergyDeltaCalculator::divisor("J"), 1.0);
    EXPECT_EQ(EnergyDeltaCalculator::divisor("mJ"), 1e3);
    EXPECT_EQ(EnergyDeltaCalculator::divisor("uJ"), 1e6);
    // Both the micro sign and the Greek mu are accepted for microjoules.
    EXPECT_EQ(EnergyDeltaCalculator::divisor("\u00B5J"), 1e6);
    EXPECT_EQ(EnergyDeltaCalculator::divisor("\u03BCJ"), 1e6);
    EXPECT_EQ(EnergyDeltaCalculator::divisor("nJ"), 1e9);
    // Unit matching is case-sensitive, and kilojoules or watt-hours are not known.
    for (const char* unit : {"UJ", "uj", "kJ", "Wh", "", "mj"}) EXPECT_FALSE(EnergyDeltaCalculator::divisor(unit)) << unit;
}

TEST(EnergyDeltaCalculatorTest, AmbiguousIdentitiesAreForgotten) {
    EnergyDeltaCalculator calc;
    // Two rows with the same identity in one update are both marked ambiguous, and all remembered
    // state is cleared.
    auto d = calc.update({row("CPU", 1), row("CPU", 2)}, 0);
    EXPECT_EQ(d[0].status, "identityAmbiguous");
    EXPECT_EQ(d[1].status, "identityAmbiguous");
    EXPECT_TRUE(calc.previous.empty());
    EXPECT_EQ(calc.update({row("CPU", 3)}, kSecond)[0].status, "baseline");
}

TEST(EnergyDeltaCalculatorTest, LargeCountersSubtractAsIntegers) {
    // Doubles would lose the unit step at this magnitude.
    EnergyDeltaCalculator calc;
    const std::int64_t big = (std::int64_t{1} << 60);
    calc.update({row("CPU", big, "J")}, 0);
    auto d = calc.update({row("CPU", big + 1, "J")}, kSecond);
    // A delta of 1 J over a 1 s window is 1 W.
    EXPECT_DOUBLE_EQ(*d[0].watts, 1.0);
}

}  // namespace
}  // namespace kelvara::app
