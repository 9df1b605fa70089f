/*
 * Tests the main window's decision logic. MainWindowModel's static helpers pick the start page
 * from a debug key, map the appearance preference to a window appearance, and pull a hidden
 * window's frame back onto the screen; its dashboardVisible property tracks window visibility.
 * MainContentModel reads a SettingsManager to decide whether the settings are locked and which
 * route a sidebar section leads to. Settings are assigned directly on the fixture's
 * SettingsManager, and the content model is expected to react to each assignment as it happens.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/model/SettingsManager.h"
#include "app/shell/MainContentModel.h"
#include "app/shell/MainWindowModel.h"
#include "support/MemoryDefaults.h"

namespace kelvara::app {
namespace {

using Defaults = test_support::MemoryDefaults;

TEST(MainWindowModelTest, StartPageComesFromTheDebugKeyOnlyWhenItNamesAPage) {
    Defaults defaults;
    // A null defaults store, or one without the key, starts on the dashboard.
    EXPECT_EQ(MainWindowModel::startSection(nullptr), SidebarSection::dashboard);
    EXPECT_EQ(MainWindowModel::startSection(&defaults), SidebarSection::dashboard);
    // Only an exact page display name selects a page. The enum's own name, a trailing space, empty
    // text or an integer value all fall back to the dashboard.
    const std::pair<platform::PropertyValue, SidebarSection> table[] = {
        {platform::PropertyValue::string("睡眠行为"), SidebarSection::sleepBehavior},
        {platform::PropertyValue::string("其他"), SidebarSection::other},
        {platform::PropertyValue::string("sleepBehavior"), SidebarSection::dashboard},
        {platform::PropertyValue::string("睡眠行为 "), SidebarSection::dashboard},
        {platform::PropertyValue::string(""), SidebarSection::dashboard},
        {platform::PropertyValue::integer(2), SidebarSection::dashboard},
    };
    for (const auto& [value, expected] : table) {
        // Every row overwrites the same key, so each lookup sees only that row's value.
        defaults.set("DEBUG_SECTION", value);
        EXPECT_EQ(MainWindowModel::startSection(&defaults), expected);
    }
}

TEST(MainWindowModelTest, AppearanceFollowsThePreference) {
    EXPECT_EQ(MainWindowModel::appearanceFor(AppearanceMode::system), std::nullopt);
    EXPECT_EQ(MainWindowModel::appearanceFor(AppearanceMode::light), ui::Appearance::light);
    EXPECT_EQ(MainWindowModel::appearanceFor(AppearanceMode::dark), ui::Appearance::dark);
}

TEST(MainWindowModelTest, HiddenWindowIsClampedIntoTheVisibleFrame) {
    const ui::Rect screen{0, 0, 1000, 800};
    struct Case {
        bool visible;
        ui::Rect frame;
        std::optional<ui::Rect> visibleFrame;
        ui::Rect expected;
    };
    // Width and height are capped to the visible frame first, then the origin is moved inside it.
    // In the corner row the frame is 1000x800 and the window 600x400, so the largest x is
    // 1000-600=400 and the largest y is 800-400=400. In the last row the height 900 is capped to
    // 775 and x -100 is raised to 0.
    const Case table[] = {
        // Too wide: shrunk to the screen and stuck to its left edge.
        {false, {300, 100, 1200, 600}, screen, {0, 100, 1000, 600}},
        // Partly below the bottom: moved up, size kept.
        {false, {100, -50, 800, 600}, screen, {100, 0, 800, 600}},
        // Past the top-right corner: pushed back in from both edges.
        {false, {600, 500, 600, 400}, screen, {400, 400, 600, 400}},
        // Fits: unchanged.
        {false, {100, 100, 800, 600}, screen, {100, 100, 800, 600}},
        // Visible, or no screen: never moved.
        {true, {300, 100, 1200, 600}, screen, {300, 100, 1200, 600}},
        {false, {300, 100, 1200, 600}, std::nullopt, {300, 100, 1200, 600}},
        // A visible frame not at the origin (a second screen, a menu bar).
        {false, {-100, 0, 500, 900}, ui::Rect{0, 0, 1000, 775}, {0, 0, 500, 775}},
    };
    for (const auto& c : table) {
        // The frame origin is streamed into the failure message so a failing row can be told
        // apart.
        EXPECT_EQ(MainWindowModel::clampToSafeAreaIfHidden(c.visible, c.frame, c.visibleFrame), c.expected)
            << c.frame.x << "," << c.frame.y;
    }
}

TEST(MainWindowModelTest, DashboardVisibleIsClearedWhenTheWindowIsHidden) {
    MainWindowModel model;
    std::vector<bool> seen;
    auto subscription = model.dashboardVisible.observeChanges([&](const bool& v) { seen.push_back(v); });
    // The repeated true must not notify again: observers see only actual changes, so seen ends as
    // true then false.
    model.windowVisibilityChanged(true);
    model.windowVisibilityChanged(true);
    model.windowVisibilityChanged(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(model.dashboardVisible());
}

class MainContentModelTest : public ::testing::Test {
protected:
    // Built with three null arguments; these tests only assign and read its properties.
    SettingsManager settings{nullptr, nullptr, nullptr};
};

TEST_F(MainContentModelTest, LockHoldsOnlyWithBothPreferencesUntilUnlocked) {
    MainContentModel model(settings, SidebarSection::dashboard);
    // All four combinations are checked. The loop ends on true/true, which leaves the model locked
    // for the steps below.
    for (bool lockWanted : {false, true}) {
        for (bool sleepDisabled : {false, true}) {
            settings.lockSettingsWhileSleepDisabled = lockWanted;
            settings.completelyDisableSleep = sleepDisabled;
            EXPECT_EQ(model.settingsLocked(), lockWanted && sleepDisabled) << lockWanted << sleepDisabled;
        }
    }
    ASSERT_TRUE(model.settingsLocked());
    // While locked, select() is ignored and the section stays at the dashboard.
    model.select(SidebarSection::other);
    EXPECT_EQ(model.selectedSection(), SidebarSection::dashboard) << "a locked window does not react";

    // After unlock(), only an actual change of completelyDisableSleep counts. Re-assigning true
    // keeps the lock off, while false then true locks again.
    model.unlock();
    EXPECT_FALSE(model.settingsLocked());
    settings.completelyDisableSleep = true;
    EXPECT_FALSE(model.settingsLocked()) << "assigning the same value is no change";
    settings.completelyDisableSleep = false;
    settings.completelyDisableSleep = true;
    EXPECT_TRUE(model.settingsLocked()) << "switching sleep off and on locks again";
}

TEST_F(MainContentModelTest, SelectionRoutesAndReportsChanges) {
    // Starting at sleepBehavior routes to the sleep focus.
    MainContentModel model(settings, SidebarSection::sleepBehavior);
    EXPECT_EQ(model.currentRoute().focus, BatteryCareFocus::sleep);
    int changes = 0;
    auto c = model.changed.connect([&] { ++changes; });
    // Selecting energyUsage twice fires changed once, and leads to the batteryCare page with the
    // energy focus.
    model.select(SidebarSection::energyUsage);
    model.select(SidebarSection::energyUsage);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model.currentRoute().page, SettingsPage::batteryCare);
    EXPECT_EQ(model.currentRoute().focus, BatteryCareFocus::energy);
    // An appearance change also fires changed, bringing the count to 2, and dark maps to
    // ui::Appearance::dark.
    settings.appearance = AppearanceMode::dark;
    EXPECT_EQ(model.preferredColorScheme(), ui::Appearance::dark);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace kelvara::app
