// Calibration over the simulated Mac: the phases with their progress, the
// active discharge with the adapter in, what a stop restores, and a quit in
// the middle of a run.
#include <algorithm>

#include "ChargeServiceFixture.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;

namespace {

using Commands = std::vector<std::string>;
using platform::PropertyValue;

// Adds step, which feeds one reading and keeps two results apart: the progress the engine set on
// that reading, and, in sent, the commands it led to.
struct CalibrationTest : ChargeEngineTest {
    // Publishes a level and returns the progress it gave, then lets the
    // queue and the replies run; the commands are in sent.
    double step(double level, bool plugged = true, double temperature = 30) {
        helper->calls.clear();
        publish(level, plugged, temperature);
        // Read before advance, so queued commands and their replies cannot move the phase on
        // first.
        const double progress = engine->calibrationProgress();
        advance(1.0);
        sent = helper->commands();
        return progress;
    }
    // From the start of a run to its discharging phase.
    void runToDischarging() {
        engine->startCalibration();
        // 99.5% enters holding, and 1800 s more ends the hold; the whole run below ends it after 1
        // + 899 + 1 + 899 s.
        step(99.5);
        advance(1800);
        step(100);
        ASSERT_EQ(engine->calibrationPhase(), CalibrationPhase::discharging);
    }
    Commands sent;
};

}  // namespace

TEST_F(CalibrationTest, AWholeRunDischargesActivelyAndRestoresTheLimit) {
    start(60);
    engine->startCalibration();
    EXPECT_TRUE(engine->isCalibrating());
    EXPECT_EQ(engine->chargeLimit(), 100);
    EXPECT_EQ(engine->chargeMode(), ChargeMode::calibration);

    // Charging maps the level onto 0–30, so 60% gives 18; holding then starts at 30.
    EXPECT_DOUBLE_EQ(step(60), 18.0);
    EXPECT_EQ(engine->calibrationPhase(), CalibrationPhase::charging);
    EXPECT_DOUBLE_EQ(step(99.5), 30.0);
    EXPECT_EQ(engine->calibrationPhase(), CalibrationPhase::holding);
    advance(899);
    // Holding runs from 30 to 50 over its 1800 s, so 900 s in gives 40.
    EXPECT_DOUBLE_EQ(step(100), 40.0);
    // The hold runs on monotonic time: a wall clock set back changes nothing.
    main.manualClock().setWall(main.wallNow() - std::chrono::hours(24));
    advance(899);
    EXPECT_DOUBLE_EQ(step(100), 50.0);
    EXPECT_EQ(engine->calibrationPhase(), CalibrationPhase::discharging);
    // The discharge is forced while the adapter stays in.
    EXPECT_EQ(sent, Commands{"enableDischarge"});
    EXPECT_TRUE(machine.status().dischargeForced);

    // Discharging runs from 50 to 80 as the battery goes from 100% to the default 20% target: 60%
    // is 40 of 80 points down, so 50 + 15 = 65.
    EXPECT_DOUBLE_EQ(step(60), 65.0);
    EXPECT_DOUBLE_EQ(step(20), 80.0);
    EXPECT_EQ(engine->calibrationPhase(), CalibrationPhase::chargingBack);
    // At the target the discharge stops before charging is allowed again, in that order.
    EXPECT_EQ(sent, (Commands{"disableDischarge", "enableCharging"}));
    EXPECT_FALSE(machine.status().dischargeForced);
    EXPECT_FALSE(machine.status().chargeInhibited);

    // Charging back runs from 80 to 100 as the level goes from 20% to the restored 80% limit: 50%
    // gives 80 + 10 = 90.
    EXPECT_DOUBLE_EQ(step(50), 90.0);
    // publish, not step, so the completed state is checked before any time passes.
    publish(80);
    EXPECT_EQ(engine->calibrationPhase(), CalibrationPhase::completed);
    EXPECT_DOUBLE_EQ(engine->calibrationProgress(), 100.0);
    ASSERT_TRUE(engine->lastCalibrationDate().has_value());
    EXPECT_EQ(defaults->object("lastCalibrationDate")->asDate(), engine->lastCalibrationDate());
    advance(1.9);
    EXPECT_TRUE(engine->isCalibrating()) << "the completed state shows for 2 s";
    advance(0.1);
    // At 2.0 s the run ends: the phase is idle, and the 80 limit is back both in memory and in the
    // defaults.
    EXPECT_FALSE(engine->isCalibrating());
    EXPECT_EQ(engine->calibrationPhase(), CalibrationPhase::idle);
    EXPECT_EQ(engine->chargeLimit(), 80);
    EXPECT_EQ(defaults->integer("chargeLimit"), 80);
}

