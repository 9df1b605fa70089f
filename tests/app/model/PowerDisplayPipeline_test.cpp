/*
 * Tests PowerDisplayPipeline, which takes each power sample, or a failed read, with the current
 * status as context and returns the figures to show plus their freshness. It rejects implausible
 * samples and smooths accepted ones with a time-based exponential factor. It keeps figures through
 * failed reads until they expire, and it holds, blends or drops the per-part breakdown. A fixture
 * drives it on its own wall and monotonic clocks, and the tests trace freshness windows, smoothing
 * factors and clamping with concrete numbers.
 */
#include "app/model/PowerDisplayPipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


namespace kelvara::app {
namespace {

// A pipeline driven on a clock of its own: wall and monotonic time move
// together unless a test moves the wall clock alone.
class PipelineTest : public ::testing::Test {
protected:
    PowerDisplayPipeline pipeline;
    // Wall time starts about 30 years after its epoch and mono 1 h after its zero, so ages can be
    // subtracted without going before either clock's start.
    WallTime wall = WallTime{} + std::chrono::hours(24 * 365 * 30);
    MonoTime mono = MonoTime{} + std::chrono::hours(1);

    void advance(double s) {
        wall += std::chrono::duration_cast<WallTime::duration>(seconds(s));
        mono += std::chrono::duration_cast<MonoTime::duration>(seconds(s));
    }
    WallTime wallAgo(double s) const { return wall - std::chrono::duration_cast<WallTime::duration>(seconds(s)); }

    // Load is derived as adapter minus battery, floored at 0. Power is a fixed 7, so a reject that
    // zeroes it is visible.
    static BatteryStatus plugged(double adapter, double battery) {
        BatteryStatus s;
        s.isPluggedIn = true;
        s.hasLivePowerTelemetry = true;
        s.adapterInputPower = adapter;
        s.batteryChargePower = battery;
        s.systemLoadPower = std::max(adapter - battery, 0.0);
        s.power = 7;
        return s;
    }
    // On battery, the load is the battery's magnitude and power equals the battery figure.
    static BatteryStatus onBattery(double battery) {
        BatteryStatus s;
        s.hasLivePowerTelemetry = true;
        s.batteryChargePower = battery;
        s.systemLoadPower = std::abs(battery);
        s.power = battery;
        return s;
    }
    // feed passes the sample as its own context; fail passes no sample, as after a failed read.
    PowerDisplayState feed(const BatteryStatus& s) { return pipeline.update(s, s, wall, mono); }
    PowerDisplayState fail(const BatteryStatus& context) { return pipeline.update(std::nullopt, context, wall, mono); }
};

TEST_F(PipelineTest, FirstSampleShownUnsmoothedWithBatteryClampedToAdapter) {
    // Adapter 20 W, battery 20.3 W: still valid (-0.3 >= -0.5), battery shown as 20 W, load 0.
    auto out = feed(plugged(20, 20.3));
    EXPECT_EQ(out.freshness, PowerDataFreshness::fresh);
    EXPECT_DOUBLE_EQ(out.status.adapterInputPower, 20);
    EXPECT_DOUBLE_EQ(out.status.batteryChargePower, 20);
    EXPECT_DOUBLE_EQ(out.status.systemLoadPower, 0);
    EXPECT_TRUE(out.status.hasLivePowerTelemetry);
    EXPECT_EQ(out.status.powerSampleAt, wall);
}

// The rejected cases are a battery more than 0.5 W above the adapter, a negative or above-1000 W
// adapter, a battery magnitude above 500 W, a load above 1000 W, or any non-finite figure. Each
// reject, run through a fresh pipeline, shows unavailable with telemetry off and power 0, even
// though the input power was nonzero.
TEST_F(PipelineTest, RejectsImplausibleSamples) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        BatteryStatus sample;
    };
    BatteryStatus noLive = plugged(30, 10);
    noLive.hasLivePowerTelemetry = false;
    BatteryStatus badLoad = onBattery(-5);
    badLoad.systemLoadPower = 1000.5;
    BatteryStatus nanLoad = onBattery(-5);
    nanLoad.systemLoadPower = nan;
    const Case cases[] = {
        {"no live telemetry", noLive},
        {"battery above adapter by more than 0.5 W", plugged(20, 20.6)},
        {"adapter negative", plugged(-1, -2)},
        {"adapter above 1000 W", plugged(1000.5, 10)},
        {"adapter NaN", plugged(nan, 10)},
        {"battery above 500 W", onBattery(-500.5)},
        {"battery infinite", onBattery(-inf)},
        {"load above 1000 W", badLoad},
        {"load NaN", nanLoad},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(PowerDisplayPipeline::valid(c.sample)) << c.name;
        PowerDisplayPipeline fresh;
        auto out = fresh.update(c.sample, c.sample, wall, mono);
        EXPECT_EQ(out.freshness, PowerDataFreshness::unavailable) << c.name;
        EXPECT_FALSE(out.status.hasLivePowerTelemetry) << c.name;
        EXPECT_EQ(out.status.power, 0) << c.name;
    }
}

