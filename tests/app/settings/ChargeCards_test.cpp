// The charge-control cards' rules: what each shows for the engine's
// published state, and what a user's change sends to the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "BatteryCareFixture.h"
#include "app/settings/BatteryPercentageCardModel.h"
#include "app/settings/CalibrationCardModel.h"
#include "app/settings/ChargeLimitCardModel.h"
#include "app/settings/ChargeSwitchCardsModel.h"
#include "app/settings/OverheatProtectionCardModel.h"
#include "app/settings/SailingModeCardModel.h"

namespace kelvara::app::testing {
namespace {

// Going by the case comments, each input is the limit, lower limits allowed, the system holding
// the limit, a calibration running and the adapter plugged in, in that order.
TEST(ChargeLimitCardTest, SliderRangeWarningAndCalibrateButton) {
    struct Case {
        ChargeLimitCardInput in;
        int minimum, value;
        bool warning, enabled, hint;
    };
    // The warning appears below 50 only (49 warns, 50 does not); the calibrate button needs the
    // adapter in and no run going, and the adapter hint shows only when the adapter is out and no
    // run is going.
    const std::vector<Case> cases = {
        // The native limit starts at 80 even with lower limits allowed.
        {{80, true, true, false, true}, 80, 80, false, true, false},
        {{60, true, false, false, true}, 20, 60, false, true, false},
        // A published limit below the range shows at its end, nothing is sent.
        {{60, false, false, false, true}, 80, 80, false, true, false},
        {{50, true, false, false, false}, 20, 50, false, false, true},
        {{49, true, false, false, false}, 20, 49, true, false, true},
        // During a run the button is off even with the adapter in; no adapter line.
        {{30, true, false, true, true}, 20, 30, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.chargeLimit);
        const auto s = ChargeLimitCardModel::make(c.in);
        EXPECT_EQ(s.sliderMinimum, c.minimum);
        EXPECT_EQ(s.sliderValue, c.value);
        EXPECT_EQ(s.showsWarning, c.warning);
        EXPECT_EQ(s.calibrateEnabled, c.enabled);
        // A disabled calibrate button is drawn at half opacity rather than hidden.
        EXPECT_EQ(s.calibrateOpacity, c.enabled ? 1.0 : 0.5);
        EXPECT_EQ(s.showsAdapterHint, c.hint);
        EXPECT_EQ(s.headline, std::to_string(c.in.chargeLimit) + "%");
    }
    // The warning text is the same for any limit that triggers it.
    EXPECT_EQ(ChargeLimitCardModel::make({49, true, false, false, true}).warningText,
              "上限低于 50% 时电池会长期停在低电量，容量统计更容易失准（表现为电量跳变、低电量突然关机）。建议定期做一次完整校准。");
}

// The first argument says whether the system holds the limit, the second whether lower limits are
// allowed: on the native limit the badge replaces the switch whatever is allowed.
TEST(ChargeSwitchCardsTest, BelowEightyShowsTheBadgeInsteadOfTheSwitchOnTheNativeLimit) {
    const auto native = ChargeSwitchCardsModel::below80(true, true);
    EXPECT_TRUE(native.showsBadge);
    EXPECT_FALSE(native.switchOn);
    EXPECT_EQ(native.note, ChargeSwitchCardsModel::kNativeNote);
    for (bool allowed : {false, true}) {
        const auto s = ChargeSwitchCardsModel::below80(false, allowed);
        EXPECT_FALSE(s.showsBadge);
        EXPECT_EQ(s.switchOn, allowed);
        EXPECT_EQ(s.note, ChargeSwitchCardsModel::kCautionNote);
    }
}

// Builds a sailing input whose charge limit equals the band's upper bound; a null reason leaves
// the input's pause reason unset.
SailingModeCardInput sailing(bool enabled, bool paused, const char* reason, SailingPhase phase, std::int64_t upper,
                             std::int64_t lower) {
    SailingModeCardInput in;
    in.enabled = enabled;
    in.paused = paused;
    if (reason) in.pauseReason = reason;
    in.phase = phase;
    in.upper = upper;
    in.lower = lower;
    in.chargeLimit = upper;
    return in;
}

// The band is 80 above and the lower bound per case: charging names the upper bound, discharging
// the lower one, and a pause replaces the phase in orange.
TEST(SailingModeCardTest, StatusRowTexts) {
    using P = SailingPhase;
    struct Case {
        bool paused;
        const char* reason;
        P phase;
        std::int64_t lower;
        std::string text;
        Tint dot, tone;
    };
    const std::vector<Case> cases = {
        {false, nullptr, P::charging, 75, "充电中 → 目标 80%", Tint::green, Tint::secondary},
        {false, nullptr, P::discharging, 70, "放电中 → 目标 70%", Tint::green, Tint::secondary},
        {false, nullptr, P::idle, 75, "待机中", Tint::green, Tint::secondary},
        {true, "电源已断开", P::charging, 75, "已暂停：电源已断开", Tint::orange, Tint::orange},
        {true, nullptr, P::idle, 75, "已暂停：", Tint::orange, Tint::orange},
    };
    for (const auto& c : cases) {
        const auto s = SailingModeCardModel::make(sailing(true, c.paused, c.reason, c.phase, 80, c.lower));
        EXPECT_TRUE(s.showsStatus);
        EXPECT_EQ(s.statusText, c.text);
        EXPECT_EQ(s.dotTone.tint, c.dot);
        EXPECT_EQ(s.statusTone.tint, c.tone);
    }
    // With sailing off the status row is hidden; the difference is 80 − 70 = 10 and the target
    // names the lower bound.
    const auto off = SailingModeCardModel::make(sailing(false, false, nullptr, P::idle, 80, 70));
    EXPECT_FALSE(off.showsStatus);
    EXPECT_EQ(off.differenceText, "10 %");
    EXPECT_EQ(off.targetText, "→ 将航海至 70 %.");
    // A band wider than the slider shows at its end.
    EXPECT_EQ(SailingModeCardModel::make(sailing(false, false, nullptr, P::idle, 100, 20)).sliderValue, 30);
}

TEST(SailingModeCardTest, RangeColourAtTheBoundsAndTheBarEndsAt99) {
    // Both bounds count as inside the band: below it green at 0.3, inside blue at 0.5, above
    // orange at 0.3.
    const auto tint = [](int i, int lower, int upper) { return SailingModeCardModel::rangeColor(i, lower, upper); };
    EXPECT_EQ(tint(69, 70, 80), Tone(Tint::green, 0.3));
    EXPECT_EQ(tint(70, 70, 80), Tone(Tint::blue, 0.5));
    EXPECT_EQ(tint(80, 70, 80), Tone(Tint::blue, 0.5));
    EXPECT_EQ(tint(81, 70, 80), Tone(Tint::orange, 0.3));
    // With the upper bound at 100 no cell is orange, since the bar's last cell is 99 and never
    // lies above the band.
    const auto bar = SailingModeCardModel::make(sailing(false, false, nullptr, SailingPhase::idle, 100, 90)).bar;
    for (const auto& cell : bar) EXPECT_NE(cell.tint, Tint::orange);
}

struct ChargeCardsEngineTest : BatteryCareTest {};

// What the difference slider asks for, through the engine's own clamping.
TEST_F(ChargeCardsEngineTest, DifferenceSliderSetsTheBandBelowTheLimit) {
    struct Case {
        bool below80;
        std::int64_t limit;
        double slider;
        std::int64_t lower, upper;
    };
    // The slider gives the band's width below the limit: a width of 10 under 80 puts the lower
    // bound at 70.
    const std::vector<Case> cases = {
        {false, 80, 10, 70, 80},
        // 1 asks for 79; the engine keeps the bounds 2 apart.
        {false, 80, 1, 78, 80},
        {false, 80, 4.5, 75, 80},
        // The limit fell below the old lower bound's reach: the lower bound
        // moves first, so the upper one can follow the limit down.
        {true, 70, 10, 60, 70},
        {true, 70, 1, 68, 70},
        {true, 30, 30, 20, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.slider));
        // Each case starts from a new engine over empty preferences, so no bound stored by an
        // earlier case is read back.
        close();
        engine.reset();
        defaults = std::make_shared<MemoryDefaults>();
        open(BatteryCareFocus::charge);
        engine->setAllowChargeLimitsBelow80(c.below80);
        engine->setChargeLimit(c.limit);
        SailingModeCardModel::differenceChanged(*engine, c.slider);
        EXPECT_EQ(engine->sailingLowerLimit(), c.lower);
        EXPECT_EQ(engine->sailingUpperLimit(), c.upper);
        // After a turn the card shows the published width on both its text and its thumb.
        main.runUntilIdle();
        const auto s = *state().sailingMode;
        EXPECT_EQ(s.difference, c.upper - c.lower);
        EXPECT_EQ(s.sliderValue, c.upper - c.lower);
    }
}

// A new limit reaches the sailing card at once: while sailing runs the
// upper bound follows the limit and the card shows the published band; with
// sailing off the band stays as the user prepared it.
TEST_F(ChargeCardsEngineTest, SailingCardShowsTheBandANewLimitLeaves) {
    struct Case {
        bool sailing;
        std::int64_t limit;
        const char* difference;
        int upper;
    };
    // The lower bound stays at 75 throughout; with sailing on a limit of 100 puts the upper bound
    // at 99, giving 99 − 75 = 24, which the card shows as 25 %.
    for (const Case& c : {Case{true, 100, "25 %", 99}, Case{true, 85, "10 %", 85}, Case{false, 100, "5 %", 80},
                          Case{false, 85, "5 %", 80}}) {
        SCOPED_TRACE(std::to_string(c.sailing) + " " + std::to_string(c.limit));
        open(BatteryCareFocus::charge);
        if (c.sailing) engine->enableSailingMode();
        ASSERT_EQ(engine->isSailingModeEnabled(), c.sailing);
        engine->setChargeLimit(c.limit);
        main.runUntilIdle();
        const auto s = *state().sailingMode;
        EXPECT_EQ(s.targetText, "→ 将航海至 75 %.");
        EXPECT_EQ(s.differenceText, c.difference);
        const auto at = [&](int i) { return s.bar[static_cast<std::size_t>(i)]; };
        // rangeColor with the band 1..2 gives the reference colours: 0 is below, 1 inside and 3
        // above the band.
        EXPECT_EQ(at(74), SailingModeCardModel::rangeColor(0, 1, 2));
        EXPECT_EQ(at(75), SailingModeCardModel::rangeColor(1, 1, 2));
        EXPECT_EQ(at(c.upper), SailingModeCardModel::rangeColor(1, 1, 2));
        // With the upper bound at 99 there is no cell above it to check.
        if (c.upper < 99) {
            EXPECT_EQ(at(c.upper + 1), SailingModeCardModel::rangeColor(3, 1, 2));
        }
        // Tears down as each case must start from a new engine over empty preferences.
        close();
        engine.reset();
        defaults = std::make_shared<MemoryDefaults>();
    }
}

// Each whole value the thumb reaches goes to the engine; the headline
// follows what the engine publishes, including its corrections.
TEST_F(ChargeCardsEngineTest, ChargeLimitSliderSendsEveryValueAndShowsThePublishedOne) {
    open(BatteryCareFocus::charge);
    std::vector<std::int64_t> published;
    auto sub = engine->chargeLimit.observeChanges([&](const std::int64_t& v) { published.push_back(v); });
    // Twenty-one calls, 80 down to 70 in half steps; while lower limits are off the engine holds
    // 80 for each.
    for (double v = 80; v >= 70; v -= 0.5) ChargeLimitCardModel::sliderMoved(*engine, v);
    main.runUntilIdle();
    // Below 80 is not allowed yet: every value below comes back as 80.
    EXPECT_EQ(state().chargeLimit->headline, "80%");
    engine->setAllowChargeLimitsBelow80(true);
    published.clear();
    // Only changes are recorded, so the first one seen is 79 and the last 70, all published before
    // any turn of the loop.
    for (double v = 79.5; v >= 70; v -= 0.5) ChargeLimitCardModel::sliderMoved(*engine, v);
    EXPECT_EQ(published.front(), 79);
    EXPECT_EQ(published.back(), 70);
    main.runUntilIdle();
    EXPECT_EQ(state().chargeLimit->headline, "70%");
    EXPECT_EQ(state().chargeLimit->sliderMinimum, 20);
    // Switching lower limits off moves the limit, and the thumb, to 80.
    engine->setAllowChargeLimitsBelow80(false);
    main.runUntilIdle();
    EXPECT_EQ(state().chargeLimit->sliderValue, 80);
    EXPECT_EQ(state().chargeLimit->sliderMinimum, 80);
}

// Each case uses a threshold of 38 and a recovery of 35; a running calibration outranks a pause,
// and a pause outranks the temperature.
TEST(OverheatProtectionCardTest, StatusRulesAtTheirBoundaries) {
    struct Case {
        bool paused, calibrating;
        double t;
        const char* text;
        Tint tint;
    };
    const std::vector<Case> cases = {
        {false, true, 50, "校准进行中：过热保护已临时暂停", Tint::purple},
        {true, true, 50, "校准进行中：过热保护已临时暂停", Tint::purple},
        {true, false, 20, "已暂停充电：温度过高", Tint::red},
        {false, false, 35, "温度正常", Tint::green},
        {false, false, 35.01, "温度偏高", Tint::orange},
        {false, false, 37.99, "温度偏高", Tint::orange},
        {false, false, 38, "温度过高", Tint::red},
        {false, false, 0, "温度正常", Tint::green},
        {false, false, NAN, "温度正常", Tint::green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // The status follows the rules with protection off as well.
        for (bool enabled : {true, false}) {
            const OverheatProtectionCardInput in{enabled, 38, 35, c.paused, c.calibrating, c.t};
            EXPECT_EQ(OverheatProtectionCardModel::temperatureStatusText(in), c.text);
            EXPECT_EQ(OverheatProtectionCardModel::temperatureIndicatorColor(in).tint, c.tint);
            // Only the settings panel follows the switch; the status rules run either way.
            EXPECT_EQ(OverheatProtectionCardModel::make(in).showsPanel, enabled);
        }
    }
    // The temperature is shown to one decimal and the two limits in whole degrees; a non-finite
    // temperature shows a dash.
    const auto s = OverheatProtectionCardModel::make({true, 38, 35, false, false, 30});
    EXPECT_EQ(s.temperatureText, "当前温度：30.0 °C");
    EXPECT_EQ(s.threshold.valueText, "38°C");
    EXPECT_EQ(s.recovery.valueText, "35°C");
    EXPECT_EQ(OverheatProtectionCardModel::make({true, 38, 35, false, false, INFINITY}).temperatureText,
              "当前温度：— °C");
}

TEST(OverheatProtectionCardTest, BarCountsAndTheRecoveryRange) {
    // Counts the bar's green, orange and red cells, in that order; both cases add up to 100 cells.
    const auto count = [](double h, double r) {
        std::map<Tint, int> n;
        for (const auto& cell : OverheatProtectionCardModel::make({true, h, r, false, false, 30}).bar) ++n[cell.tint];
        return std::vector<int>{n[Tint::green], n[Tint::orange], n[Tint::red]};
    };
    EXPECT_EQ(count(38, 35), (std::vector<int>{38, 7, 55}));
    EXPECT_EQ(count(60, 59), (std::vector<int>{98, 2, 0}));

    // The recovery slider ends one degree below the threshold.
    auto s = OverheatProtectionCardModel::make({true, 35, 32, false, false, 30});
    EXPECT_EQ(s.recovery.minimum, 20);
    EXPECT_EQ(s.recovery.maximum, 34);
    EXPECT_TRUE(s.recovery.enabled);
    // A stored threshold below 21 leaves no range: a disabled slider at its
    // end, and nothing sent.
    s = OverheatProtectionCardModel::make({true, 20.5, 18, false, false, 30});
    EXPECT_FALSE(s.recovery.enabled);
    EXPECT_EQ(s.recovery.value, 20);
    EXPECT_EQ(s.recovery.maximum, 20);
    // A threshold outside the slider shows at its nearest end.
    EXPECT_EQ(OverheatProtectionCardModel::make({true, 70, 35, false, false, 30}).threshold.value, 60);
}

TEST_F(ChargeCardsEngineTest, LoweringTheThresholdMovesTheRecoveryRange) {
    open(BatteryCareFocus::charge);
    // Goes through the card's handler to the engine; the card's state is read only after a turn of
    // the loop.
    OverheatProtectionCardModel::thresholdMoved(*engine, 35);
    main.runUntilIdle();
    const auto s = state().overheatProtection;
    EXPECT_EQ(s->threshold.value, 35);
    // The engine has put the recovery value at 32, inside the new range that ends at 35 − 1 = 34.
    EXPECT_EQ(s->recovery.value, 32);
    EXPECT_EQ(s->recovery.maximum, 34);
}

// The first argument picks which readout is active: true the hardware one, false the system one.
TEST(BatteryPercentageCardTest, ReadoutsFormatAndSwapTheirActiveStyling) {
    BatteryStatus status;
    status.hardwarePercentage = 79.96;
    status.macOSPercentage = 0;
    auto s = BatteryPercentageCardModel::make(true, status);
    // 79.96 is rounded to one decimal, giving 80.0.
    EXPECT_EQ(s.readouts[0].value, "80.0%");
    EXPECT_EQ(s.readouts[1].value, "0.0%");
    // The active readout gets a green value and a half-strength green outline; the other a
    // secondary value with a light fill and a clear outline.
    EXPECT_EQ(s.readouts[0].valueTone(), Tone(Tint::green));
    EXPECT_EQ(s.readouts[0].outlineTone(), Tone(Tint::green, 0.5));
    EXPECT_EQ(s.readouts[1].valueTone(), Tone(Tint::secondary));
    EXPECT_EQ(s.readouts[1].fillTone(), Tone(Tint::secondary, 0.12));
    EXPECT_EQ(s.readouts[1].outlineTone().tint, Tint::clear);
    s = BatteryPercentageCardModel::make(false, status);
    EXPECT_FALSE(s.readouts[0].active);
    EXPECT_TRUE(s.readouts[1].active);
    // Swapping the active readout gives it a blue outline instead of a green one.
    EXPECT_EQ(s.readouts[1].outlineTone(), Tone(Tint::blue, 0.5));
    status.hardwarePercentage = NAN;
    // NaN shows as a dash instead of a number.
    EXPECT_EQ(BatteryPercentageCardModel::make(true, status).readouts[0].value, "—%");
}

TEST(CalibrationCardTest, PhaseTextsAndStepDots) {
    using P = CalibrationPhase;
    struct Case {
        P phase;
        const char* text;
        std::vector<bool> lit;
    };
    const std::vector<Case> cases = {
        {P::idle, "待校准", {false, false, false, false, false}},
        {P::charging, "正在充电至 100%", {false, false, false, false, false}},
        {P::holding, "保持电量稳定中", {true, true, false, false, false}},
        {P::discharging, "正在放电至 10%", {true, true, true, false, false}},
        {P::chargingBack, "正在充回原限制", {true, true, true, true, false}},
        {P::completed, "校准完成", {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        // The 10 passed here is the discharge target named in the discharging text.
        EXPECT_EQ(CalibrationCardModel::calibrationPhaseText(c.phase, 10), c.text);
        std::vector<bool> lit;
        // Five steps; charging lights none of them, while holding lights the first two at once.
        for (const auto& step : CalibrationCardModel::calibrationPhases(c.phase)) lit.push_back(step.completed);
        EXPECT_EQ(lit, c.lit) << c.text;
    }
    EXPECT_EQ(CalibrationCardModel::calibrationPhases(P::idle)[3].name, "充回");
}

TEST(CalibrationCardTest, ProgressIsClampedAndNeverConvertedWhenNotANumber) {
    struct Case {
        double progress;
        double fraction;
        const char* text;
    };
    // The progress is clamped to 0..100 and divided by 100; the text rounds it, so 29.6 shows 30%,
    // and NaN gives a zero fraction and a dash.
    const std::vector<Case> cases = {
        {29.6, 0.296, "30%"}, {0, 0, "0%"}, {100, 1, "100%"}, {130, 1, "100%"}, {-4, 0, "0%"}, {NAN, 0, "—%"}};
    for (const auto& c : cases) {
        CalibrationCardInput in;
        in.isCalibrating = true;
        in.progress = c.progress;
        const auto s = CalibrationCardModel::make(in);
        EXPECT_DOUBLE_EQ(s.progressFraction, c.fraction) << c.progress;
        EXPECT_EQ(s.progressText, c.text) << c.progress;
    }
}

TEST(CalibrationCardTest, IdleViewDiagramTargetAndLastRun) {
    // Flow step 2 shows the discharge target and step 3 the charge limit; with no last run there
    // is no text, and without the adapter the start button is off and the hint shows.
    CalibrationCardInput in;
    in.dischargeTarget = 10;
    in.chargeLimit = 75;
    auto s = CalibrationCardModel::make(in);
    EXPECT_EQ(s.flow[2].value, "10%");
    EXPECT_EQ(s.flow[3].value, "75%");
    EXPECT_FALSE(s.lastRunText);
    EXPECT_FALSE(s.startEnabled);
    EXPECT_TRUE(s.showsAdapterHint);

    // The Mac's time zone is the process's; the date is zh_CN's medium style
    // with the short time.
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    in.lastCalibrationDate = std::chrono::system_clock::from_time_t(1741136820);  // 2025-03-05 01:07 UTC
    in.isPluggedIn = true;
    s = CalibrationCardModel::make(in);
    if (oldTz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    // The expected text is the stored instant shown in the zone set above.
    EXPECT_EQ(s.lastRunText, "上次校准：2025年3月5日 09:07");
    EXPECT_TRUE(s.startEnabled);
    EXPECT_FALSE(s.showsAdapterHint);
}

TEST_F(ChargeCardsEngineTest, TargetStepsReachTheEngineAsWholePercent) {
    open(BatteryCareFocus::charge);
    // Each value lies on a step of 5 and reaches the engine unchanged as a whole percent, before
    // any turn of the loop.
    for (const auto& [value, expected] : std::vector<std::pair<double, std::int64_t>>{{35, 35}, {50, 50}, {10, 10}}) {
        CalibrationCardModel::targetMoved(*engine, value);
        EXPECT_EQ(engine->calibrationDischargeTarget(), expected);
    }
    main.runUntilIdle();
    // After a turn the card shows the last target sent.
    EXPECT_EQ(state().calibration->targetText, "10%");
}

}  // namespace
}  // namespace kelvara::app::testing
