// Heat protection over the simulated Mac (the setters' clamps, the pause and
// its recovery with the commands the helper receives) and the warning given
// once per run when the level stands above the limit.
#include <regex>

#include "ChargeServiceFixture.h"
#include "base/Format.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;

namespace {

using Commands = std::vector<std::string>;
using platform::PropertyValue;

struct HeatTest : ChargeEngineTest {
    // Clearing the recorded calls first makes the returned list hold only the commands sent
    // because of this one reading, and the one-second advance lets the engine act on that reading
    // before the list is read.
    Commands step(double level, double temperature, bool plugged = true) {
        helper->calls.clear();
        publish(level, plugged, temperature);
        advance(1.0);
        return helper->commands();
    }
};

struct ThresholdCase {
    const char* name;
    // The request goes to the recovery setter when recovery is true and to the pause setter
    // otherwise; threshold and recoveryAfter are what both getters must report afterwards,
    // whichever setter was used.
    bool recovery;  // else the pause threshold
    double request;
    double threshold, recoveryAfter;
};

struct HeatThresholdTest : HeatTest, ::testing::WithParamInterface<ThresholdCase> {};

}  // namespace

TEST_P(HeatThresholdTest, ClampsAndKeepsRecoveryBelowThePause) {
    const auto c = GetParam();
    start();
    if (c.recovery) {
        engine->setOverheatRecoveryThreshold(c.request);
    } else {
        engine->setOverheatThreshold(c.request);
    }
    EXPECT_EQ(engine->overheatThreshold(), c.threshold);
    EXPECT_EQ(engine->overheatRecoveryThreshold(), c.recoveryAfter);
    // The recovery value is expected in the stored defaults only when it differs from 35.0; when
    // it ends at 35.0 the key must be absent, so the comparison is against nullopt.
    const auto stored = defaults->object("overheatRecoveryThreshold");
    EXPECT_EQ(stored ? stored->asReal() : std::nullopt,
              c.recoveryAfter == 35.0 ? std::nullopt : std::optional<double>(c.recoveryAfter));
}

// Traced cases: a pause of 30 is raised to 35 and pulls recovery down to 32; 70 is cut to 60 and
// leaves recovery at 35; 36 sits above 35 so recovery stays; a pause of 35 meets recovery and
// moves it to 32; with the pause at 38, a recovery of 37 is kept, 38 becomes 37 and 10 is raised
// to 20.
INSTANTIATE_TEST_SUITE_P(Thresholds, HeatThresholdTest,
                         ::testing::Values(ThresholdCase{"PauseUnder35", false, 30, 35.0, 32.0},
                                           ThresholdCase{"PauseOver60", false, 70, 60.0, 35.0},
                                           ThresholdCase{"PauseAboveRecovery", false, 36, 36.0, 35.0},
                                           ThresholdCase{"PauseAtRecovery", false, 35, 35.0, 32.0},
                                           ThresholdCase{"RecoveryBelowPause", true, 37, 38.0, 37.0},
                                           ThresholdCase{"RecoveryAtPause", true, 38, 38.0, 37.0},
                                           ThresholdCase{"RecoveryUnder20", true, 10, 38.0, 20.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeatTest, PausesAtTheThresholdAndResumesAtRecovery) {
    struct Step {
        double temperature;
        Commands sent;
        bool paused;
    };
    // With the pause at 38 and recovery at 35, 37.9 sends nothing, 38.0 pauses, 36.0 is still
    // above recovery, 0.0 counts as no reading and keeps the pause, 35.0 resumes, and -1.0 changes
    // nothing.
    const Step steps[] = {
        {37.9, {}, false},
        {38.0, {"disableCharging"}, true},
        {36.0, {}, true},
        {0.0, {}, true},  // no reading
        {35.0, {"enableCharging"}, false},
        {-1.0, {}, false},
    };
    start(70);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.temperature);
        // Each step keeps the level at 70, so only the temperature decides the commands, while the
        // pause flag, the charge mode and the machine's inhibit bit must all agree.
        EXPECT_EQ(step(70, s.temperature), s.sent);
        EXPECT_EQ(engine->isOverheatPaused(), s.paused);
        EXPECT_EQ(engine->chargeMode(), s.paused ? ChargeMode::overheatProtect : ChargeMode::normal);
        EXPECT_EQ(machine.status().chargeInhibited, s.paused);
    }
}