TEST_F(PipelineTest, FreshnessAgesOverFailedReads) {
    const auto good = plugged(30, 10);
    feed(good);
    struct Step {
        double after;
        PowerDataFreshness freshness;
    };
    // The after values add up, so the checks fall at 3, 3.5, 15 and 15.01 s after the good sample.
    // Expiry clears the telemetry flag, the power and the sample time.
    const Step steps[] = {{3.0, PowerDataFreshness::fresh},
                          {0.5, PowerDataFreshness::held},
                          {11.5, PowerDataFreshness::held},  // exactly 15 s
                          {0.01, PowerDataFreshness::expired}};
    for (const auto& step : steps) {
        advance(step.after);
        auto out = fail(good);
        EXPECT_EQ(out.freshness, step.freshness);
        if (step.freshness == PowerDataFreshness::expired) {
            EXPECT_FALSE(out.status.hasLivePowerTelemetry);
            EXPECT_EQ(out.status.power, 0);
            EXPECT_FALSE(out.status.powerSampleAt);
        } else {
            EXPECT_DOUBLE_EQ(out.status.adapterInputPower, 30);
            EXPECT_TRUE(out.status.hasLivePowerTelemetry);
        }
    }
}

// Only monotonic time counts: 16 monotonic seconds expire the figures even though the wall clock
// went back. A 2 h wall jump with no monotonic time passing leaves them fresh.
TEST_F(PipelineTest, AgesRunOnTheMonotonicClock) {
    const auto good = plugged(30, 10);
    feed(good);
    // The user sets the wall clock back an hour, then 16 s pass.
    wall -= std::chrono::hours(1);
    advance(16);
    EXPECT_EQ(fail(good).freshness, PowerDataFreshness::expired);

    PowerDisplayPipeline other;
    other.update(good, good, wall, mono);
    wall += std::chrono::hours(2);  // wall clock forward: figures stay fresh
    EXPECT_EQ(other.update(std::nullopt, good, wall, mono).freshness, PowerDataFreshness::fresh);
}

// With 1 s between samples the factor is 1 - exp(-1/0.6), about 0.811, so a step from 30 to 31 W
// shows 30.81. A 0.04 W change falls inside a dead band, and the shown value stays exactly 30.
TEST_F(PipelineTest, SmoothingAndDeadBand) {
    feed(plugged(30, 10));
    advance(1);
    auto out = feed(plugged(31, 10));
    EXPECT_NEAR(out.status.adapterInputPower, 30 + (1 - std::exp(-1 / 0.6)), 1e-9);
    EXPECT_NEAR(out.status.adapterInputPower, 30.81, 0.005);

    PowerDisplayPipeline band;
    band.update(plugged(30, 10), plugged(30, 10), wall, mono);
    advance(1);
    auto kept = band.update(plugged(30.04, 10), plugged(30.04, 10), wall, mono);
    EXPECT_EQ(kept.status.adapterInputPower, 30);
}

