// Sailing over the simulated Mac: the bounds, a whole cycle with the
// commands the helper receives, the safety floor, the pauses and the phase
// asked for again when the helper's state has drifted from it.
#include "ChargeServiceFixture.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;

namespace {

using Commands = std::vector<std::string>;
using platform::PropertyValue;

// Adds steps that change the battery reading and return only the helper commands that step caused.
struct SailingTest : ChargeEngineTest {
    // Defaults to the Sequoia profile; the bound cases pass Tahoe when they test the native path.
    explicit SailingTest(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia())
        : ChargeEngineTest(std::move(profile)) {}

    // Publishes a level, lets the queue and the replies run, and returns
    // the commands sent meanwhile.
    Commands step(double level, double temperature = 30) {
        // Clearing first keeps commands from start or earlier steps out of the returned list.
        helper->calls.clear();
        publish(level, true, temperature);
        // One simulated second lets the engine see the reading and the helper's replies come back,
        // so both the command and its effect on the machine are visible.
        advance(1.0);
        return helper->commands();
    }
    // As the Mac reports a forced discharge: on battery power, with the
    // adapter still described, or gone when wattage is 0.
    Commands stepOnBattery(double level, std::int64_t wattage) {
        helper->calls.clear();
        // Starts from the current status so temperature and the other fields stay as the last step
        // left them.
        BatteryStatus status = battery->status();
        status.percentage = level;
        status.isPluggedIn = false;
        status.adapterWattage = wattage;
        battery->status = status;
        // The status is set directly, so the main queue is drained to hand the change to the
        // engine before time advances.
        main.runUntilIdle();
        advance(1.0);
        return helper->commands();
    }
    // The second after enabling lets the first phase decision and its command run, so
    // startSailing(80) already has the machine discharging.
    void startSailing(double level) {
        start(level);
        engine->enableSailingMode();
        advance(1.0);
    }
};

// native picks the profile, below80 is stored before start, setUpper picks the bound requested,
// and lower and upper are both bounds afterwards.
struct BoundCase {
    const char* name;
    bool native;
    bool below80;
    bool setUpper;  // else the lower bound
    std::int64_t request;
    std::int64_t lower, upper;  // afterwards
};

struct SailingBoundTest : SailingTest, ::testing::WithParamInterface<BoundCase> {
    SailingBoundTest()
        : SailingTest(GetParam().native ? sim::MachineProfile::appleSiliconTahoe()
                                        : sim::MachineProfile::appleSiliconSequoia()) {}
};

}  // namespace

TEST_P(SailingBoundTest, ClampsAndStores) {
    const auto c = GetParam();
    // Stored before start so the engine reads them while starting; a limit of 80 gives the upper
    // bound its default.
    defaults->values["allowChargeLimitsBelow80"] = PropertyValue::boolean(c.below80);
    defaults->values["chargeLimit"] = PropertyValue::integer(80);
    start(70);
    if (c.setUpper) {
        engine->setSailingUpperLimit(c.request);
    } else {
        engine->setSailingLowerLimit(c.request);
    }
    EXPECT_EQ(engine->sailingLowerLimit(), c.lower);
    EXPECT_EQ(engine->sailingUpperLimit(), c.upper);
    // Written only when it changed.
    const std::int64_t value = c.setUpper ? c.upper : c.lower;
    // The defaults are 75 and 80, and a result equal to its default is not stored: 70 requested as
    // upper without low limits clamps back to 80 and leaves no key, while 79 as lower becomes 78
    // and is stored.
    const bool changed = value != (c.setUpper ? 80 : 75);
    EXPECT_EQ(defaults->integer(c.setUpper ? "sailingUpperLimit" : "sailingLowerLimit"),
              changed ? std::optional<std::int64_t>(value) : std::nullopt);
}

// The bounds stay 2 apart: an upper under the lower bound becomes lower plus 2 (77) only on the
// helper path with low limits on, else 80; a lower at the upper becomes 78; 10 rises to 20 and 150
// falls to 100.
INSTANTIATE_TEST_SUITE_P(
    Bounds, SailingBoundTest,
    ::testing::Values(BoundCase{"UpperBelowLowerHelperBelow80", false, true, true, 70, 75, 77},
                      BoundCase{"UpperBelowLowerHelper", false, false, true, 70, 75, 80},
                      BoundCase{"UpperBelowLowerNative", true, true, true, 70, 75, 80},
                      BoundCase{"UpperPastFull", false, false, true, 150, 75, 100},
                      BoundCase{"LowerUnderFloor", false, false, false, 10, 20, 80},
                      BoundCase{"LowerAtUpper", false, false, false, 79, 78, 80}),
    [](const auto& info) { return std::string(info.param.name); });

