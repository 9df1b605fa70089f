/*
 * Tests the onboarding flow across OnboardingManager, OnboardingViewModel and
 * OnboardingWindowController, with the platform hooks replaced by lambdas that read a plain struct
 * and record the URLs they are asked to open. The manager holds the step, the visibility and the
 * completed flag, and keeps the flag in an in-memory defaults store. The view model turns the step
 * into a content page and bottom-bar buttons, and passes actions, warnings and preset choices back
 * to the manager and SettingsManager. The last test renders every step in light and dark palettes,
 * saves the screenshots and checks checkbox contrast.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QImage>

#include "app/model/SettingsManager.h"
#include "app/shell/OnboardingManager.h"
#include "app/shell/OnboardingViewModel.h"
#include "app/shell/OnboardingWindowController.h"
#include "app/ui/Contrast.h"
#include "app/ui/SchemePalette.h"
#include "base/ManualExecutor.h"
#include "support/MemoryDefaults.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

// Fake system switches that the hooks read at call time, so a test may change them after the
// manager exists and then recheck. Aggregate order is chargeLimit, optimised, lowPower, as in
// `system_ = {true, true, false}`.
struct SystemState {
    bool chargeLimit = false;
    bool optimised = false;
    bool lowPower = false;
};

class OnboardingTest : public ::testing::Test {
protected:
    // Each call builds a new manager over the same defaults_, so a flag stored by one manager, or
    // written directly, is seen by the next. The hooks capture this, so the fixture must outlive
    // the manager.
    std::shared_ptr<OnboardingManager> makeManager() {
        OnboardingHooks hooks;
        hooks.systemChargeLimitActive = [this] { return system_.chargeLimit; };
        hooks.optimizedChargingEnabled = [this] { return system_.optimised; };
        hooks.lowPowerModeEnabled = [this] { return system_.lowPower; };
        hooks.openURL = [this](const std::string& url) {
            opened_.push_back(url);
            // Records the URL and reports success.
            return true;
        };
        return std::make_shared<OnboardingManager>(defaults_, std::move(hooks));
    }

    SystemState system_;
    std::vector<std::string> opened_;
    std::shared_ptr<test_support::MemoryDefaults> defaults_ = std::make_shared<test_support::MemoryDefaults>();
    // Settings use their own memory store, separate from defaults_, so preset and login-switch
    // writes never appear among the onboarding keys.
    SettingsManager settings_{std::make_shared<test_support::MemoryDefaults>(), nullptr, nullptr};
};

// On first run the check resets any step to 0, shows the window and reads the system status. Once
// the completed flag is stored, the check leaves the step, the visibility and the status
// untouched.
TEST_F(OnboardingTest, FirstRunShowsStepZeroAndAStoredFlagChangesNothing) {
    auto manager = makeManager();
    system_.chargeLimit = true;
    // currentStep is assigned like a value and read by calling it.
    manager->currentStep = 2;
    manager->checkAndShowIfNeeded();
    EXPECT_TRUE(manager->showOnboarding());
    EXPECT_EQ(manager->currentStep(), 0);
    EXPECT_TRUE(manager->systemStatus().hasSystemChargeLimit);

    defaults_->set(OnboardingManager::kCompletedKey, platform::PropertyValue::boolean(true));
    auto completed = makeManager();
    // The stored flag is picked up when the manager is built, before any check runs.
    EXPECT_TRUE(completed->hasCompletedOnboarding());
    completed->currentStep = 2;
    completed->checkAndShowIfNeeded();
    EXPECT_FALSE(completed->showOnboarding());
    EXPECT_EQ(completed->currentStep(), 2);
    EXPECT_EQ(completed->systemStatus(), SystemSettingsStatus{});
}

// Each of the four steps maps to a left button, a right button and a content page. The first step
// offers skip instead of previous, and the last offers complete instead of next.
TEST_F(OnboardingTest, StepsStayWithinBoundsAndTheBottomBarFollowsThem) {
    auto manager = makeManager();
    OnboardingViewModel model(*manager, settings_);
    const std::pair<OnboardingButton, OnboardingButton> expected[] = {
        {{"跳过", OnboardingAction::skip}, {"继续", OnboardingAction::next}},
        {{"上一步", OnboardingAction::previous}, {"继续", OnboardingAction::next}},
        {{"上一步", OnboardingAction::previous}, {"继续", OnboardingAction::next}},
        {{"上一步", OnboardingAction::previous}, {"开始使用", OnboardingAction::complete}},
    };
    const OnboardingStepContent contents[] = {OnboardingStepContent::welcome, OnboardingStepContent::systemCheck,
                                              OnboardingStepContent::panelStyle, OnboardingStepContent::completion};
    for (int step = 0; step < 4; ++step) {
        manager->currentStep = step;
        EXPECT_EQ(model.bottomBar().left, expected[step].first) << step;
        EXPECT_EQ(model.bottomBar().right, expected[step].second) << step;
        EXPECT_EQ(model.content(), contents[step]);
    }
    // The loop left the step at 3, the last one, so next stays there. Likewise previous at step 0
    // stays at 0.
    model.perform(OnboardingAction::next);
    EXPECT_EQ(manager->currentStep(), 3);
    manager->currentStep = 0;
    model.perform(OnboardingAction::previous);
    EXPECT_EQ(manager->currentStep(), 0);

    // Skip hides the window, keeps the step and writes true under kCompletedKey in defaults_.
    model.perform(OnboardingAction::skip);
    EXPECT_TRUE(manager->hasCompletedOnboarding());
    EXPECT_FALSE(manager->showOnboarding());
    EXPECT_EQ(manager->currentStep(), 0);
    EXPECT_EQ(defaults_->boolean(OnboardingManager::kCompletedKey), true);
}

// Low power mode is recorded in the status but is not a warning, so the check symbol stays green.
// With both the charge limit and optimised charging on, two rows appear in that order, orange then
// yellow, and the symbol takes orange.
TEST_F(OnboardingTest, OnlyTheChargeLimitAndOptimisedChargingWarn) {
    auto manager = makeManager();
    OnboardingViewModel model(*manager, settings_);
    system_.lowPower = true;
    manager->checkSystemSettings();
    EXPECT_TRUE(manager->systemStatus().isLowPowerModeEnabled);
    EXPECT_FALSE(model.hasWarnings());
    EXPECT_EQ(model.checkSymbolTint(), OnboardingTint::green);

    system_ = {true, true, false};
    // recheck reads the hooks again through the manager.
    model.recheck();
    ASSERT_EQ(model.warningRows().size(), 2u);
    EXPECT_STREQ(model.warningRows()[0].title, "系统充电上限已开启");
    EXPECT_EQ(model.warningRows()[0].tint, OnboardingTint::orange);
    EXPECT_STREQ(model.warningRows()[1].title, "优化电池充电已开启");
    EXPECT_EQ(model.warningRows()[1].tint, OnboardingTint::yellow);
    EXPECT_EQ(model.checkSymbolTint(), OnboardingTint::orange);

    // The battery settings link goes through the openURL hook exactly once, with
    // kBatterySettingsURL.
    model.openBatterySettings();
    EXPECT_EQ(opened_, std::vector<std::string>{OnboardingManager::kBatterySettingsURL});
    system_ = {};
    model.recheck();
    EXPECT_FALSE(model.hasWarnings());
}

// There are three preset cards, and one is selected only when the stored string equals its raw
// value exactly, case included. Choosing a preset stores it without moving off step 2.
TEST_F(OnboardingTest, PresetCardsAreSelectedByTheExactStoredValue) {
    auto manager = makeManager();
    OnboardingViewModel model(*manager, settings_);
    manager->currentStep = 2;
    auto selected = [&] {
        std::vector<bool> out;
        for (const auto& card : model.presetCards()) out.push_back(card.selected);
        return out;
    };
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));  // the empty default
    model.choosePreset(PopoverStylePreset::powerUser);
    EXPECT_EQ(settings_.popoverStylePreset(), "powerUser");
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(manager->currentStep(), 2);
    settings_.popoverStylePreset = "PowerUser";
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));
}

// The registration callback given to the view model runs before the setting is stored and its
// observers hear of it, both when turning on and when turning off.
TEST_F(OnboardingTest, TheLoginSwitchRegistersBeforeItIsStored) {
    auto manager = makeManager();
    std::vector<std::string> calls;
    auto observed = settings_.autoLaunch.observeChanges(
        [&](bool on) { calls.push_back(on ? "autoLaunch=on" : "autoLaunch=off"); });
    OnboardingViewModel model(*manager, settings_, [&](bool on) { calls.push_back(on ? "enable" : "disable"); });
    model.setAutoLaunch(true);
    model.setAutoLaunch(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"enable", "autoLaunch=on", "disable", "autoLaunch=off"}));
}

// For each palette a fresh manager and window are built. Warnings are forced on so step 1 shows
// its rows, and the stored powerUser preset makes the style step show a selected card.
TEST_F(OnboardingTest, Screenshots) {
    test_support::ensureOffscreenApplication();
    QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral(".png");
        ManualExecutor main;
        auto manager = makeManager();
        OnboardingWindowController window(main, *manager, settings_);
        window.window()->setPalette(ui::schemePalette(dark ? ui::Appearance::dark : ui::Appearance::light));
        system_ = {true, true, false};
        manager->checkAndShowIfNeeded();
        window.show();
        EXPECT_TRUE(window.isWindowVisible());
        // The window has a fixed size of 500 by 450.
        EXPECT_EQ(window.window()->size(), QSize(500, 450));
        const char* names[] = {"onboarding_1_welcome", "onboarding_2_check_warnings", "onboarding_3_style",
                               "onboarding_4_done"};
        settings_.popoverStylePreset = "powerUser";
        for (int step = 0; step < 4; ++step) {
            manager->currentStep = step;
            // Runs the work queued on the manual executor, so the view shows the new step before
            // it is grabbed.
            main.runUntilIdle();
            const QImage shot = window.view()->grab().toImage();
            EXPECT_TRUE(shot.save(QString(KELVARA_SCREENSHOT_DIR "/") + names[step] + suffix));
            // An unchecked box's outline reads against what lies behind it.
            for (auto* box : window.view()->findChildren<QCheckBox*>()) {
                SCOPED_TRACE(box->text().toStdString());
                // Samples a point 2 pixels in from the box's right edge, halfway down, mapped into
                // the view's coordinates.
                const QPoint beside = box->mapTo(window.view(), QPoint(box->width() - 2, box->height() / 2));
                // The grab is in device pixels, so the logical point is scaled by the image's
                // pixel ratio. At ratio 2, point (100, 30) reads pixel (200, 60).
                const QColor behind = shot.pixelColor(beside * shot.devicePixelRatio());
                EXPECT_GE(ui::contrastRatio(ui::ControlColors::of(box->palette()).track, behind),
                          ui::kControlContrast);
            }
        }
        // Back on the system check step with both switches cleared, recheck should redraw the page
        // without warnings for the clear screenshot.
        manager->currentStep = 1;
        system_ = {};
        window.model().recheck();
        main.runUntilIdle();
        EXPECT_TRUE(window.view()->grab().save(QString(KELVARA_SCREENSHOT_DIR "/onboarding_2_check_clear") + suffix));
        window.hide();
        EXPECT_FALSE(window.isWindowVisible());
    }
}

}  // namespace
}  // namespace kelvara::app
