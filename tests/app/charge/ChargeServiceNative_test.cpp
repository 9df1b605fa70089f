// The system's own charge limit: the probe and adoption, the reconcile, the
// apply with its spacing, charging on and off, pauses, the fallback's texts
// and what a stuck system call leaves behind.
#include "ChargeServiceFixture.h"
#include "platform/sim/InProcessPowerUI.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;
using kelvara::shared::NativeChargeLimitController;

namespace {

// The controller's queue runs only when the test lets the system answer,
// which is how a slow or stuck system looks.
struct NativeEngineBase : ChargeEngineTest {
    // The controller gets the simulated power interface and system info, nativeQueue as its queue,
    // and a callable that ignores the Duration it is passed. As a result, system calls run only
    // when the test drains nativeQueue.
    explicit NativeEngineBase(sim::MachineProfile profile) : ChargeEngineTest(std::move(profile)) {
        nativeLimit = std::make_shared<NativeChargeLimitController>(
            powerUI, simulated.systemInfo(), NativeChargeLimitController::Options{&nativeQueue, [](Duration) {}});
    }
    // Nothing may reach the controller's queue once it is gone.
    ~NativeEngineBase() override { engine.reset(); }

    platform::sim::InProcessPowerUI powerUI{machine};
    ManualExecutor nativeQueue;
    // While true, settle() leaves nativeQueue alone, so every system call stays unanswered until
    // the flag is cleared.
    bool systemStuck = false;

    // The system's limit as System Settings (or another tool) leaves it.
    void system(int limit, bool enabled) {
        // Reads the current state, changes only the limit and whether it is enabled (mclState 1 or
        // 0), and writes it back.
        auto s = powerUI.state();
        s.limit = static_cast<std::uint8_t>(limit);
        s.mclState = enabled ? 1 : 0;
        powerUI.setState(s);
    }
    void systemRefusesWrites() {
        auto s = powerUI.state();
        // With acceptSetLimit false the system refuses every limit write, which drives the
        // fallback paths.
        s.acceptSetLimit = false;
        powerUI.setState(s);
    }
    // The system answers what was asked of it, and the answers land.
    void settle() {
        main.runUntilIdle();
        // Answers on the main queue can send new system calls, so the two queues are drained in
        // turn until nothing is pending or the system is stuck.
        while (!systemStuck && nativeQueue.pendingCount() > 0) {
            nativeQueue.runUntilIdle();
            main.runUntilIdle();
        }
    }
    // The battery service's one status a second, with the system answering.
    void runFor(double secondsToRun, double level = 70) {
        // The count is truncated to whole seconds, so runFor(9) is nine rounds of one second each.
        // In each round the system answers both before and after the second passes.
        for (int i = 0; i < static_cast<int>(secondsToRun); ++i) {
            publish(level);
            settle();
            advance(1);
            settle();
        }
    }
    int writes() const {
        int n = 0;
        // Only limit writes are counted; reads and other system calls are not.
        for (const auto& c : powerUI.calls()) n += c == "setMCLLimit:error:";
        return n;
    }
    bool systemHolds(int limit) const {
        auto s = powerUI.state();
        // A limit counts as held only when it is enabled and equal to the value asked about.
        return s.mclState == 1 && s.limit == limit;
    }
    // Builds the engine and lets the first probe and one reading settle. It then clears both call
    // lists so a test sees only what it causes itself.
    void startNative(double level = 70) {
        build();
        settle();
        publish(level);
        settle();
        powerUI.clearCalls();
        helper->calls.clear();
    }
};

struct NativeLimitTest : NativeEngineBase {
    NativeLimitTest() : NativeEngineBase(sim::MachineProfile::appleSiliconTahoe()) {}
};

// The Apple silicon profile with its OS version set to 26.3, one of the two machines that must not
// use the system limit.
sim::MachineProfile appleSiliconOn263() {
    auto profile = sim::MachineProfile::appleSiliconTahoe();
    profile.osVersion = "26.3";
    return profile;
}

struct OlderMacTest : NativeEngineBase, ::testing::WithParamInterface<sim::MachineProfile> {
    OlderMacTest() : NativeEngineBase(GetParam()) {}
};

}  // namespace

