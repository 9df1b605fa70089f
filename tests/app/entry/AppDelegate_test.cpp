/*
 * Drives the application delegate through launch, activation, reopen and quit over the fixture's
 * simulated Mac, with virtual time moved by hand on the main executor. Each test launches through
 * the fixture with boolean preferences written first. It then reads the delegate's recorded launch
 * steps, the calls the recording interface received, the machine's status and the notifications
 * posted. Tests that launch more than once end each delegate with applicationWillTerminate before
 * the next launch. The hand-back test also installs its own helper connector and a zero quit
 * bound.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "EntryFixture.h"
#include "app/charge/ChargeServiceFixture.h"
#include "platform/sim/InProcessUserNotifications.h"

namespace kelvara::app::testing {
namespace {

using Steps = std::vector<std::string>;

// Services are constructed first, then BatteryService is started, then notification authorization
// and the gauging monitor follow, and only then come the two window controllers.
TEST_F(EntryTest, LaunchCreatesTheServicesInOrderThenTheWindowsAndOpensSettingsAtHalfASecond) {
    auto delegate = launch();
    EXPECT_EQ(delegate->launchSteps(),
              (Steps{"SettingsManager", "BatteryService", "XPCClient", "ChargeService", "OnboardingManager",
                     "LaunchAtLoginService", "SleepService", "TaskScheduler", "HighPowerAppService", "UpdateChecker", "SystemCheckService",
                     "BatteryService.start",
                     "NotificationService.requestAuthorizationIfNeeded", "AppleBatteryGaugingMonitor.start",
                     "StatusBarController", "MainWindowController"}));
    // The interface is asked for the status item before the settings window.
    EXPECT_EQ(ui.calls, (Steps{"buildStatusItem", "buildSettingsWindow"}));
    // Launch also installs this delegate's settings and charge engine as the process-wide
    // instances.
    EXPECT_EQ(SettingsManager::appInstance().get(), &delegate->settings());
    EXPECT_EQ(ChargeService::shared(), &delegate->chargeService());

    // 0.49 s and then 0.02 s bracket the half-second delay: nothing is brought forward at 0.49 s,
    // and the window is brought forward once by 0.51 s.
    main.advance(seconds(0.49));
    EXPECT_EQ(countOf(ui.calls, "bringForward"), 0);
    main.advance(seconds(0.02));
    EXPECT_EQ(delegate->launchSteps().back(), "openSettingsAfterLaunch");
    EXPECT_EQ(countOf(ui.calls, "bringForward"), 1);
}

TEST_F(EntryTest, SettingsWindowAtLaunchFollowsShowWindowOnLaunchAndAutoLaunch) {
    struct Case {
        bool showWindowOnLaunch, autoLaunch;
        long duringLaunch, afterHalfSecond;
    };
    // duringLaunch counts bringForward right after launch, afterHalfSecond after 0.5 s more.
    // showWindowOnLaunch alone opens at launch and again at half a second (1, 2). With autoLaunch
    // too, it opens only at launch (1, 1). autoLaunch alone never opens it (0, 0). With both off,
    // only the delayed open happens (0, 1).
    for (auto c : {Case{true, false, 1, 2}, Case{true, true, 1, 1}, Case{false, true, 0, 0}, Case{false, false, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.showWindowOnLaunch) + "/" + std::to_string(c.autoLaunch));
        // ui is shared by every iteration, so its calls are cleared before each launch.
        ui.calls.clear();
        auto delegate = launch({{"showWindowOnLaunch", c.showWindowOnLaunch}, {"autoLaunch", c.autoLaunch}});
        EXPECT_EQ(countOf(ui.calls, "bringForward"), c.duringLaunch);
        main.advance(seconds(0.5));
        EXPECT_EQ(countOf(ui.calls, "bringForward"), c.afterHalfSecond);
        delegate->applicationWillTerminate();
    }
}

TEST_F(EntryTest, OptimisedChargingStepRunsAtSixSecondsOnlyWhenChosenAtLaunchAndStillChosen) {
    // Counts how often the launch steps record the switch-off step.
    auto ran = [](const AppDelegate& d) { return countOf(d.launchSteps(), "disableSystemOptimisedCharging"); };
    {
        auto delegate = launch({{"disableSystemOptimisedCharging", true}});
        // 5.9 s and then 0.1 s: the step has not run before six seconds and has run exactly once
        // at six.
        main.advance(seconds(5.9));
        EXPECT_EQ(ran(*delegate), 0);
        main.advance(seconds(0.1));
        EXPECT_EQ(ran(*delegate), 1);
        // The switch-off was asked for; with no helper it says how to get one.
        EXPECT_EQ(delegate->chargeService().smartChargingStatusMessage(),
                  std::string(ChargeService::kSmartChargingNeedsNewHelper));
        delegate->applicationWillTerminate();
    }
    {
        // Turning the preference off at three seconds, before the six-second step is due, means
        // the step never runs.
        auto delegate = launch({{"disableSystemOptimisedCharging", true}});
        main.advance(seconds(3));
        delegate->settings().disableSystemOptimisedCharging = false;
        main.advance(seconds(10));
        EXPECT_EQ(ran(*delegate), 0);
        delegate->applicationWillTerminate();
    }
    {
        // Turning the preference on after a launch where it was off does not make the step run: it
        // must be chosen at launch and still chosen at six seconds.
        auto delegate = launch({{"disableSystemOptimisedCharging", false}});
        delegate->settings().disableSystemOptimisedCharging = true;
        main.advance(seconds(10));
        EXPECT_EQ(ran(*delegate), 0);
        delegate->applicationWillTerminate();
    }
}

TEST_F(EntryTest, HighPowerTargetsFollowThePolicyAndAreNeutralOnceTheDelegateIsGone) {
    auto delegate = launch();
    // The provider is copied out so that it can still be called after the delegate is destroyed.
    auto provider = delegate->chargeService().highPowerTargetsProvider;
    ASSERT_TRUE(provider);
    struct Case {
        LowPowerModePolicy policy;
        bool battery, adapter;
    };
    // alwaysOff targets neither source, alwaysOn targets both, batteryOnly only the battery and
    // adapterOnly only the adapter.
    for (auto c : {Case{LowPowerModePolicy::alwaysOff, false, false}, Case{LowPowerModePolicy::alwaysOn, true, true},
                   Case{LowPowerModePolicy::batteryOnly, true, false},
                   Case{LowPowerModePolicy::adapterOnly, false, true}}) {
        delegate->settings().highPowerModePolicy = c.policy;
        auto targets = provider();
        EXPECT_EQ(targets.battery, c.battery);
        EXPECT_EQ(targets.adapter, c.adapter);
    }
    // The policy is set to alwaysOn before the reset, so the all-false answer afterwards can only
    // come from the delegate being gone.
    delegate->settings().highPowerModePolicy = LowPowerModePolicy::alwaysOn;
    delegate.reset();
    auto targets = provider();
    EXPECT_FALSE(targets.battery);
    EXPECT_FALSE(targets.adapter);
}

TEST_F(EntryTest, ActivationOpensSettingsOnlyAwayFromOurOwnWindowsAndInteractions) {
    auto delegate = launch({{"autoLaunch", true}});
    main.advance(seconds(1));
    // Posts one activation event, runs it on the main executor and returns how often the settings
    // window was brought forward.
    auto activate = [&] {
        ui.calls.clear();
        events.post(platform::ApplicationEvent::DidBecomeActive);
        main.runUntilIdle();
        return countOf(ui.calls, "bringForward");
    };

    // A visible panel alone suppresses the open.
    ui.panelVisible = true;
    EXPECT_EQ(activate(), 0);
    ui.panelVisible = false;

    delegate->noteOwnInteraction();
    // The bound is strict: at 1.0 s after the interaction the activation is still ignored, and at
    // 1.01 s it opens settings.
    main.advance(seconds(1.0));
    EXPECT_EQ(activate(), 0) << "exactly 1 s after an interaction is still ours";
    main.advance(seconds(0.01));
    EXPECT_EQ(activate(), 1);
    EXPECT_EQ(activate(), 0) << "the settings window is already visible";

    // The recording interface marks the window visible when it is brought forward, so visibility
    // is cleared around openSettings; the activation is then ignored only because of the
    // interaction.
    ui.settingsVisible = false;
    delegate->openSettings();
    ui.settingsVisible = false;
    EXPECT_EQ(activate(), 0) << "openSettings counts as an interaction";
    // Two seconds later the interaction has aged out and activation opens settings again.
    main.advance(seconds(2));
    EXPECT_EQ(activate(), 1);
}

TEST_F(EntryTest, ReopenBringsSettingsForwardOnlyWithoutVisibleWindows) {
    auto delegate = launch({{"autoLaunch", true}});
    // With visible windows, reopen is handled but brings nothing forward; without them, settings
    // is brought forward once; both calls return true.
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(true));
    EXPECT_EQ(countOf(ui.calls, "bringForward"), 0);
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(countOf(ui.calls, "bringForward"), 1);
}

TEST_F(EntryTest, QuitStopsPollingAndReleasesTheEngineWhateverTheQuitPreference) {
    // Both values of stopChargingOnAppQuit must end the same way: polling stopped, the shared
    // engine cleared and no request left pending.
    for (bool stopChargingOnAppQuit : {true, false}) {
        SCOPED_TRACE(stopChargingOnAppQuit);
        auto delegate = launch({{"stopChargingOnAppQuit", stopChargingOnAppQuit}});
        main.advance(seconds(1));
        // The refresh timer is confirmed running after a second, so its absence after the quit
        // shows the quit stopped it.
        ASSERT_TRUE(delegate->batteryService().refreshTimerInterval().has_value());
        delegate->applicationWillTerminate();
        EXPECT_FALSE(delegate->batteryService().refreshTimerInterval().has_value());
        EXPECT_EQ(ChargeService::shared(), nullptr);
        EXPECT_FALSE(delegate->chargeService().hasPendingRequest());
    }
}

// A helper that stops answering before the quit: the quit still ends
// within its bound, and says what it could not hand back; a notice only
// when charging may stay held, naming lid sleep only when this run
// switched it off.
TEST_F(EntryTest, AQuitTheHelperLeavesUnansweredSaysWhatStaysAsItIs) {
    // Per case: battery level, discharge to the limit, lid sleep switched off, and whether the
    // helper hangs at quit; line and notice are the expected log text and notice body, null when
    // none is expected.
    struct Case {
        const char* name;
        double level;
        bool discharge;  // discharge to the limit
        bool lidSleepOff;  // switched off through the sleep card before the quit
        bool hung;
        const char* line;  // none: nothing is logged
        const char* notice;  // none: no notice
    };
    const char* heldNotice = "退出时 Helper 未应答，充电可能仍受限制，直到再次打开本应用。";
    const std::string heldAndLidNotice = std::string(heldNotice) + "合盖睡眠也可能仍处于关闭状态。";
    // held is level > 80 without discharge, so at 85 charging is held, or discharge is forced when
    // it is on. At 70 nothing is held, so only lid sleep can be left unreturned, and that is
    // logged without a notice. The answered case logs and posts nothing.
    const Case cases[] = {
        {"held at the limit", 85, false, false, true, "[ChargeService] 退出时交还未完成：恢复充电（Helper 未应答）",
         heldNotice},
        {"held, lid sleep switched off", 85, false, true, true,
         "[ChargeService] 退出时交还未完成：恢复充电、恢复合盖睡眠（Helper 未应答）", heldAndLidNotice.c_str()},
        {"discharging to the limit", 85, true, false, true,
         "[ChargeService] 退出时交还未完成：结束放电、恢复充电（Helper 未应答）", heldNotice},
        {"charging below the limit", 70, false, false, true, nullptr, nullptr},
        {"charging below the limit, lid sleep switched off", 70, false, true, true,
         "[ChargeService] 退出时交还未完成：恢复合盖睡眠（Helper 未应答）", nullptr},
        {"answered", 85, false, true, false, nullptr, nullptr},
    };
    auto center = std::make_shared<platform::sim::InProcessUserNotifications>();
    center->setAuthorizationStatus(platform::NotificationAuthorizationStatus::Authorized);
    platform::UserNotificationCenter::setCurrent(center);
    // With a zero hand-back bound, the quit gives a helper that does not answer no time.
    quitHandBackBound = Duration::zero();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh helper and link, set as the connector the next launch uses.
        auto helper = std::make_shared<FakeHelper>(machine);
        auto link = std::make_shared<HelperLink>(helper);
        helperConnector = link;
        machine.setHardwarePercent(c.level);
        auto delegate = launch({{"autoDischargeEnabled", c.discharge}});
        delegate->batteryService().refreshNow();
        // Five seconds pass before the machine's inhibit and discharge flags are checked against
        // held and discharge.
        main.advance(seconds(5));
        const bool held = c.level > 80 && !c.discharge;
        ASSERT_EQ(machine.status().chargeInhibited, held);
        ASSERT_EQ(machine.status().dischargeForced, c.discharge);
        if (c.lidSleepOff) {
            delegate->xpcClient().setClamshellSleepDisabled(true, nullptr);
            main.advance(seconds(1));
            ASSERT_TRUE(helper->clamshellSleepDisabled);
        }
        // Counted before the quit, so only notices the quit posts are compared.
        const auto postedBefore = center->posted().size();

        helper->hung = c.hung;
        LogCapture log;
        delegate->applicationWillTerminate();
        EXPECT_EQ(log.contains("退出时交还未完成"), c.line != nullptr);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
        const auto posted = center->posted();
        ASSERT_EQ(posted.size(), postedBefore + (c.notice ? 1 : 0));
        if (c.notice) {
            EXPECT_EQ(posted.back().identifier, "handback-unfinished");
            EXPECT_EQ(posted.back().content.title, "充电控制未交还");
            EXPECT_EQ(posted.back().content.body, c.notice);
        }
        // What the helper did not answer for stays as it was.
        EXPECT_EQ(machine.status().chargeInhibited, held && c.hung);
        // A forced discharge stays forced only when the helper hung, and so does a disabled lid
        // sleep.
        EXPECT_EQ(machine.status().dischargeForced, c.discharge && c.hung);
        EXPECT_EQ(helper->clamshellSleepDisabled, c.lidSleepOff && c.hung);
        delegate.reset();
        // After the delegate is gone, each connection the link opened is invalidated before the
        // next case.
        for (auto& connection : link->connections) connection->invalidate();
    }
    // The process-wide notification center is reset to null once every case has run.
    platform::UserNotificationCenter::setCurrent(nullptr);
}

TEST_F(EntryTest, QuitWritesTheSamplesOfTheLastMinute) {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable buffer; the unique
    // directory gives the run its own history file.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-quit-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    historyFile = dir / "level-history.json";
    // Parses the saved history file and counts the entries under level.
    auto savedLevels = [&] {
        std::ifstream in(historyFile);
        return nlohmann::json::parse(in).at("level").size();
    };
    {
        auto delegate = launch();
        machine.setHardwarePercent(60);
        delegate->batteryService().refreshNow();  // the first sample saves at once
        machine.setHardwarePercent(61);
        main.advance(seconds(10));
        delegate->batteryService().refreshNow();  // too soon for another save
        // Both samples are in memory though only the first was saved, so two saved entries after
        // the quit come from the quit's own write.
        ASSERT_EQ(delegate->batteryService().levelHistory().size(), 2u);
        delegate->applicationWillTerminate();
    }  // whatever the quit did not wait for is finished here
    EXPECT_EQ(savedLevels(), 2u);
    std::filesystem::remove_all(dir);
}

TEST_F(EntryTest, ConsoleBuildLaunchesWithoutWindows) {
    // With no interface, the main window step is skipped and the interface records nothing, yet
    // the delayed settings step still runs.
    auto delegate = launch({}, false);
    main.advance(seconds(1));
    EXPECT_EQ(countOf(delegate->launchSteps(), "MainWindowController"), 0);
    EXPECT_EQ(delegate->launchSteps().back(), "openSettingsAfterLaunch");
    EXPECT_TRUE(ui.calls.empty());
}

}  // namespace
}  // namespace kelvara::app::testing