TEST_F(CalibrationTest, ChargingBackToALimitAtOrBelowTheTargetShowsFullProgress) {
    defaults->values["allowChargeLimitsBelow80"] = PropertyValue::boolean(true);
    // The flag lets the stored 30 stand as a limit. It lies below the 40 target, so progress
    // already shows 100 at 28%, while completion still waits for the level to reach 30%.
    defaults->values["chargeLimit"] = PropertyValue::integer(30);
    start(50);
    engine->setCalibrationDischargeTarget(40);
    runToDischarging();
    step(25);
    EXPECT_EQ(engine->calibrationPhase(), CalibrationPhase::chargingBack);
    EXPECT_DOUBLE_EQ(step(28), 100.0);
    step(30);
    EXPECT_EQ(engine->calibrationPhase(), CalibrationPhase::completed);
}

TEST_F(CalibrationTest, StartNeedsTheAdapterAndTheTargetIsClamped) {
    // Unplugged, the start is refused with an error text; the target is clamped into 10–50, and
    // the clamped value is stored.
    start(60, false);
    engine->startCalibration();
    EXPECT_FALSE(engine->isCalibrating());
    EXPECT_EQ(engine->lastError(), std::optional<std::string>("请连接电源后再开始校准"));
    engine->setCalibrationDischargeTarget(5);
    EXPECT_EQ(engine->calibrationDischargeTarget(), 10);
    engine->setCalibrationDischargeTarget(70);
    EXPECT_EQ(engine->calibrationDischargeTarget(), 50);
    EXPECT_EQ(defaults->integer("calibrationDischargeTarget"), 50);
}

TEST_F(CalibrationTest, SailingIsOffDuringTheRunAndOnAgainAfterIt) {
    defaults->values["isSailingModeEnabled"] = PropertyValue::boolean(true);
    start(77);
    engine->startCalibration();
    // Sailing is off in the engine only; the stored value stays on, and a stop turns sailing back
    // on along with the 80 limit.
    EXPECT_FALSE(engine->isSailingModeEnabled());
    EXPECT_EQ(defaults->boolean("isSailingModeEnabled"), true) << "a restart during the run finds sailing on";
    engine->stopCalibration();
    EXPECT_TRUE(engine->isSailingModeEnabled());
    EXPECT_EQ(engine->chargeLimit(), 80);
}

TEST_F(CalibrationTest, AHeatPauseEndsAtTheStartAndHeatProtectionWaitsForTheRun) {
    start(70);
    // A 40° reading pauses charging for heat; the start clears the pause, and another hot reading
    // during the run leaves charging allowed.
    step(70, true, 40);
    ASSERT_TRUE(engine->isOverheatPaused());
    engine->startCalibration();
    EXPECT_FALSE(engine->isOverheatPaused());
    step(70, true, 40);
    EXPECT_FALSE(engine->isOverheatPaused());
    EXPECT_EQ(engine->chargeMode(), ChargeMode::calibration);
    EXPECT_FALSE(machine.status().chargeInhibited);
}