// With bounds 75 and 80, charging runs through 79.9, 80 or more asks for a forced discharge, and
// it holds through 77 until 75 ends it and turns charging back on, in that order.
TEST_F(SailingTest, CyclesBetweenTheBoundsWithForcedDischarge) {
    struct Step {
        double level;
        Commands sent;
        SailingPhase phase;
        bool forced;  // the machine discharges with the adapter in
    };
    startSailing(50);
    EXPECT_EQ(engine->chargeMode(), ChargeMode::sailing);
    // Sailing's discharges do not switch the separate automatic discharge setting on.
    EXPECT_FALSE(engine->autoDischargeEnabled());
    const Step steps[] = {
        {50, {}, SailingPhase::charging, false},
        {79.9, {}, SailingPhase::charging, false},
        {80, {"enableDischarge"}, SailingPhase::discharging, true},
        {77, {}, SailingPhase::discharging, true},
        {75, {"disableDischarge", "enableCharging"}, SailingPhase::charging, false},
        {78, {}, SailingPhase::charging, false},
        {80.5, {"enableDischarge"}, SailingPhase::discharging, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.level);
        EXPECT_EQ(step(s.level), s.sent);
        EXPECT_EQ(engine->sailingPhase(), s.phase);
        EXPECT_EQ(machine.status().dischargeForced, s.forced);
        // Charge inhibition is checked only off a forced discharge.
        if (!s.forced) {
            EXPECT_FALSE(machine.status().chargeInhibited);
        }
    }
    EXPECT_TRUE(log.contains("[ChargeService] 开始主动放电：目标限额 75%，当前 80.0%"));
}

// Unplugged, enabling is refused with an error; plugged in at 77, between the bounds, the phase is
// idle and nothing is sent.
TEST_F(SailingTest, SwitchingOnNeedsTheAdapterAndStaysIdleBetweenTheBounds) {
    start(77, false);
    engine->enableSailingMode();
    EXPECT_FALSE(engine->isSailingModeEnabled());
    EXPECT_EQ(engine->lastError(), std::optional<std::string>("请连接电源后再开启航海模式"));

    publish(77, true);
    engine->enableSailingMode();
    EXPECT_TRUE(engine->isSailingModeEnabled());
    EXPECT_EQ(defaults->boolean("isSailingModeEnabled"), true);
    EXPECT_EQ(step(77), Commands{});
    EXPECT_EQ(engine->sailingPhase(), SailingPhase::idle);

    engine->disableSailingMode();
    EXPECT_EQ(defaults->boolean("isSailingModeEnabled"), false);
    EXPECT_EQ(engine->sailingPhase(), SailingPhase::idle);
}

TEST_F(SailingTest, BelowTheSafetyFloorADischargeEndsWhateverTheBounds) {
    startSailing(80);
    ASSERT_TRUE(machine.status().dischargeForced);
    // Lowering the bound to 20 does not by itself end the discharge; the reading of 15 does.
    engine->setSailingLowerLimit(20);
    EXPECT_EQ(step(15), (Commands{"disableDischarge", "enableCharging"}));
    EXPECT_EQ(engine->sailingPhase(), SailingPhase::charging);
    EXPECT_FALSE(machine.status().dischargeForced);
    EXPECT_FALSE(machine.status().chargeInhibited);
    // Once charging, a further low reading sends nothing again.
    EXPECT_EQ(step(16), Commands{});
}

TEST_F(SailingTest, UnpluggingPausesAndPluggingInResumes) {
    startSailing(77);
    helper->calls.clear();
    // Unplugging sends nothing and leaves sailing mode; the next plugged-in step resumes it, and
    // 77 still needs no command.
    publish(77, false);
    advance(1.0);
    EXPECT_TRUE(engine->isSailingPaused());
    EXPECT_EQ(engine->sailingPauseReason(), std::optional<std::string>("电源已断开"));
    EXPECT_NE(engine->chargeMode(), ChargeMode::sailing);
    EXPECT_EQ(helper->commands(), Commands{});
    EXPECT_EQ(step(77), Commands{});
    EXPECT_FALSE(engine->isSailingPaused());
    EXPECT_EQ(engine->chargeMode(), ChargeMode::sailing);
}