TEST_F(HeatTest, RecoveryRestoresWhatWasInForce) {
    struct Case {
        const char* name;
        std::int64_t limit;
        double level;
        bool autoDischarge;
        Commands pause, recover;
    };
    // At the limit charging is already off, so neither pausing nor recovery sends anything; a
    // top-up has charging turned off and back on; a discharge is stopped before charging is
    // inhibited, and recovery restarts only the discharge.
    const Case cases[] = {
        {"held at the limit", 80, 80, false, {}, {}},
        {"top-up", 100, 90, false, {"disableCharging"}, {"enableCharging"}},
        {"discharging to the limit", 80, 85, true, {"disableDischarge", "disableCharging"}, {"enableDischarge"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->values["chargeLimit"] = PropertyValue::integer(c.limit);
        defaults->values["autoDischargeEnabled"] = PropertyValue::boolean(c.autoDischarge);
        start(c.level);
        // Taken before the heat reading, so recovery is checked against the state in force before
        // the pause rather than against fixed values.
        const bool charging = engine->isChargingEnabled();
        const bool discharging = machine.status().dischargeForced;
        EXPECT_EQ(step(c.level, 40), c.pause);
        EXPECT_FALSE(machine.status().dischargeForced);
        EXPECT_TRUE(machine.status().chargeInhibited) << "no charging while hot";
        EXPECT_EQ(step(c.level, 34), c.recover);
        EXPECT_EQ(engine->isChargingEnabled(), charging);
        EXPECT_EQ(machine.status().dischargeForced, discharging);
        // The engine is dropped so the next case's start builds a fresh one that reads the changed
        // defaults.
        engine.reset();
    }
}

TEST_F(HeatTest, SwitchingOffDuringAPauseResumesAtOnce) {
    start(70);
    step(70, 40);
    ASSERT_TRUE(engine->isOverheatPaused());
    helper->calls.clear();
    // Turning protection off must resume charging on the next tick, store false in the defaults,
    // and keep later readings of 45 from pausing again.
    engine->setOverheatProtection(false);
    advance(1.0);
    EXPECT_FALSE(engine->isOverheatPaused());
    EXPECT_EQ(defaults->boolean("isOverheatProtectionEnabled"), false);
    EXPECT_EQ(helper->commands(), Commands{"enableCharging"});
    EXPECT_EQ(step(70, 45), Commands{});
}

namespace {

struct OverchargeCase {
    const char* name;
    double level;
    std::int64_t limit;
    bool plugged;
    bool autoDischarge;
    // Set to the exact notification text when a warning is expected.
    const char* body;  // null: no warning
};

struct OverchargeTest : HeatTest, ::testing::WithParamInterface<OverchargeCase> {};

}  // namespace

TEST_P(OverchargeTest, WarnsOnceWhenAboveTheLimitWithTheAdapterIn) {
    const auto c = GetParam();
    defaults->values["chargeLimit"] = PropertyValue::integer(c.limit);
    defaults->values["autoDischargeEnabled"] = PropertyValue::boolean(c.autoDischarge);
    // The start alone is not asserted; the warning is checked after one step at a cool 30 degrees,
    // so heat protection plays no part.
    start(c.level, c.plugged);
    step(c.level, 30, c.plugged);
    const auto posted = notificationCenter->posted();
    if (!c.body) {
        EXPECT_TRUE(posted.empty());
        return;
    }
    ASSERT_EQ(posted.size(), 1u);
    // The identifier is the fixed prefix followed by an upper-case version-4 UUID, so each warning
    // gets its own identifier.
    EXPECT_TRUE(std::regex_match(posted[0].identifier,
                                 std::regex("overcharge-on-launch-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-"
                                            "[0-9A-F]{12}")))
        << posted[0].identifier;
    EXPECT_EQ(posted[0].content.title, "电量已高于充电上限");
    EXPECT_EQ(posted[0].content.body, c.body);
    EXPECT_TRUE(posted[0].content.defaultSound);
    EXPECT_TRUE(log.contains(format("[ChargeService] 启动过充检测：当前 %.1f%% 高于上限 %lld%%", c.level,
                                    static_cast<long long>(c.limit))));
    EXPECT_EQ(machine.status().dischargeForced, c.autoDischarge);
}

// 85.4 over a limit of 80 warns, with the level shown rounded to 85 and the body depending on
// auto-discharge; 82 over 80 is within tolerance; 100 at a limit of 100 is a top-up; an unplugged
// machine at 90 gets no warning.
INSTANTIATE_TEST_SUITE_P(
    Launch, OverchargeTest,
    ::testing::Values(
        OverchargeCase{"Above", 85.4, 80, true, false, "当前电量 85%，高于设定的上限 80%。开启「自动放电」后将自动回落到限制值。"},
        OverchargeCase{"AboveDischarging", 85.4, 80, true, true, "当前电量 85%，高于设定的上限 80%。正在放电回落到限制值。"},
        OverchargeCase{"WithinTolerance", 82.0, 80, true, false, nullptr},
        OverchargeCase{"TopUp", 100, 100, true, false, nullptr},
        OverchargeCase{"Unplugged", 90, 80, false, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeatTest, TheWarningWaitsForTheAdapterAndFiresOncePerRun) {
    // Starting unplugged above the limit defers the warning; plugging in posts it, and unplugging
    // then plugging in again in the same run does not post a second one.
    start(90, false);
    EXPECT_TRUE(notificationCenter->posted().empty());
    step(90, 30, true);
    EXPECT_EQ(notificationCenter->posted().size(), 1u);
    step(91, 30, false);
    step(91, 30, true);
    EXPECT_EQ(notificationCenter->posted().size(), 1u);
}