// A jump from +2 to -3 W is taken unsmoothed. +2 to -0.4 also crosses zero yet is smoothed to
// about 2 - 0.811 × 2.4 = 0.053, so a crossing alone does not skip smoothing. After a 15.5 s gap
// the new 40 W is also taken as is.
TEST_F(PipelineTest, SignFlipAndGapSkipSmoothing) {
    feed(onBattery(2));
    advance(1);
    EXPECT_DOUBLE_EQ(feed(onBattery(-3)).status.batteryChargePower, -3);

    PowerDisplayPipeline small;
    small.update(onBattery(2), onBattery(2), wall, mono);
    advance(1);
    auto smoothed = small.update(onBattery(-0.4), onBattery(-0.4), wall, mono);
    EXPECT_NEAR(smoothed.status.batteryChargePower, 2 + (1 - std::exp(-1 / 0.6)) * (-2.4), 1e-9);

    PowerDisplayPipeline gap;
    gap.update(plugged(30, 10), plugged(30, 10), wall, mono);
    advance(15.5);
    EXPECT_DOUBLE_EQ(gap.update(plugged(40, 10), plugged(40, 10), wall, mono).status.adapterInputPower, 40);
}

// After smoothing, the battery figure is capped at the adapter figure, and the derived load is
// kept at 0 or above.
TEST_F(PipelineTest, BatteryStaysAtOrBelowAdapterAfterSmoothing) {
    // The adapter falls faster than the battery would: smoothed apart, the
    // battery would be shown above the adapter.
    feed(plugged(60, 50));
    advance(0.2);
    auto out = feed(plugged(20, 20));
    EXPECT_LE(out.status.batteryChargePower, out.status.adapterInputPower);
    EXPECT_GE(out.status.systemLoadPower, 0);
}

// A failed read whose context is on battery, while the held sample was plugged in, gives
// unavailable and clears lastGood. Nothing from the old plug state can then reappear as held.
TEST_F(PipelineTest, PlugChangeDiscardsEverythingHeld) {
    feed(plugged(30, 10));
    advance(1);
    auto out = fail(onBattery(-5));
    EXPECT_EQ(out.freshness, PowerDataFreshness::unavailable);
    EXPECT_FALSE(out.status.hasLivePowerTelemetry);
    EXPECT_FALSE(pipeline.lastGood);

    // A valid sample whose plug state disagrees with the context is ignored.
    auto mismatched = pipeline.update(plugged(30, 10), onBattery(-5), wall, mono);
    EXPECT_EQ(mismatched.freshness, PowerDataFreshness::unavailable);
}

// Adds a helper for an on-battery sample with a breakdown. Each part's has-flag is set only when
// that part is above 0, and the breakdown's sample time is set ageSeconds before the wall clock.
class BreakdownTest : public PipelineTest {
protected:
    BatteryStatus withBreakdown(double load, double soc, double display, double usb, double other, bool estimated,
                                double ageSeconds = 0) {
        BatteryStatus s = onBattery(-load);
        s.hasPowerBreakdown = true;
        s.powerBreakdownIsEstimated = estimated;
        s.socPower = soc;
        s.displayPower = display;
        s.usbPower = usb;
        s.otherPower = other;
        s.hasSoCPower = soc > 0;
        s.hasDisplayPower = display > 0;
        s.hasUSBPower = usb > 0;
        s.powerBreakdownSampleAt = wallAgo(ageSeconds);
        return s;
    }
};

