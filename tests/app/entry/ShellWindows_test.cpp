/*
 * Tests how the launched app shows its shell windows and reacts to their preferences: onboarding,
 * the flip dock, the desktop power graph, the launch update check and the typed console commands.
 * Each test launches a delegate through the EntryTest fixture, sometimes with preference
 * overrides. It then moves the fixture's manual main executor with advance or runUntilIdle, so
 * timed work runs at exact, repeatable moments. It checks the recorded UI calls, the window state
 * and the stored defaults, and ends by calling applicationWillTerminate on the delegate.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolButton>

#include "EntryFixture.h"
#include "app/entry/ConsoleView.h"
#include "app/shell/DesktopPowerGraphView.h"

namespace kelvara::app::testing {
namespace {

class ShellWindowsTest : public EntryTest {
protected:
    // Points the UI record at the same main executor the tests advance, so the windows' timers
    // move only when a test moves that clock.
    ShellWindowsTest() { ui.main = &main; }
};

TEST_F(ShellWindowsTest, FirstLaunchShowsOnboardingThenTheSettingsWindowOnceItIsDone) {
    auto delegate = launch({{OnboardingManager::kCompletedKey, false}});
    ASSERT_TRUE(ui.onboarding);
    EXPECT_FALSE(ui.onboarding->isWindowVisible());
    // The onboarding window appears 0.5 s after launch: at 0.49 s it is still hidden, and the next
    // 0.01 s crosses the threshold.
    main.advance(seconds(0.49));
    EXPECT_FALSE(onboarding->showOnboarding());
    main.advance(seconds(0.01));
    EXPECT_TRUE(onboarding->showOnboarding());
    EXPECT_TRUE(ui.onboarding->isWindowVisible());
    EXPECT_EQ(countOf(ui.calls, "bringForward"), 0);

    // Becoming active during onboarding opens nothing.
    events.post(platform::ApplicationEvent::DidBecomeActive);
    // Two seconds gives any deferred activation handling time to run, so a zero count here means
    // activation really opened nothing.
    main.advance(seconds(2));
    EXPECT_EQ(countOf(ui.calls, "bringForward"), 0);

    onboarding->nextStep();
    onboarding->completeOnboarding();
    // Completing onboarding queues its follow-up work; running until idle flushes it, after which
    // the window is hidden, the settings window is brought forward exactly once and the completion
    // flag is stored.
    main.runUntilIdle();
    EXPECT_FALSE(ui.onboarding->isWindowVisible());
    EXPECT_EQ(countOf(ui.calls, "bringForward"), 1);
    EXPECT_EQ(defaults->boolean(OnboardingManager::kCompletedKey), true);
    delegate->applicationWillTerminate();
}

TEST_F(ShellWindowsTest, TheTestAnimationReplaysOrShowsForThreeSeconds) {
    auto delegate = launch();
    auto& dock = *ui.flipDock;
    // With the dock disabled, the test run shows the panel for 3 s: at 2.9 s it is still there,
    // and 0.1 s more plus the close animation's duration removes it.
    delegate->handleTestFlipDockAnimation();  // disabled: shown, then hidden 3 s later
    EXPECT_TRUE(dock.panel());
    main.advance(seconds(2.9));
    EXPECT_TRUE(dock.panel());
    main.advance(seconds(0.1 + FlipDockModel::kCloseDuration));
    EXPECT_FALSE(dock.panel());

    delegate->handleTestFlipDockAnimation();
    main.advance(seconds(1));
    // The preference turns on within the 3 s display, so after 6 s in total the panel remains
    // instead of being hidden.
    delegate->settings().flipDockEnabled = true;  // switched on meanwhile: it stays
    main.advance(seconds(5));
    ASSERT_TRUE(dock.panel());
    EXPECT_TRUE(dock.panel()->isVisible());

    // With the dock enabled, the test run plays the fold and reopen, and half a second in the
    // panel exists and is visible.
    delegate->handleTestFlipDockAnimation();  // enabled: folds, then opens again
    main.advance(seconds(0.5));
    ASSERT_TRUE(dock.panel());
    EXPECT_TRUE(dock.panel()->isVisible());
    delegate->applicationWillTerminate();
}

TEST_F(ShellWindowsTest, FlipDockAndGraphFollowTheirPreferences) {
    defaults->set("flipDockPositionOffset", platform::PropertyValue::real(120));
    auto delegate = launch({{"flipDockEnabled", true}, {"showDesktopPowerGraph", true}});
    auto& dock = *ui.flipDock;
    ASSERT_TRUE(dock.panel());
    // The panel x is a base of 716 plus the stored offset: 716 + 120 = 836 here, and 716 - 50 =
    // 666 after the drag below.
    EXPECT_EQ(dock.panelFrame().x, 716 + 120);
    dock.onPositionChanged(-50);
    EXPECT_EQ(delegate->settings().flipDockPositionOffset(), -50);
    EXPECT_EQ(dock.panelFrame().x, 716 - 50);
    delegate->settings().flipDockEnabled = false;
    main.advance(seconds(1));
    // Switching the preference off removes the panel within a second.
    EXPECT_FALSE(dock.panel());

    ASSERT_TRUE(ui.graph->panel());
    ui.graph->view()->setHovered(true);
    ui.graph->view()->closeButton()->click();
    // The close button writes the preference off and drops the panel.
    EXPECT_FALSE(delegate->settings().showDesktopPowerGraph());
    EXPECT_FALSE(ui.graph->panel());
    delegate->settings().showDesktopPowerGraph = true;
    // Turning the preference back on recreates the panel at once, with no executor step needed.
    EXPECT_TRUE(ui.graph->panel());
    delegate->applicationWillTerminate();
}

// Quitting closes every window; the graph's preference stays as the user set
// it, so the graph comes back at the next launch.
TEST_F(ShellWindowsTest, QuittingLeavesTheDesktopGraphSwitchedOn) {
    auto delegate = launch({{"showDesktopPowerGraph", true}});
    ASSERT_TRUE(ui.graph->panel());
    delegate->applicationWillTerminate();
    QApplication::closeAllWindows();  // what the application's quit does next
    EXPECT_TRUE(delegate->settings().showDesktopPowerGraph());
    // value_or(false) makes a missing or non-boolean stored default fail the check, so the value
    // really reached the defaults.
    EXPECT_TRUE(defaults->object("showDesktopPowerGraph")->asBoolean().value_or(false));
}

TEST_F(ShellWindowsTest, TheLaunchUpdateCheckCopiesOnlyAPresentDate) {
    {
        defaults->set("automaticallyCheckForUpdates", platform::PropertyValue::boolean(false));
        auto delegate = launch();
        main.advance(seconds(3));
        // With automatic checks off, the launch still records one update-check step, but no check
        // runs, so neither date is set.
        EXPECT_EQ(countOf(delegate->launchSteps(), "updateCheck"), 1);
        EXPECT_FALSE(delegate->updateChecker().lastCheckDate());
        EXPECT_FALSE(delegate->settings().lastUpdateCheckDate());
        delegate->applicationWillTerminate();
    }
    defaults->set("automaticallyCheckForUpdates", platform::PropertyValue::boolean(true));
    auto delegate = launch();
    main.advance(seconds(1.9));
    // With automatic checks on, the check runs 2 s after launch: at 1.9 s no date is stored yet.
    EXPECT_FALSE(delegate->settings().lastUpdateCheckDate());
    main.advance(seconds(0.1));
    // No feed is configured here: the check fails at once, and is stamped.
    EXPECT_EQ(delegate->updateChecker().error(), "未配置更新源地址");
    // The settings date is copied from the checker, so the two match after the failed check.
    EXPECT_EQ(delegate->settings().lastUpdateCheckDate(), delegate->updateChecker().lastCheckDate());
    EXPECT_TRUE(delegate->settings().lastUpdateCheckDate());
    delegate->applicationWillTerminate();
}

TEST_F(ShellWindowsTest, TypedCommandsCallWhatTheControlsCall) {
    auto delegate = launch({{OnboardingManager::kCompletedKey, false}});
    ConsoleView console(main, *delegate);
    main.advance(seconds(0.5));
    // The console's output line shows onboarding progress while it runs, starting at step 1 of 4;
    // the stream message prints the actual line on failure.
    EXPECT_TRUE(console.outputLine().starts_with("引导 第 1/4 步 | ")) << console.outputLine();
    EXPECT_EQ(console.handle("onboarding preset powerUser"), "已套用 powerUser");
    EXPECT_EQ(delegate->settings().popoverStylePreset(), "powerUser");
    EXPECT_EQ(console.handle("onboarding next"), "引导 第 2/4 步");
    console.handle("onboarding done");
    EXPECT_TRUE(delegate->onboardingManager().hasCompletedOnboarding());
    // Once onboarding is done, the output line no longer carries the onboarding text.
    EXPECT_EQ(console.outputLine().find("引导"), std::string::npos);

    EXPECT_EQ(console.handle("login"), "登录时启动：已关闭");
    EXPECT_EQ(console.handle("login on"), "登录时启动：已开启");
    EXPECT_TRUE(delegate->settings().autoLaunch());
    machine.loginItems().setRequiresApproval(true);
    // When login items need approval, the command reports it and the launch-at-login service stays
    // disabled even though autoLaunch was already on.
    EXPECT_EQ(console.handle("login on"), "登录时启动：需要用户在系统设置中批准");
    EXPECT_FALSE(delegate->launchAtLoginService().isEnabled());
    console.handle("flipdock on");
    EXPECT_TRUE(ui.flipDock->panel());
    console.handle("graph on");
    EXPECT_TRUE(ui.graph->panel());
    // The update command starts the same check as the launch, so with no feed it ends in the same
    // error.
    EXPECT_EQ(console.handle("update"), "正在检查更新…");
    EXPECT_EQ(delegate->updateChecker().error(), "未配置更新源地址");
    delegate->applicationWillTerminate();
}

}  // namespace
}  // namespace kelvara::app::testing
