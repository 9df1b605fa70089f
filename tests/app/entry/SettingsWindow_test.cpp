#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPushButton>

#include "EntryFixture.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/SettingsPagePlaceholder.h"
#include "app/shell/SidebarView.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app::testing {
namespace {

class SettingsWindowTest : public EntryTest {
protected:
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }

    std::unique_ptr<MainWindowController> openWindow(AppDelegate& d) {
        return std::make_unique<MainWindowController>(
            main, MainWindowServices{d.batteryService(), d.chargeService(), d.settings()}, defaults);
    }

    static std::string pageTitle(MainContentView& content) {
        auto* heading = content.currentPage()->findChild<QLabel*>();
        return heading ? heading->text().toStdString() : "";
    }

    // Runs the lock banner's animation to its end without waiting.
    static void finish(MainContentView& content) {
        auto* animation = content.lockAnimation();
        animation->setCurrentTime(animation->totalDuration());
    }

    static void shoot(MainWindowController& window, const std::string& name) {
        QApplication::processEvents();
        const auto path = std::string(KELVARA_SCREENSHOT_DIR) + "/" + name + ".png";
        ASSERT_TRUE(window.window()->grab().save(QString::fromStdString(path))) << path;
    }
};

TEST_F(SettingsWindowTest, OpensOnTheDebugPageAndRoutesSidebarClicks) {
    defaults->set("DEBUG_SECTION", platform::PropertyValue::string("睡眠行为"));
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    auto& content = *window->content();
    EXPECT_FALSE(window->isWindowVisible()) << "built hidden";
    EXPECT_EQ(content.model().selectedSection(), SidebarSection::sleepBehavior);
    EXPECT_EQ(pageTitle(content), "睡眠行为");
    EXPECT_EQ(window->window()->windowTitle().toStdString(), "Kelvara");

    auto* sidebar = content.sidebar();
    EXPECT_EQ(sidebar->sectionAt(sidebar->currentRow()), SidebarSection::sleepBehavior);
    // Rows: the dashboard, then each titled group's header and its pages.
    EXPECT_EQ(sidebar->count(), 9 + 3);
    for (int row = 0; row < sidebar->count(); ++row) {
        if (sidebar->sectionAt(row) == SidebarSection::schedule) sidebar->setCurrentRow(row);
    }
    EXPECT_EQ(content.model().selectedSection(), SidebarSection::schedule);
    EXPECT_EQ(pageTitle(content), "定时设置");
    auto* page = dynamic_cast<SettingsPagePlaceholder*>(content.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->refreshTimer(), nullptr) << "only the dashboard and battery-care pages refresh";

    content.model().select(SidebarSection::dashboard);
    page = dynamic_cast<SettingsPagePlaceholder*>(content.currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->refreshTimer(), nullptr);
    EXPECT_EQ(page->refreshTimer()->interval(), seconds(5));
    delegate->applicationWillTerminate();
}

TEST_F(SettingsWindowTest, LockDisablesSidebarAndPageUntilUnlocked) {
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    auto& content = *window->content();
    window->showWindow();
    auto& settings = delegate->settings();
    settings.lockSettingsWhileSleepDisabled = true;
    settings.completelyDisableSleep = true;
    EXPECT_FALSE(content.body()->isEnabled());
    EXPECT_TRUE(content.lockBanner()->isVisible());
    EXPECT_EQ(content.lockAnimation()->state(), QAbstractAnimation::Running);
    finish(content);
    EXPECT_EQ(content.lockBanner()->pos(), QPoint(24, 8));
    shoot(*window, "settings_window_locked");

    auto* unlock = content.lockBanner()->findChild<QPushButton*>("SettingsUnlockButton");
    ASSERT_NE(unlock, nullptr);
    unlock->click();
    EXPECT_TRUE(content.body()->isEnabled());
    EXPECT_TRUE(content.lockBanner()->isVisible()) << "it leaves with a fade";
    finish(content);
    EXPECT_FALSE(content.lockBanner()->isVisible());

    settings.completelyDisableSleep = false;
    settings.completelyDisableSleep = true;
    EXPECT_FALSE(content.body()->isEnabled()) << "switching sleep again locks again";
    delegate->applicationWillTerminate();
}

TEST_F(SettingsWindowTest, VisibilityFlagFollowsShowingAndHiding) {
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    EXPECT_FALSE(window->model().dashboardVisible());
    window->openSettingsHandler()();
    EXPECT_TRUE(window->isWindowVisible());
    EXPECT_TRUE(window->model().dashboardVisible());
    window->window()->close();
    EXPECT_FALSE(window->model().dashboardVisible()) << "a closed window is not seen";
    EXPECT_NE(window->window(), nullptr) << "closing only hides it";
    window->showWindow();
    EXPECT_TRUE(window->model().dashboardVisible());
    delegate->applicationWillTerminate();
}

TEST_F(SettingsWindowTest, ScreenshotsInLightAndDark) {
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    window->showWindow();
    delegate->settings().appearance = AppearanceMode::light;
    shoot(*window, "settings_window_light");
    delegate->settings().appearance = AppearanceMode::dark;
    window->content()->model().select(SidebarSection::chargeControl);
    shoot(*window, "settings_window_dark");
    delegate->applicationWillTerminate();
}

}  // namespace
}  // namespace kelvara::app::testing