// On both older machines the native limit is unsupported. Twelve seconds at 81, above the default
// limit of 80, must make the helper send disableCharging, while the system interface is never
// called and nothing is queued for it.
TEST_P(OlderMacTest, HoldsThroughTheHelperAndNeverAsksTheSystem) {
    build();
    EXPECT_FALSE(engine->isNativeChargeLimitSupported());
    runFor(3, 70);
    runFor(12, 81);
    EXPECT_GE(helper->count("disableCharging"), 1);
    EXPECT_TRUE(powerUI.calls().empty());
    EXPECT_EQ(nativeQueue.pendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(IntelAnd263, OlderMacTest,
                         ::testing::Values(sim::MachineProfile::intel(), appleSiliconOn263()));

// In each case a fresh engine probes the system. An enabled 85 is adopted and active. A disabled
// 90 gives a limit of 100 with the link off. An enabled 70 lies outside 80–100, so the engine
// keeps 80, shows the notice, stores nothing and, once the system answers, writes its own 80.
TEST_F(NativeLimitTest, TheFirstProbeAdoptsTheSystemsLimit) {
    struct Case {
        int limit;
        bool enabled;
        std::int64_t chargeLimit;
        bool active;
        bool unlinked;
        const char* notice;
    };
    const Case cases[] = {
        {85, true, 85, true, false, nullptr},
        {90, false, 100, false, true, nullptr},
        {70, true, 80, false, false,
         "系统充电上限为 70%，超出可接管范围（80–100%）。若其他充电管理工具正在运行（如参考软件 Stavio），请退出其中一个。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // The engine and defaults are replaced so no case inherits the previous one's stored
        // limit.
        engine.reset();
        defaults = std::make_shared<MemoryDefaults>();
        system(c.limit, c.enabled);
        // Stuck while building, so only the probe, run by hand below, answers before the checks.
        systemStuck = true;
        build();
        // Looked at as the probe's answer lands, before anything is written.
        nativeQueue.runUntilIdle();
        main.runUntilIdle();
        EXPECT_EQ(engine->chargeLimit(), c.chargeLimit);
        EXPECT_EQ(engine->isNativeLimitActive(), c.active);
        EXPECT_EQ(engine->isNativeLinkDisabled(), c.unlinked);
        // Charging is believed on exactly when the system limit is not active.
        EXPECT_EQ(engine->isChargingEnabled(), !c.active);
        EXPECT_EQ(engine->nativeLimitNotice(), c.notice ? std::optional<std::string>(c.notice) : std::nullopt);
        EXPECT_TRUE(engine->isControlAvailable());
        auto stored = defaults->object("chargeLimit");
        // The adopted limit is stored only in the cases without a notice.
        EXPECT_EQ(stored ? stored->asInteger() : std::nullopt,
                  c.notice ? std::nullopt : std::optional<std::int64_t>(c.chargeLimit));
        systemStuck = false;
        settle();
        if (c.notice) {
            EXPECT_TRUE(systemHolds(80)) << "the engine's own limit is written instead";
        }
    }
}

// The engine asks for 85 while the probe of the system's 90 is still unanswered. Once both run, 85
// is kept, written and confirmed.
TEST_F(NativeLimitTest, ALimitAskedForBeforeTheProbeAnswersWins) {
    system(90, true);
    systemStuck = true;
    build();
    engine->setChargeLimit(85);
    systemStuck = false;
    settle();
    EXPECT_EQ(engine->chargeLimit(), 85);
    EXPECT_TRUE(systemHolds(85));
    EXPECT_TRUE(engine->isNativeLimitActive());
    EXPECT_TRUE(log.contains("[ChargeService] 系统已确认充电上限：85%"));
}

// With the helper absent, control still works through the system limit. Once 80 is held, nine
// seconds of readings make no system call.
TEST_F(NativeLimitTest, HoldsTheLimitWithoutTheHelperAndAtNoCostOnceHeld) {
    link->present = false;
    startNative();
    EXPECT_TRUE(engine->isControlAvailable());
    engine->setChargeLimit(80);
    settle();
    EXPECT_TRUE(systemHolds(80));
    EXPECT_EQ(engine->chargeMode(), ChargeMode::limited);
    powerUI.clearCalls();
    runFor(9);
    EXPECT_TRUE(powerUI.calls().empty()) << "a held limit costs no call";
    EXPECT_TRUE(engine->isControlAvailable());
}

// The system's limit is changed to 90 with the wall clock set a day back. Nine one-second rounds
// leave 80, and two more pass the interval between reads, so 90 is adopted and stored.
TEST_F(NativeLimitTest, TheReconcileAdoptsALimitSetInSystemSettings) {
    startNative();
    engine->setChargeLimit(80);
    settle();
    system(90, true);
    main.manualClock().setWall(main.wallNow() - std::chrono::hours(24));  // a clock set back does not stall it
    runFor(9);
    EXPECT_EQ(engine->chargeLimit(), 80) << "read at most every 10 s";
    runFor(2);
    EXPECT_EQ(engine->chargeLimit(), 90);
    EXPECT_EQ(defaults->object("chargeLimit")->asInteger(), std::optional<std::int64_t>(90));
    EXPECT_TRUE(engine->isNativeLimitActive());
}

// Another tool writes 70 before each of five 10 s rounds. The engine writes 80 back on the first
// three reads and then stops. An acceptable 85 is adopted and resets the count, so the next 70 is
// written back once more.
TEST_F(NativeLimitTest, AForeignValueIsWrittenBackThreeTimesOnly) {
    startNative();
    engine->setChargeLimit(80);
    settle();
    runFor(1);  // each round of 10 s below holds one reconcile
    int before = writes();
    std::vector<int> writesPerRead;
    for (int read = 0; read < 5; ++read) {
        system(70, true);  // another tool insists
        runFor(10);
        writesPerRead.push_back(writes() - before);
        before = writes();
    }
    EXPECT_EQ(writesPerRead, (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(engine->chargeLimit(), 80);
    // An acceptable read starts the count again.
    system(85, true);
    runFor(10);
    EXPECT_EQ(engine->chargeLimit(), 85);
    system(70, true);
    before = writes();
    runFor(10);
    EXPECT_EQ(writes() - before, 1);
}

// The write of 80 is still waiting in the system when 85 is asked for. Once the old reply lands,
// 85 is written without waiting, so the system ends up holding 85 with nothing left in flight.
TEST_F(NativeLimitTest, ANewLimitDuringAWriteIsWrittenAtOnceWhenTheOldReplyLands) {
    startNative();
    systemStuck = true;
    engine->setChargeLimit(80);  // its write waits in the system
    engine->setChargeLimit(85);
    systemStuck = false;
    settle();
    EXPECT_TRUE(systemHolds(85));
    EXPECT_EQ(engine->chargeLimit(), 85);
    EXPECT_TRUE(engine->isNativeLimitActive());
    EXPECT_FALSE(engine->isApplyingCommand());
}

// With the system refusing writes, one attempt makes two writes. With the clock set a day ahead,
// two rounds still make no new attempt. After four more rounds, past 5.0 s, a second attempt
// brings the total to 4.
TEST_F(NativeLimitTest, TheSameUnconfirmedTargetIsWrittenAtMostEveryFiveSeconds) {
    startNative();
    systemRefusesWrites();
    engine->setChargeLimit(85);
    settle();
    // Each attempt is the direct write and its one fallback.
    EXPECT_EQ(writes(), 2);
    main.manualClock().setWall(main.wallNow() + std::chrono::hours(24));  // nor does one set forward rush it
    runFor(2);
    EXPECT_EQ(writes(), 2) << "two evaluations 2 s apart send one write";
    runFor(4);
    EXPECT_EQ(writes(), 4) << "written again once 5.0 s have passed";
    EXPECT_EQ(engine->lastError(),
              std::optional<std::string>("系统充电上限未确认：系统未接受充电上限请求（App 直连失败：系统未接受充电上限请求）"));
    EXPECT_FALSE(engine->isNativeLimitActive());
}

// The direct write is refused at once and the fallback never answers. At 3.9 s the write is still
// in flight; at 4.0 s it times out with the error and is released. Once the system accepts and
// answers, the next round past the 5 s spacing writes 85 and clears the error.
TEST_F(NativeLimitTest, ATimedOutFallbackNamesBothFailuresAndReleasesTheWrite) {
    startNative();
    systemRefusesWrites();
    systemStuck = true;
    engine->setChargeLimit(85);
    nativeQueue.runUntilIdle();  // the direct write is refused at once
    main.runUntilIdle();         // the fallback then never hears back
    advance(3.9);
    EXPECT_TRUE(engine->isApplyingCommand());
    advance(0.1);
    EXPECT_EQ(engine->lastError(),
              std::optional<std::string>("系统充电上限未确认：系统充电接口响应超时（App 直连失败：系统未接受充电上限请求）"));
    EXPECT_FALSE(engine->isApplyingCommand());
    // The next evaluation past the 5 s spacing writes again.
    auto s = powerUI.state();
    s.acceptSetLimit = true;
    powerUI.setState(s);
    systemStuck = false;
    runFor(2);
    EXPECT_TRUE(systemHolds(85));
    EXPECT_FALSE(engine->lastError().has_value());
}

// The stuck probe's direct read and its fallback each wait 4 s, so the notice shows after 8 s. A
// reading at 8 s asks nothing new, and one at 10 s queues another probe. When that probe answers,
// the notice clears and the limit becomes 100.
TEST_F(NativeLimitTest, AStuckProbeGivesItsNoticeAndIsTriedAgainTenSecondsLater) {
    systemStuck = true;
    build();
    advance(8);  // the direct read's 4 s and the fallback's 4 s
    EXPECT_EQ(engine->nativeLimitNotice(), std::optional<std::string>("无法确认系统充电上限：系统充电接口响应超时"));
    const auto asked = nativeQueue.pendingCount();
    publish(70);
    EXPECT_EQ(nativeQueue.pendingCount(), asked) << "not before 10 s";
    advance(2);
    publish(70);
    EXPECT_EQ(nativeQueue.pendingCount(), asked + 1);
    systemStuck = false;
    settle();
    EXPECT_FALSE(engine->nativeLimitNotice().has_value());
    EXPECT_EQ(engine->chargeLimit(), 100) << "a fresh machine's limit is adopted";
}

// A reconcile read that never answers is released after 8 s and asked again 10 s after the first,
// so a second pending call appears. Once the system answers, its 90 is adopted.
TEST_F(NativeLimitTest, AStuckReconcileIsReleasedAndReadsAgain) {
    startNative();
    engine->setChargeLimit(80);
    settle();
    runFor(1);
    systemStuck = true;
    runFor(10);  // the reconcile's read is out
    const auto asked = nativeQueue.pendingCount();
    EXPECT_GE(asked, 1u);
    runFor(10);  // released after 8 s, asked again 10 s after the first
    EXPECT_GT(nativeQueue.pendingCount(), asked);
    system(90, true);
    systemStuck = false;
    runFor(10);
    EXPECT_EQ(engine->chargeLimit(), 90);
}

// With writes refused, enableCharging makes one attempt of two writes. A second enableCharging 2 s
// later, within the 5 s spacing, makes none.
TEST_F(NativeLimitTest, ChargingOnAskedTwiceWithinFiveSecondsSendsOneWrite) {
    startNative();
    engine->setChargeLimit(85);
    settle();
    systemRefusesWrites();
    const int before = writes();
    engine->enableCharging();
    advance(0.5);
    settle();
    EXPECT_EQ(writes() - before, 2);
    advance(1.5);
    engine->enableCharging();
    advance(0.5);
    settle();
    EXPECT_EQ(writes() - before, 2);
}

// Turning charging on lifts the system limit to 100 and unlinks, storing and logging that change.
// While unlinked, twelve rounds at 90 leave the lift in place. Asking for 85 links again and holds
// it.
TEST_F(NativeLimitTest, ChargingOnLiftsTheLimitAndUnlinksUntilALimitIsAskedFor) {
    startNative();
    engine->setChargeLimit(85);
    settle();
    engine->enableCharging();
    advance(0.5);
    settle();
    EXPECT_EQ(powerUI.state().limit, 100);
    EXPECT_TRUE(engine->isChargingEnabled());
    EXPECT_TRUE(engine->isNativeLinkDisabled());
    EXPECT_EQ(defaults->object("isNativeLinkDisabled")->asBoolean(), std::optional<bool>(true));
    EXPECT_TRUE(log.contains("[ChargeService] 已解除系统充电上限联动，系统按默认策略充电"));
    runFor(12, 90);
    EXPECT_EQ(powerUI.state().limit, 100) << "not re-applied while unlinked";
    engine->setChargeLimit(85);
    settle();
    EXPECT_TRUE(systemHolds(85));
    EXPECT_FALSE(engine->isNativeLinkDisabled());
}

// After a lift, turning charging off writes the user's 85 back to the system, which then holds it.
// The engine reports charging off with the native limit active.
TEST_F(NativeLimitTest, ChargingOffWritesTheLimitForTheFirmwareToHold) {
    startNative();
    engine->setChargeLimit(85);
    settle();
    engine->enableCharging();
    advance(0.5);
    settle();
    engine->disableCharging();
    advance(0.5);
    settle();
    EXPECT_TRUE(systemHolds(85));
    EXPECT_FALSE(engine->isChargingEnabled());
    EXPECT_TRUE(engine->isNativeLimitActive());
    EXPECT_TRUE(log.contains("[ChargeService] 已联动系统充电上限：85%（由系统固件执行）"));
}

// A pause while the system limit is lifted (top-up, or unlinked) must stop
// the charge, not write the lifted value again; its end restores the lift.
TEST_F(NativeLimitTest, APauseWhileLiftedHoldsAtEightyAndItsEndLiftsAgain) {
    struct Case {
        const char* name;
        std::int64_t limit;
        bool sleep;
    };
    // Each case pairs how the limit was lifted (a limit of 100, or an 85 unlinked by
    // enableCharging) with either a sleep pause or a heat pause.
    const Case cases[] = {{"top-up, sleep", 100, true}, {"unlinked, sleep", 85, true},
                          {"top-up, heat", 100, false}, {"unlinked, heat", 85, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        defaults = std::make_shared<MemoryDefaults>();
        // A disabled system limit makes the fresh engine start from 100, as in the probe table.
        system(100, false);
        startNative();
        engine->setChargeLimit(c.limit);
        settle();
        if (c.limit < 100) {
            engine->enableCharging();
            advance(0.5);
            settle();
        }
        ASSERT_TRUE(engine->isChargingEnabled());
        // A disabled system limit counts as 100, so both ways of lifting must leave the system
        // effectively unlimited.
        ASSERT_EQ(powerUI.state().mclState == 1 ? powerUI.state().limit : 100, 100);

        if (c.sleep) {
            engine->applySleepChargeInhibit(true);
        } else {
            engine->isOverheatPaused = true;  // as heat protection begins its pause
            engine->disableCharging();
            advance(0.5);
        }
        settle();
        // Either pause holds the system at 80 whatever the case's limit, without changing the
        // engine's own limit.
        EXPECT_TRUE(systemHolds(80));
        EXPECT_FALSE(engine->isChargingEnabled());
        EXPECT_EQ(engine->chargeLimit(), c.limit);

        if (c.sleep) {
            engine->applySleepChargeInhibit(false);
        } else {
            engine->isOverheatPaused = false;
            engine->enableCharging();
            advance(0.5);
        }
        settle();
        // Ending the pause lifts the system to 100 again and leaves the link off, even in the
        // top-up case.
        EXPECT_EQ(powerUI.state().limit, 100);
        EXPECT_TRUE(engine->isChargingEnabled());
        EXPECT_TRUE(engine->isNativeLinkDisabled());
        EXPECT_EQ(engine->chargeLimit(), c.limit);
    }
}

// A sleep pause at a held 85 needs no system call, since charging is already stopped there. After
// a lift it writes 80, and twelve rounds of reconcile must not take that 80 as the user's limit.
TEST_F(NativeLimitTest, ASleepPauseNeitherTouchesAHeldLimitNorIsAdoptedByTheReconcile) {
    startNative();
    engine->setChargeLimit(85);
    settle();
    powerUI.clearCalls();
    engine->applySleepChargeInhibit(true);
    settle();
    EXPECT_TRUE(powerUI.calls().empty()) << "charging is already off at the held limit";

    engine->enableCharging();
    advance(0.5);
    settle();
    engine->applySleepChargeInhibit(true);
    settle();
    EXPECT_TRUE(systemHolds(80));
    runFor(12);
    EXPECT_EQ(engine->chargeLimit(), 85) << "the pause's 80 is not the user's limit";
}

// During a heat pause with the system at 80, a limit of 85 is asked for. When the pause ends, the
// engine holds 85 linked with charging off, rather than lifting again.
TEST_F(NativeLimitTest, ALimitAskedForDuringAPauseIsHeldWhenThePauseEnds) {
    system(100, false);
    startNative();
    ASSERT_EQ(engine->chargeLimit(), 100);
    engine->isOverheatPaused = true;
    engine->disableCharging();
    advance(0.5);
    settle();
    ASSERT_TRUE(systemHolds(80));
    engine->setChargeLimit(85);
    settle();
    engine->isOverheatPaused = false;
    engine->enableCharging();
    advance(0.5);
    settle();
    EXPECT_TRUE(systemHolds(85));
    EXPECT_TRUE(engine->isNativeLimitActive());
    EXPECT_FALSE(engine->isChargingEnabled());
    EXPECT_FALSE(engine->isNativeLinkDisabled());
}
