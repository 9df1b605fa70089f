// The decision step over the simulated Mac: the band, discharge to the
// limit, top-up, the gauging hold and the hold step's retry.
#include "ChargeServiceFixture.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;

namespace {

// Every case drives the engine through step(), which returns the commands the helper received for
// one published reading; the first table shows that the default limit is 80.
struct ChargeLoopTest : ChargeEngineTest {
    // Publishes level and lets the queue and the replies run.
    std::vector<std::string> step(double level, bool plugged = true) {
        // Cleared first so the returned list holds only the commands this reading caused, not
        // those of start() or of earlier steps.
        helper->calls.clear();
        publish(level, plugged);
        // One second of virtual time lets the queued command run and its reply land before the
        // commands are read.
        advance(1.0);
        return helper->commands();
    }
};

using Commands = std::vector<std::string>;

}  // namespace

// With a limit of 80, 79.5 keeps charging, and 80.0 sends disableCharging and enters limited mode.
// 81.0 and 78.5 send nothing, because the hold only ends at 80 − 2 = 78. 78.0 sends enableCharging
// and returns to normal.
TEST_F(ChargeLoopTest, HoldsAtTheLimitAndChargesAgainTwoPointsLower) {
    struct Step {
        double level;
        Commands sent;
        bool charging;
        ChargeMode mode;
    };
    const Step steps[] = {
        {79.5, {}, true, ChargeMode::normal},
        {80.0, {"disableCharging"}, false, ChargeMode::limited},
        {81.0, {}, false, ChargeMode::limited},
        {78.5, {}, false, ChargeMode::limited},
        {78.0, {"enableCharging"}, true, ChargeMode::normal},
        {79.0, {}, true, ChargeMode::normal},
    };
    start();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.level);
        EXPECT_EQ(step(s.level), s.sent);
        EXPECT_EQ(engine->isChargingEnabled(), s.charging);
        EXPECT_EQ(engine->chargeMode(), s.mode);
        // In every row the simulated machine's inhibit flag must be the opposite of what the
        // engine believes, so a command that was sent but not applied shows up here.
        EXPECT_EQ(machine.status().chargeInhibited, !s.charging);
    }
}

// With auto-discharge switched on at 85 and a limit of 80, the engine forces a discharge at once
// and stops it on reaching 80. It then holds there and switches the feature off, so a later
// reading above the limit is held rather than discharged again.
TEST_F(ChargeLoopTest, DischargeToTheLimitIsAOneShot) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    EXPECT_EQ(helper->commands(), Commands{"enableDischarge"});
    EXPECT_TRUE(log.contains("[ChargeService] 开始主动放电：目标限额 80%，当前 85.0%"));
    EXPECT_TRUE(engine->isDischarging());
    EXPECT_EQ(engine->chargeMode(), ChargeMode::discharging);
    EXPECT_TRUE(machine.status().dischargeForced);

    // 82 is still above the limit, so the discharge runs on with no new command.
    EXPECT_EQ(step(82), Commands{});
    // The discharge command left the charge key alone, so the hold is
    // written again right after.
    EXPECT_EQ(step(80), (Commands{"disableDischarge", "disableCharging"}));
    EXPECT_FALSE(engine->isDischarging());
    EXPECT_FALSE(engine->isChargingEnabled());
    // The switch is cleared both in the engine and in the stored defaults, which is what makes the
    // discharge a one-shot.
    EXPECT_FALSE(engine->autoDischargeEnabled());
    EXPECT_EQ(defaults->boolean("autoDischargeEnabled"), false);
    EXPECT_TRUE(log.contains("[ChargeService] 放电抵达限额 80%：停止放电并转入直通供电（电源直接供电，电池不充不放）"));
    // The three notices are posted in this order, and the completion notice carries the limit that
    // was reached.
    EXPECT_EQ(notices->posted, (Commands{"discharge-started", "discharge-completed 80", "discharge-ended"}));
    EXPECT_FALSE(machine.status().dischargeForced);

    EXPECT_TRUE(machine.status().chargeInhibited);

    // Switched off again: a higher level is held, not discharged.
    EXPECT_EQ(step(84), Commands{});
}