TEST_F(SailingTest, ItsOwnHeatPauseSendsNothingAndEndsBelowTheThreshold) {
    // With heat protection off only sailing's pause acts: 38.0 reaches the threshold of 38 and
    // holds back the discharge 80 would ask for, and 37.0, under 38 though not under the recovery
    // value 35, ends it.
    defaults->values["isOverheatProtectionEnabled"] = PropertyValue::boolean(false);
    startSailing(77);
    EXPECT_EQ(step(80, 38.0), Commands{});
    EXPECT_EQ(engine->sailingPauseReason(), std::optional<std::string>("电池温度过高"));
    EXPECT_EQ(step(80, 37.0), Commands{"enableDischarge"});
    EXPECT_FALSE(engine->isSailingPaused());
}

TEST_F(SailingTest, ANewLimitMovesTheUpperBound) {
    startSailing(77);
    engine->setChargeLimit(85);
    EXPECT_EQ(engine->sailingUpperLimit(), 85);
    EXPECT_EQ(defaults->integer("sailingUpperLimit"), 85);
}

TEST_F(SailingTest, ADischargeEndedByHeatProtectionIsAskedForAgain) {
    startSailing(80);
    ASSERT_TRUE(machine.status().dischargeForced);
    // 40 is over 38, so heat protection ends the discharge and inhibits charging.
    EXPECT_EQ(step(79, 40.0), (Commands{"disableDischarge", "disableCharging"}));
    EXPECT_TRUE(engine->isOverheatPaused());
    EXPECT_FALSE(machine.status().dischargeForced);
    EXPECT_TRUE(machine.status().chargeInhibited) << "no charging while hot";

    // 34 is under the recovery value 35; the phase is still discharging though the machine is not.
    step(79, 34.0);
    EXPECT_FALSE(engine->isOverheatPaused());
    EXPECT_EQ(engine->sailingPhase(), SailingPhase::discharging);
    // At most once per 10 s after the last request of the phase.
    Commands sent;
    // Twelve one-second steps yield exactly one request in total.
    for (int i = 0; i < 12; ++i) {
        for (auto& c : step(79, 34.0)) sent.push_back(c);
    }
    EXPECT_EQ(sent, Commands{"enableDischarge"});
    EXPECT_TRUE(machine.status().dischargeForced);
}

TEST_F(SailingTest, AFailedEndOfDischargeAtTheLowerBoundIsAskedForAgain) {
    startSailing(80);
    // With disableDischarge rejected, enableCharging is not sent and the machine keeps
    // discharging, yet the phase has moved to charging.
    helper->failures["disableDischarge"] = "SMC 写入失败";
    EXPECT_EQ(step(75), Commands{"disableDischarge"});
    ASSERT_TRUE(machine.status().dischargeForced);
    EXPECT_EQ(engine->sailingPhase(), SailingPhase::charging);
    helper->failures.clear();
    Commands sent;
    // Once the helper accepts again, both commands are repeated in order, only once.
    for (int i = 0; i < 12; ++i) {
        for (auto& c : step(74)) sent.push_back(c);
    }
    EXPECT_EQ(sent, (Commands{"disableDischarge", "enableCharging"}));
    EXPECT_FALSE(machine.status().dischargeForced);
    EXPECT_FALSE(machine.status().chargeInhibited);
}

TEST_F(SailingTest, ItsOwnDischargeIsNotTakenForAnUnpluggedAdapter) {
    startSailing(80);
    ASSERT_TRUE(engine->isDischarging());
    // A forced discharge reports battery power, but with the adapter still at 96 W this is not
    // taken as unplugging.
    EXPECT_EQ(stepOnBattery(77, 96), Commands{});
    EXPECT_FALSE(engine->isSailingPaused());
    EXPECT_EQ(stepOnBattery(75, 96), (Commands{"disableDischarge", "enableCharging"}));
    EXPECT_EQ(engine->sailingPhase(), SailingPhase::charging);
    EXPECT_FALSE(machine.status().dischargeForced);

    EXPECT_EQ(step(80), Commands{"enableDischarge"});
    // With wattage 0 the adapter is gone, so the same kind of reading pauses sailing.
    EXPECT_EQ(stepOnBattery(78, 0), Commands{});
    EXPECT_EQ(engine->sailingPauseReason(), std::optional<std::string>("电源已断开"));
}