// The copy keeps the first breakdown's sample time, so feeding it counts as the same breakdown and
// it is marked held. The rejected sample's parts, 8 + 2 + 1 = 11 W, exceed the 10 W load.
TEST_F(BreakdownTest, HeldUntilFifteenSecondsAfterItsSample) {
    auto first = withBreakdown(10, 4, 2, 1, 3, false);
    auto out = feed(first);
    EXPECT_TRUE(out.status.hasPowerBreakdown);
    EXPECT_DOUBLE_EQ(out.status.socPower, 4);
    EXPECT_DOUBLE_EQ(out.status.otherPower, 3);  // load minus the listed parts
    EXPECT_FALSE(out.breakdownHeld);

    // The same breakdown again is not re-applied: it keeps ageing.
    advance(3.5);
    auto again = first;
    out = feed(again);
    EXPECT_TRUE(out.status.hasPowerBreakdown);
    EXPECT_TRUE(out.breakdownHeld);

    // A measured breakdown whose parts exceed the load is rejected; the held one stays.
    out = feed(withBreakdown(10, 8, 2, 1, 0, false));
    EXPECT_DOUBLE_EQ(out.status.socPower, 4);
    advance(11.6);  // 15.1 s after the held sample
    out = feed(onBattery(-10));
    EXPECT_FALSE(out.status.hasPowerBreakdown);
    EXPECT_FALSE(out.breakdownHeld);
}

TEST_F(BreakdownTest, BlendingRules) {
    feed(withBreakdown(10, 4, 2, 0, 4, false));
    advance(1);
    const double alpha = 1 - std::exp(-1 / 0.6);
    // USB flag clear and new value 0: stays 0; display drops to 0 at once when its flag clears.
    auto next = withBreakdown(10, 6, 0, 0, 4, false);
    auto out = feed(next);
    EXPECT_NEAR(out.status.socPower, 4 + alpha * 2, 1e-9);
    EXPECT_EQ(out.status.displayPower, 0);

    // Switching to estimated parts takes them without blending.
    advance(1);
    out = feed(withBreakdown(10, 1, 1, 0, 8, true));
    EXPECT_DOUBLE_EQ(out.status.socPower, 1);
    EXPECT_TRUE(out.status.powerBreakdownIsEstimated);

    // A small step moves at least 35 % of the way.
    PowerDisplayPipeline slow;
    auto a = withBreakdown(10, 2, 0, 0, 8, false);
    slow.update(a, a, wall, mono);
    advance(0.1);
    auto b = withBreakdown(10, 4, 0, 0, 6, false);
    EXPECT_NEAR(slow.update(b, b, wall, mono).status.socPower, 2 + 0.35 * 2, 1e-9);
}

// Held measured parts of 6 + 3 = 9 W exceed the new 4 W load, so the breakdown is hidden, yet the
// pipeline still holds its components.
TEST_F(BreakdownTest, HeldMeasuredPartsAboveTheHeldLoadAreNotShown) {
    feed(withBreakdown(10, 6, 3, 0, 1, false));
    advance(1);
    // The load falls to 4 W; the held 9 W of parts no longer fit.
    auto out = feed(onBattery(-4));
    EXPECT_FALSE(out.status.hasPowerBreakdown);
    EXPECT_TRUE(pipeline.components);
}

// A sample with channels but no breakdown clears the held components and passes its channel list
// through unchanged.
TEST_F(BreakdownTest, ChannelsWithoutBreakdownDropTheHeldOne) {
    feed(withBreakdown(10, 4, 2, 1, 3, false));
    auto channelsOnly = onBattery(-10);
    PowerChannelReading reading;
    reading.id = "cpu";
    channelsOnly.powerChannels = {reading};
    advance(1);
    auto out = feed(channelsOnly);
    EXPECT_FALSE(out.status.hasPowerBreakdown);
    EXPECT_EQ(out.status.powerChannels.size(), 1u);
    EXPECT_FALSE(pipeline.components);
}

// A breakdown whose sample time is 15.5 s old is refused on arrival, while the rest of the sample
// is still shown as live.
TEST_F(BreakdownTest, StaleBreakdownIsNotAccepted) {
    auto out = feed(withBreakdown(10, 4, 2, 1, 3, false, 15.5));
    EXPECT_FALSE(out.status.hasPowerBreakdown);
    EXPECT_TRUE(out.status.hasLivePowerTelemetry);
}

}  // namespace
}  // namespace kelvara::app