// A limit of 90 first allows charging. Auto-discharge and a limit of 80 then force a discharge
// while the charge key stays uninhibited. Reaching 80 must both clear the forced discharge and
// write the inhibit, ending in limited mode.
TEST_F(ChargeLoopTest, ADischargeStartedWhileChargingEndsHeldAtTheLimit) {
    start(85);
    engine->setChargeLimit(90);
    advance(1.0);
    ASSERT_FALSE(machine.status().chargeInhibited);
    engine->setAutoDischarge(true);
    engine->setChargeLimit(80);
    advance(1.0);
    ASSERT_TRUE(machine.status().dischargeForced);
    ASSERT_FALSE(machine.status().chargeInhibited) << "discharging writes only its own key";

    step(80);
    EXPECT_FALSE(machine.status().dischargeForced);
    EXPECT_TRUE(machine.status().chargeInhibited);
    EXPECT_EQ(engine->chargeMode(), ChargeMode::limited);
}

// At the limit, charging is inhibited. Raising the limit to 90 queues enableCharging, and lowering
// it back within 0.3 s must drop that queued command, so the helper receives nothing over the next
// 2 s.
TEST_F(ChargeLoopTest, TheHoldCancelsAQueuedChargingOn) {
    start(80);
    ASSERT_TRUE(machine.status().chargeInhibited);
    helper->calls.clear();
    engine->setChargeLimit(90);  // charging on is queued...
    advance(0.3);
    engine->setChargeLimit(80);  // ...and the limit comes back before it runs
    advance(2.0);
    EXPECT_EQ(helper->commands(), Commands{});
    EXPECT_TRUE(machine.status().chargeInhibited);
}

// Starting at 79 with auto-discharge on, reaching exactly 80 needs no discharge. Only the hold is
// written, and the switch stays on because no discharge ran to use it up.
TEST_F(ChargeLoopTest, DischargeSwitchAtTheLimitOnlyStopsCharging) {
    start(80 - 1.0);
    engine->setAutoDischarge(true);
    EXPECT_EQ(step(80), Commands{"disableCharging"});
    EXPECT_FALSE(engine->isDischarging());
    EXPECT_TRUE(engine->autoDischargeEnabled());
}

// Being unplugged does not stop the discharge: the notice is posted first and the command still
// follows.
TEST_F(ChargeLoopTest, DischargeUnpluggedPostsTheNoticeAndGoesOn) {
    start(90, false);
    engine->setAutoDischarge(true);
    advance(1.0);
    EXPECT_EQ(notices->posted.front(), "discharge-unplugged");
    EXPECT_EQ(helper->commands(), Commands{"enableDischarge"});
}

// A limit of 100 during a discharge must end the discharge before charging resumes, in that order.
// It also switches auto-discharge off, since the two modes exclude each other.
TEST_F(ChargeLoopTest, TopUpEndsARunningDischargeBeforeChargingOn) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    ASSERT_TRUE(engine->isDischarging());
    helper->calls.clear();
    engine->setChargeLimit(100);
    advance(1.0);
    EXPECT_EQ(helper->commands(), (Commands{"disableDischarge", "enableCharging"}));
    EXPECT_FALSE(engine->autoDischargeEnabled());
    EXPECT_TRUE(log.contains("[ChargeService] 充满（100%）：互斥关闭放电模式"));
    EXPECT_TRUE(engine->isChargingEnabled());
    EXPECT_FALSE(engine->isDischarging());
    EXPECT_FALSE(machine.status().dischargeForced);
    EXPECT_FALSE(machine.status().chargeInhibited);
}

// When the helper refuses disableDischarge, enableCharging is not sent within 0.6 s, the engine
// still reports discharging, and the helper's text becomes lastError.
TEST_F(ChargeLoopTest, TopUpWaitsForTheDischargeStopToSucceed) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    helper->calls.clear();
    helper->failures["disableDischarge"] = "SMC 写入失败";
    engine->setChargeLimit(100);
    advance(0.6);
    EXPECT_EQ(helper->commands(), Commands{"disableDischarge"});
    EXPECT_TRUE(engine->isDischarging());
    EXPECT_EQ(engine->lastError(), std::optional<std::string>("SMC 写入失败"));
}

TEST_F(ChargeLoopTest, TopUpFromTheHoldAsksForCharging) {
    start(80);
    // A second reading at 80 lets the hold take effect before the limit is raised.
    publish(80);
    advance(1.0);
    ASSERT_FALSE(engine->isChargingEnabled());
    helper->calls.clear();
    engine->setChargeLimit(100);
    advance(1.0);
    EXPECT_EQ(helper->commands(), Commands{"enableCharging"});
    // 99 is below the new limit of 100 and charging is already on, so nothing more is sent.
    EXPECT_EQ(step(99), Commands{});
}

