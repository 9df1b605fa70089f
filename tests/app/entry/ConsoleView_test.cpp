/*
 * Exercises the console front end. Each test launches the delegate without windows, builds a
 * ConsoleView over it, and compares what handle and statusLine return with what the engine,
 * settings and scheduler then hold. Commands that change a value answer with what the engine kept:
 * an empty string, a bound or format message, or the help text for arguments they do not know. The
 * update state is checked on a checker built on its own. The scheduling test sets the time zone
 * and wall clock before launch, then moves the clock around the run time.
 */
#include "app/entry/ConsoleView.h"

#include <gtest/gtest.h>

#include "EntryFixture.h"
#include "app/automation/AutomationTestTimes.h"
#include "app/entry/ConsoleShellCommands.h"

namespace kelvara::app::testing {
namespace {

using ConsoleViewTest = EntryTest;

TEST(ConsoleUpdateStateTest, ReleaseNotesShowAsTheirPlainText) {
    ManualExecutor main;
    UpdateCheckerEnvironment environment;
    environment.currentVersion = "1.0.0";
    environment.defaults = std::make_shared<MemoryDefaults>();
    UpdateChecker checker(main, std::nullopt, false, 86400, environment);
    checker.latestVersion = std::string("1.2.3");
    checker.updateAvailable = true;
    // The notes' HTML becomes plain text: each list item turns into a bullet line, tags are
    // dropped and &amp; is decoded.
    checker.releaseNotes = std::string("<ul><li>更快 &amp; 更稳</li><li><b>修复</b>校准</li></ul>");
    EXPECT_EQ(updateState(checker), "发现新版本 1.2.3（当前 1.0.0）\n• 更快 & 更稳\n• 修复校准");
}

TEST_F(ConsoleViewTest, LimitCommandSaysWhatBecameOfTheValue) {
    // below80 is the engine's allow-below-80 switch; limit is what the engine holds afterwards,
    // starting from 90.
    struct Case {
        bool below80;
        const char* command;
        std::string answer;
        std::int64_t limit;
    };
    const std::string refusedFrom80 = "上限需在 80–100% 之间，未更改";
    // Without below80, limit 70 is answered with the helper refusal notice and ends at 80, while
    // out-of-range or non-numeric input leaves 90. With below80 the floor drops to 20, so 70 is
    // kept and 19 is refused.
    const Case cases[] = {
        {false, "limit 85", "上限 85%", 85},
        {false, "limit 70", ChargeService::kHelperRefusalNotice, 80},
        {false, "limit 101", refusedFrom80, 90},
        {false, "limit 10", refusedFrom80, 90},
        {true, "limit 70", "上限 70%", 70},
        {true, "limit 19", "上限需在 20–100% 之间，未更改", 90},
        {false, "limit 9x", "limit 需要一个整数", 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + std::string(c.below80 ? " below80" : ""));
        auto delegate = launch({}, false);
        auto& engine = delegate->chargeService();
        engine.setAllowChargeLimitsBelow80(c.below80);
        engine.setChargeLimit(90);
        ConsoleView console(main, *delegate);
        EXPECT_EQ(console.handle(c.command), c.answer);
        EXPECT_EQ(engine.chargeLimit(), c.limit);
    }
}

// A typed key that is not UTF-8 once ended the application when its probe
// was written as JSON.
TEST_F(ConsoleViewTest, ProbeOfAKeyThatIsNotTextAnswersWithReplacementCharacters) {
    // The simulated platform is made current just for the probe call and reset right after it.
    platform::Platform::setCurrent(&simulated);
    auto delegate = launch({}, false);
    ConsoleView console(main, *delegate);
    const std::string answer = console.handle("probe B0A\xc1");
    platform::Platform::setCurrent(nullptr);
    // 0xC1 is never valid in UTF-8, so the JSON carries the replacement character EF BF BD in its
    // place.
    EXPECT_TRUE(answer.starts_with("{\"key\":\"B0A\xef\xbf\xbd\"")) << answer;
}

TEST_F(ConsoleViewTest, LineEndsWithTheDisplayedAdapterInputAndBatteryWatts) {
    auto delegate = launch({}, false);
    ConsoleView console(main, *delegate);
    auto& display = delegate->batteryService().powerDisplay;
    PowerDisplayState shown;
    // A default state shows dashes for input and battery. With live telemetry the watts print to
    // one decimal, so -2.04 becomes -2.0W, and a held freshness still shows them.
    display.set(shown);
    EXPECT_TRUE(console.statusLine().ends_with("| 输入 — | 电池 —")) << console.statusLine();
    shown.status.hasLivePowerTelemetry = true;
    shown.status.adapterInputPower = 96;
    shown.status.batteryChargePower = -2.04;
    shown.freshness = PowerDataFreshness::held;
    display.set(shown);
    EXPECT_TRUE(console.statusLine().ends_with("| 输入 96.0W | 电池 -2.0W")) << console.statusLine();
}

// The power-mode commands reach the engine and store what the settings
// pages would store.
TEST_F(ConsoleViewTest, PowerModeCommands) {
    auto delegate = launch({}, false);
    auto& engine = delegate->chargeService();
    auto& settings = delegate->settings();
    ConsoleView console(main, *delegate);

    // An empty answer means the command was taken; the stored defaults value is the mode's name as
    // a string.
    EXPECT_EQ(console.handle("magsafe alwaysOff"), "");
    EXPECT_EQ(settings.magsafeLEDMode(), MagSafeLEDMode::alwaysOff);
    EXPECT_EQ(defaults->object("magsafeLEDMode"), platform::PropertyValue::string("alwaysOff"));

    EXPECT_EQ(console.handle("highpower alwaysOn"), "");
    // The engine is checked only after the main executor runs; alwaysOn leaves it active with the
    // limit at 100.
    main.runUntilIdle();
    EXPECT_EQ(settings.highPowerModePolicy(), LowPowerModePolicy::alwaysOn);
    EXPECT_TRUE(engine.isHighPowerModeActive());
    EXPECT_EQ(engine.chargeLimit(), 100);

    // No helper: the per-source settings were never read, so nothing is sent.
    EXPECT_EQ(console.handle("lowpower batteryOnly"), "分电源设置尚不可用");
    EXPECT_EQ(settings.lowPowerModePolicy(), LowPowerModePolicy::alwaysOff);

    EXPECT_EQ(console.handle("optimised off"), "");
    main.runUntilIdle();
    EXPECT_FALSE(settings.disableSystemOptimisedCharging());

    // An argument a command does not know returns the whole help text.
    for (const char* wrong : {"magsafe green", "highpower on", "lowpower sometimes", "optimised maybe"}) {
        EXPECT_EQ(console.handle(wrong), ConsoleView::help()) << wrong;
    }
    delegate->applicationWillTerminate();
}

TEST_F(ConsoleViewTest, PortsCommandListsEachPort) {
    machine.setAdapterWatts(96);
    // Port 3 gets a USB 3 device carrying a vendor id, and the 96 W adapter feeds the MagSafe
    // line.
    machine.ports().attach(3, {sim::PortAttachment::Kind::device, 0, sim::PortDevice::usb3, 0x05AC, std::nullopt, 4500});
    auto delegate = launch({}, false);
    delegate->batteryService().refreshNow();
    ConsoleView console(main, *delegate);
    // One line per port with pipe-separated fields: empty ports show dashes for data and protocol,
    // and only attached ones add vendor or voltage fields.
    EXPECT_EQ(console.handle("ports"),
              "USB-C@2 | 未连接任何设备 | 数据 — | 协议 —\n"
              "USB-C@3 | 已连接 | 数据 USB 3.x | 协议 PD 3.0 | 厂商 Apple\n"
              "USB-C@4 | 未连接任何设备 | 数据 — | 协议 —\n"
              "MagSafe 3@1 | 已插入 · 96W 充电器 | 数据 无数据连接 | 协议 PD 3.0 | 20V @ 4.80A (96W)");
}

TEST_F(ConsoleViewTest, ModeCommandsAnswerWithWhatTheEngineKept) {
    // Answers show what the engine kept, not what was typed: bounds 70 60 become 70–80, heat
    // thresholds 30 40 become 35.0 and 34.0, and a calibration target of 70 stays at 50.
    const std::pair<const char*, std::string> cases[] = {
        {"sailing bounds 85 90", "航海区间 85–90%"},
        {"sailing bounds 70 60", "航海区间 70–80%"},
        {"sailing bounds 7x 80", "sailing bounds 需要两个整数：下限 上限"},
        {"heat thresholds 40 36.5", "过热保护 40.0°C，恢复 36.5°C"},
        {"heat thresholds 30 40", "过热保护 35.0°C，恢复 34.0°C"},
        {"calibrate target 70", "校准放电目标 50%"},
        // The helper never connects here.
        {"sailing on", "充电控制不可用，未开启航海模式"},
        {"calibrate start", "充电控制不可用，未开始校准"},
        {"heat off", ""},
        {"sailing", ConsoleView::help()},
    };
    for (const auto& [command, answer] : cases) {
        SCOPED_TRACE(command);
        // A fresh launch per command, so no case sees another's changes.
        auto delegate = launch({}, false);
        ConsoleView console(main, *delegate);
        EXPECT_EQ(console.handle(command), answer);
    }
}

TEST_F(ConsoleViewTest, LineShowsTheSailingPhaseAndCalibrationProgress) {
    auto delegate = launch({}, false);
    auto& engine = delegate->chargeService();
    ConsoleView console(main, *delegate);
    // There is no sailing segment while sailing is off.
    EXPECT_EQ(console.statusLine().find("航海"), std::string::npos);
    // Fields are set straight on the engine. The line then shows bounds 75–80, not set here, the
    // phase with its pause reason, and the calibration phase with 40.0 printed as 40%.
    engine.isSailingModeEnabled = true;
    engine.sailingPhase = SailingPhase::discharging;
    engine.sailingPauseReason = std::string("电源已断开");
    engine.isCalibrating = true;
    engine.calibrationPhase = CalibrationPhase::holding;
    engine.calibrationProgress = 40.0;
    const std::string line = console.statusLine();
    EXPECT_NE(line.find(" | 航海 75–80% 放电阶段（暂停：电源已断开）"), std::string::npos) << line;
    EXPECT_NE(line.find(" | 校准 保持 40%"), std::string::npos) << line;
}

// The sleep commands store what the sleep-behaviour page would store.
TEST_F(ConsoleViewTest, SleepCommandsSetTheSleepPreferences) {
    auto delegate = launch({}, false);
    auto& settings = delegate->settings();
    ConsoleView console(main, *delegate);

    EXPECT_EQ(console.handle("sleepmode preventSleep"), "");
    EXPECT_EQ(delegate->sleepService().sleepMode(), SleepMode::preventSleep);
    // An unknown sleep mode answers with the command's own usage line, not the general help.
    EXPECT_EQ(console.handle("sleepmode hibernate"), "sleepmode continue|stopCharging|preventSleep");
    EXPECT_EQ(console.handle("sleepstop off"), "");
    EXPECT_FALSE(delegate->sleepService().stopChargingOnSleep());
    for (const auto* on : {"keepdisplay on", "nosleep on", "lidlock on", "sleeppause on"}) {
        EXPECT_EQ(console.handle(on), "") << on;
    }
    // Each on switch of the loop is checked through the setting it stores.
    EXPECT_EQ(settings.displayOffWhenInactivePolicy(), DisplayOffPolicy::keepOn);
    EXPECT_TRUE(settings.completelyDisableSleep());
    EXPECT_TRUE(settings.lockScreenWhenClosed());
    EXPECT_TRUE(settings.stopChargingWhenSleeping());
    EXPECT_EQ(console.handle("nosleep maybe"), ConsoleView::help());
}

// Tasks are kept in the preferences file every setting lives in: typed
// without end, they would grow it past what its reader takes.
TEST_F(ConsoleViewTest, TaskAddStopsAtTheListsBound) {
    auto delegate = launch({}, false);
    ConsoleView console(main, *delegate);
    // Fills the list to kMaxTasks, each answer starting with the added prefix; one more is refused
    // with the count in its message, and the list stays at the bound.
    for (std::size_t i = 0; i < TaskScheduler::kMaxTasks; ++i) {
        ASSERT_EQ(console.handle("task add 03:00 daily setLimit 75").rfind("已添加任务：", 0), 0u) << i;
    }
    EXPECT_EQ(console.handle("task add 03:00 daily setLimit 75"), "任务已达上限（100 个），未添加");
    EXPECT_EQ(delegate->taskScheduler().tasks().size(), TaskScheduler::kMaxTasks);
}

// A one-shot typed for a time already past today runs tomorrow at that time
// of day, also when the clock skipped that time today.
TEST_F(ConsoleViewTest, AOneShotTypedForAPassedTimeRunsTomorrow) {
    constexpr const char* B = "Europe/Berlin";
    // The scheduler's zone is fixed to Berlin, so the local wall times resolve the same way on any
    // host.
    timeZone = []() -> const date::time_zone& { return zone(B); };
    struct Case {
        const char* what;
        WallTime typedAt;
        const char* command;
        WallTime runsAt;
        const char* listed;
    };
    // A time earlier than or equal to the typed minute moves to the next day, and a time the clock
    // change skips today runs at that wall time the next day.
    const Case cases[] = {
        {"passed an hour ago", local(B, 2025, 3, 4, 12, 0), "task add 11:00 none setLimit 85",
         local(B, 2025, 3, 5, 11, 0), "03月05日 11:00"},
        {"this very minute", local(B, 2025, 3, 4, 12, 0), "task add 12:00 none setLimit 85",
         local(B, 2025, 3, 5, 12, 0), "03月05日 12:00"},
        // Berlin's clocks go from 02:00 to 03:00 on 30 March 2025.
        {"skipped by the clock today", local(B, 2025, 3, 30, 10, 0), "task add 02:30 none setLimit 85",
         local(B, 2025, 3, 31, 2, 30), "03月31日 02:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The wall clock is set before launch, so the scheduler takes the typed-at time as now.
        main.manualClock().setWall(c.typedAt);
        auto delegate = launch({}, false);
        auto& scheduler = delegate->taskScheduler();
        // The limit starts at 80, so the task's setLimit 85 shows as a change once it runs.
        delegate->chargeService().setChargeLimit(80);
        ConsoleView console(main, *delegate);
        console.handle(c.command);
        ASSERT_EQ(scheduler.tasks().size(), 1u);
        EXPECT_EQ(scheduler.tasks()[0].nextRunDate(c.typedAt, zone(B)), c.runsAt);
        const std::string listed = console.handle("tasks");
        EXPECT_TRUE(listed.ends_with(std::string("已启用 | 下次执行：") + c.listed)) << listed;

        // 40 s before the run time plus 30 s of advance stays 10 s short, so nothing runs. From 5
        // s after it, the next 30 s runs the one-shot once, at its scheduled time, and then
        // disables it.
        main.manualClock().setWall(c.runsAt - std::chrono::seconds(40));
        main.advance(seconds(30));
        EXPECT_TRUE(scheduler.executionHistory().empty());
        main.manualClock().setWall(c.runsAt + std::chrono::seconds(5));
        main.advance(seconds(30));
        ASSERT_EQ(scheduler.executionHistory().size(), 1u);
        EXPECT_EQ(scheduler.executionHistory()[0].scheduledTime, c.runsAt);
        EXPECT_EQ(delegate->chargeService().chargeLimit(), 85);
        EXPECT_FALSE(scheduler.tasks()[0].isEnabled);
    }
}

}  // namespace
}  // namespace kelvara::app::testing