TEST_F(CalibrationTest, UnpluggingEndsTheRunAndItsDischarge) {
    defaults->values["autoDischargeEnabled"] = PropertyValue::boolean(false);
    start(70);
    runToDischarging();
    ASSERT_TRUE(machine.status().dischargeForced);
    // The Mac reports battery power while it is discharged, but still
    // describes the adapter: the run goes on.
    BatteryStatus onBattery = battery->status();
    onBattery.percentage = 70;
    onBattery.isPluggedIn = false;
    onBattery.adapterWattage = 96;
    battery->status = onBattery;
    main.runUntilIdle();
    EXPECT_TRUE(engine->isCalibrating());
    // At 70% the discharge is 30 of its 80 points down: 50 + 30 × 30/80 = 61.25.
    EXPECT_DOUBLE_EQ(engine->calibrationProgress(), 50.0 + (1.0 - 50.0 / 80.0) * 30.0);

    // With no adapter wattage the reading is truly on battery, and the run ends together with its
    // discharge.
    onBattery.adapterWattage = 0;  // unplugged
    battery->status = onBattery;
    step(60, false);
    EXPECT_FALSE(engine->isCalibrating());
    EXPECT_EQ(engine->chargeLimit(), 80);
    EXPECT_EQ(sent, Commands{"disableDischarge"});
    EXPECT_FALSE(machine.status().dischargeForced);
}

TEST_F(CalibrationTest, QuittingMidRunStoresWhatTheRunChangedBack) {
    defaults->values["chargeLimit"] = PropertyValue::integer(85);
    defaults->values["autoDischargeEnabled"] = PropertyValue::boolean(true);
    defaults->values["isSailingModeEnabled"] = PropertyValue::boolean(true);
    start(82);
    runToDischarging();
    // The run itself stored 100 as the limit, so the cleanup must put 85 back.
    ASSERT_EQ(defaults->integer("chargeLimit"), 100);
    ASSERT_TRUE(machine.status().dischargeForced);
    helper->calls.clear();
    // cleanup hands back a waitable result; waitFor succeeding with zero time shows the hand-back
    // had already finished.
    auto handBack = engine->cleanup();
    EXPECT_TRUE(handBack->waitFor(Duration::zero()));
    EXPECT_FALSE(engine->isCalibrating());
    EXPECT_EQ(defaults->integer("chargeLimit"), 85);
    EXPECT_EQ(defaults->boolean("autoDischargeEnabled"), true);
    EXPECT_EQ(defaults->boolean("isSailingModeEnabled"), false);
    EXPECT_EQ(helper->commands(), (Commands{"disableDischarge", "enableCharging"}));
    EXPECT_FALSE(machine.status().dischargeForced);
}

TEST_F(CalibrationTest, EachStartedDischargeIsLoggedOnceWithTheTargetItRunsTo) {
    defaults->values["autoDischargeEnabled"] = PropertyValue::boolean(true);
    start(70);
    runToDischarging();
    // Counts the log lines that contain the given text anywhere.
    const auto starts = [this](std::string_view line) {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [line](const std::string& l) { return l.find(line) != std::string::npos; });
    };
    EXPECT_EQ(starts("开始主动放电："), 1);
    // The first discharge takes the 100% battery down to the default 20% target.
    EXPECT_EQ(starts("[ChargeService] 开始主动放电：目标限额 20%，当前 100.0%"), 1);

    // After the run the discharge to the restored limit is asked for on
    // every reading until its request goes out; readings come closer
    // together than the requests are spaced.
    step(86.3);
    engine->stopCalibration();
    step(86.3);
    // Three readings 0.1 s apart, closer together than requests are spaced; the counts below show
    // they still start only one discharge.
    for (int i = 0; i < 3; ++i) {
        publish(86.3);
        advance(0.1);
    }
    step(86.3);
    EXPECT_TRUE(engine->isDischarging()) << "discharging to the restored limit";
    EXPECT_EQ(starts("开始主动放电："), 2);
    // Two starts in all: the run's own, and one from 86.3% down to the restored 80 limit.
    EXPECT_EQ(starts("[ChargeService] 开始主动放电：目标限额 80%，当前 86.3%"), 1);
}