// While the gauging source reports activity, readings above the limit send nothing. The log line
// is counted to show that each separate gauging period logs it exactly once.
TEST_F(ChargeLoopTest, GaugingSuspendsControlAndIsLoggedOncePerPeriod) {
    start();
    const char* line = "[ChargeService] 系统正在进行电池自动校准（gauging），挂起充电控制";
    // Counts exact matches of the gauging line among all logged lines.
    auto logged = [&] {
        int n = 0;
        for (const auto& l : log.lines()) n += l == line;
        return n;
    };
    gauging->isGaugingActive = true;
    main.runUntilIdle();
    EXPECT_TRUE(engine->isGaugingActive());
    EXPECT_EQ(step(85), Commands{});
    EXPECT_EQ(step(86), Commands{});
    EXPECT_EQ(logged(), 1);
    gauging->isGaugingActive = false;
    // Letting the engine see gauging end before it starts again makes the next period a new one,
    // hence the second log line.
    main.runUntilIdle();
    gauging->isGaugingActive = true;
    EXPECT_EQ(step(86), Commands{});
    EXPECT_EQ(logged(), 2);
    gauging->isGaugingActive = false;
    // Once gauging ends, the hold that was suspended at 86 is written.
    EXPECT_EQ(step(86), Commands{"disableCharging"});
}

TEST_F(ChargeLoopTest, SailingPausesUnpluggedAndWhenHot) {
    defaults->values["isSailingModeEnabled"] = platform::PropertyValue::boolean(true);
    defaults->values["isOverheatProtectionEnabled"] = platform::PropertyValue::boolean(false);
    start(70, false);
    EXPECT_TRUE(engine->isSailingPaused());
    EXPECT_EQ(engine->sailingPauseReason(), std::optional<std::string>("电源已断开"));
    publish(70, true, 38.0);
    EXPECT_EQ(engine->sailingPauseReason(), std::optional<std::string>("电池温度过高"));
    publish(70, true, 30.0);
    EXPECT_FALSE(engine->isSailingPaused());
    EXPECT_FALSE(engine->sailingPauseReason().has_value());
}

// When the in-flight command's reply arrives: the hold step tries at 0, 0.4,
// 0.8 and 1.2 s, then gives up.
struct HoldRetryCase {
    // Seconds after the hold step starts at which the held reply is released.
    double releaseAt;  // < 0: never
    // Whether the hold step is expected to send exactly one disableCharging.
    bool sent;
};

struct HoldRetryTest : ChargeLoopTest, ::testing::WithParamInterface<HoldRetryCase> {};

// Tries fall at 0, 0.4, 0.8 and 1.2 s. A reply released at 0.3 is followed by the try at 0.4, and
// one released at 1.1 by the try at 1.2, so both send the command. At 1.3 the last try has passed,
// and with no release every try finds the command still in flight.
TEST_P(HoldRetryTest, RetriesEveryFourTenthsWhileACommandIsInFlight) {
    const auto c = GetParam();
    // Starting below the limit keeps charging on, so the sleep inhibit below has a command to
    // send.
    start(80 - 1.0);
    // A charging-off command in flight whose reply will fail, so charging
    // is still believed on and the hold step has work left.
    helper->holdReplies = true;
    helper->failures["disableCharging"] = "忙";
    engine->applySleepChargeInhibit(true);
    // Guarantees that the hold step starts while this command blocks it.
    ASSERT_TRUE(engine->isApplyingCommand());
    // Failures and holding are cleared so the hold step's own command succeeds at once. The call
    // list is emptied so only that command is counted.
    helper->failures.clear();
    helper->holdReplies = false;
    helper->calls.clear();

    // The probe calls the hold step directly, with its full number of tries.
    ChargeServiceProbe::stopDischargeAndEnterBypass(*engine, ChargeService::kHoldTries);
    double now = 0;
    if (c.releaseAt >= 0) {
        advance(c.releaseAt);
        now = c.releaseAt;
        helper->releaseAll();
    }
    // The remaining time brings every case to 3.0 s, well past the last try at 1.2 s.
    advance(3.0 - now);
    EXPECT_EQ(helper->count("disableCharging"), c.sent ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Releases, HoldRetryTest,
                         ::testing::Values(HoldRetryCase{0.3, true}, HoldRetryCase{1.1, true},
                                           HoldRetryCase{1.3, false}, HoldRetryCase{-1, false}));
