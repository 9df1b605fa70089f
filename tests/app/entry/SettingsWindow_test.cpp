#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPushButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>
#include <map>
#include <set>

#include "EntryFixture.h"
#include "app/charts/DashboardView.h"
#include "app/entry/QtAppInterface.h"
#include "app/entry/SettingsWindowPages.h"
#include "app/settings/AutomationView.h"
#include "app/settings/BatteryCareView.h"
#include "app/settings/CareButton.h"
#include "app/settings/SettingsPageKit.h"
#include "app/settings/SwitchControl.h"
#include "app/settings/TaskEditorView.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/SidebarView.h"
#include "app/ui/SymbolIcons.h"
#include "support/OffscreenApplication.h"
#include "support/WindowSystemInput.h"

namespace kelvara::app::testing {
namespace {

class SettingsWindowTest : public EntryTest {
protected:
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }

    std::unique_ptr<MainWindowController> openWindow(AppDelegate& d, SettingsPageTable pages = settingsWindowPages()) {
        return std::make_unique<MainWindowController>(
            main, MainWindowServices{d.batteryService(), d.chargeService(), d.settings(), d.taskScheduler()},
            std::move(pages), defaults);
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
    // Which pages the window handed a refresh timer.
    std::map<SettingsPage, bool> timed;
    auto pages = settingsWindowPages();
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        it->second = [page = it->first, make = it->second, &timed](const SettingsPageContext& c) {
            timed[page] = c.refreshTimer != nullptr;
            return make(c);
        };
    }
    auto window = openWindow(*delegate, std::move(pages));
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
    EXPECT_NE(dynamic_cast<AutomationView*>(content.currentPage()), nullptr);
    EXPECT_TRUE(timed.at(SettingsPage::batteryCare));
    EXPECT_FALSE(timed.at(SettingsPage::automation)) << "only the dashboard and battery-care pages refresh";

    content.model().select(SidebarSection::dashboard);
    auto* dashboard = dynamic_cast<DashboardView*>(content.currentPage());
    ASSERT_NE(dashboard, nullptr);
    ASSERT_NE(dashboard->refreshTimer(), nullptr);
    EXPECT_EQ(dashboard->refreshTimer()->interval(), seconds(5));
    delegate->applicationWillTerminate();
}

// The application's own window hands the battery-care pages the process's
// sleep service, so the sleep card shows and sets the real sleep mode.
TEST_F(SettingsWindowTest, TheApplicationsWindowGivesItsPagesTheSleepService) {
    QtAppInterface windows{main, {"Kelvara"}, [] {}};
    auto delegate = launchWith(&windows);
    ASSERT_NE(windows.mainWindowController(), nullptr);
    auto& content = *windows.mainWindowController()->content();
    content.model().select(SidebarSection::sleepBehavior);
    auto* page = dynamic_cast<BatteryCareView*>(content.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->model().sleepService(), &delegate->sleepService());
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

// The banner's text is set in the same units as the rest of the window, its
// lock symbol draws, and no view of the window asked for a symbol that draws
// nothing.
TEST_F(SettingsWindowTest, LockBannerTextAndSymbolsDraw) {
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    auto& content = *window->content();
    window->showWindow();
    delegate->settings().lockSettingsWhileSleepDisabled = true;
    delegate->settings().completelyDisableSleep = true;
    finish(content);
    auto* text = content.lockBanner()->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(QFontInfo(text->font()).pixelSize(), 12);
    EXPECT_EQ(text->font().weight(), QFont::Medium);

    const QImage banner = content.lockBanner()->grab().toImage();
    const QRect symbol(14, 0, 11, banner.height());  // after the 14 pt padding
    int ink = 0;
    for (int x = symbol.left(); x <= symbol.right(); ++x) {
        for (int y = symbol.top(); y <= symbol.bottom(); ++y) {
            ink += std::abs(banner.pixelColor(x, y).lightness() - banner.pixelColor(symbol.right() + 2, 2).lightness()) > 60;
        }
    }
    EXPECT_GT(ink, 10) << "the lock symbol";

    shoot(*window, "settings_window_locked");
    for (auto section : kAllSidebarSections) {
        content.model().select(section);
        QApplication::processEvents();
        window->window()->grab();
    }
    EXPECT_EQ(ui::SymbolIcons::unknownNamesDrawn(), std::vector<std::string>{});
    delegate->applicationWillTerminate();
}

// With the appearance left to the system, a change of the system's palette
// reaches the window and its sidebar while it is open.
TEST_F(SettingsWindowTest, SystemAppearanceFollowsAPaletteChangeAtRunTime) {
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    auto& content = *window->content();
    window->showWindow();
    delegate->settings().appearance = AppearanceMode::system;
    const QPalette original = QApplication::palette();
    const bool wasDark = original.color(QPalette::Window).lightness() < 128;
    QPalette flipped = original;
    flipped.setColor(QPalette::Window, wasDark ? QColor(246, 246, 248) : QColor(30, 30, 32));
    flipped.setColor(QPalette::Base, wasDark ? QColor(255, 255, 255) : QColor(40, 40, 44));
    flipped.setColor(QPalette::Text, wasDark ? QColor(24, 24, 28) : QColor(236, 236, 240));
    flipped.setColor(QPalette::WindowText, wasDark ? QColor(24, 24, 28) : QColor(236, 236, 240));
    QApplication::setPalette(flipped);
    QApplication::processEvents();
    EXPECT_EQ(content.palette().color(QPalette::Window), flipped.color(QPalette::Window));
    EXPECT_EQ(content.sidebar()->palette().color(QPalette::Text), flipped.color(QPalette::Text));
    EXPECT_EQ(window->window()->palette().color(QPalette::Window), flipped.color(QPalette::Window));
    QApplication::setPalette(original);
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

// The wheel over a slider, spin box or drop-down menu without the focus
// scrolls the page and leaves the setting alone; with the focus it changes
// it. The wheel comes through the window system, whose delivery would give
// a drop-down menu or a spin box the focus before any filter sees it.
TEST_F(SettingsWindowTest, WheelWithoutFocusScrollsThePageInsteadOfChangingSettings) {
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    window->showWindow();
    const auto kindOf = [](QWidget* w) -> std::string {
        if (qobject_cast<QScrollBar*>(w)) return "";
        if (qobject_cast<QAbstractSlider*>(w)) return "slider";
        if (qobject_cast<QComboBox*>(w)) return "drop-down menu";
        if (qobject_cast<QAbstractSpinBox*>(w)) return "spin box";
        return "";
    };
    const auto valueOf = [](QWidget* w) -> std::string {
        if (auto* s = qobject_cast<QAbstractSlider*>(w)) return std::to_string(s->value());
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
        return qobject_cast<QAbstractSpinBox*>(w)->text().toStdString();
    };
    std::map<std::string, int> kinds;
    // Every control of the kinds that change by the wheel, under the pointer in turn.
    const auto wheelOverControls = [&](QWidget* root, const std::string& where) {
        auto* scroll = qobject_cast<QScrollArea*>(root);
        if (!scroll) scroll = root->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << where;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            const std::string kind = kindOf(w);
            if (kind.empty() || !w->isEnabled() || !w->isVisible()) continue;
            ++kinds[kind];
            scroll->ensureWidgetVisible(w, 0, 0);
            QApplication::processEvents();
            QWidget* hit = w->window()->childAt(test_support::centreInWindow(*w).toPoint());
            ASSERT_TRUE(hit == w || w->isAncestorOf(hit)) << kind << " in " << where << " is not under the pointer";
            const std::string before = valueOf(w);
            // Down and back up, so that a control at either end of its range would move.
            for (int dy : {-120, 120}) {
                const int scrolled = scroll->verticalScrollBar()->value();
                test_support::wheelOver(*w, dy);
                EXPECT_EQ(valueOf(w), before) << kind << " in " << where;
                EXPECT_FALSE(w->hasFocus()) << kind << " in " << where << " took the focus from the wheel";
                const bool canScroll = dy < 0 ? scrolled < scroll->verticalScrollBar()->maximum() : scrolled > 0;
                if (canScroll) {
                    EXPECT_NE(scroll->verticalScrollBar()->value(), scrolled) << "the page scrolls: " << where;
                }
            }
        }
    };
    for (auto section : {SidebarSection::chargeControl, SidebarSection::sleepBehavior, SidebarSection::energyUsage,
                         SidebarSection::menuBar, SidebarSection::other}) {
        window->content()->model().select(section);
        QApplication::processEvents();
        wheelOverControls(window->content()->currentPage(), "page " + std::to_string(int(section)));
    }
    // The task editor's time of day is a spin box.
    window->content()->model().select(SidebarSection::schedule);
    QApplication::processEvents();
    auto* schedule = dynamic_cast<AutomationView*>(window->content()->currentPage());
    ASSERT_NE(schedule, nullptr);
    schedule->model().newTask();
    schedule->openEditor();
    ASSERT_NE(schedule->editor(), nullptr);
    QApplication::processEvents();
    wheelOverControls(schedule->editor(), "the task editor");
    schedule->editor()->reject();
    QApplication::processEvents();
    for (const char* kind : {"slider", "drop-down menu", "spin box"}) EXPECT_GE(kinds[kind], 1) << kind;

    // With the focus the wheel is the control's: the charge limit's thumb
    // moves, and a drop-down menu focused by a click takes the wheel too.
    window->showWindow();  // active again after the editor
    window->content()->model().select(SidebarSection::chargeControl);
    QApplication::processEvents();
    QWidget* page = window->content()->currentPage();
    QSlider* slider = nullptr;
    for (auto* s : page->findChildren<QSlider*>()) {
        if (!slider && s->isEnabled() && s->isVisible() && s->value() > s->minimum()) slider = s;
    }
    ASSERT_NE(slider, nullptr);
    auto* scroll = qobject_cast<QScrollArea*>(page);
    if (!scroll) scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(slider, 0, 0);
    slider->setFocus();
    ASSERT_TRUE(slider->hasFocus());
    std::vector<int> moved;
    QObject::connect(slider, &QSlider::valueChanged, [&moved](int v) { moved.push_back(v); });
    test_support::wheelOver(*slider, -120);
    EXPECT_FALSE(moved.empty()) << "the focused slider takes the wheel";
    delegate->applicationWillTerminate();
}

// Every control Tab reaches shows that it has the focus, in either
// appearance: it is drawn otherwise while it has the focus than once Tab
// has moved on. The keys come through the window system, as a keyboard's
// do, so Qt's own focus chain and its keyboard-focus flag are the ones used.
TEST_F(SettingsWindowTest, EveryControlTabReachesShowsItsFocus) {
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    window->showWindow();
    QWidget& frame = *window->window();
    const auto kindOf = [](QWidget* w) -> std::string {
        if (dynamic_cast<SwitchControl*>(w)) return "switch";
        if (dynamic_cast<page::SegmentedControl*>(w->parentWidget())) return "segment";
        if (dynamic_cast<CareButton*>(w)) return "care button";
        if (auto* b = qobject_cast<QPushButton*>(w); b && b->isDefault()) return "accent button";
        if (qobject_cast<QSlider*>(w)) return "slider";
        return w->metaObject()->className();
    };
    const auto nameOf = [](QWidget* w) {
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) return b->text().toStdString();
        return w->accessibleName().toStdString();
    };
    std::map<std::string, int> reached;
    for (auto appearance : {AppearanceMode::light, AppearanceMode::dark}) {
        delegate->settings().appearance = appearance;
        bool shot = false;  // the sleep page with its first switch focused
        // The shortcuts page needs the platform, which this fixture has not.
        for (auto section : {SidebarSection::dashboard, SidebarSection::chargeControl, SidebarSection::sleepBehavior,
                             SidebarSection::energyUsage, SidebarSection::schedule, SidebarSection::flipDock,
                             SidebarSection::menuBar, SidebarSection::other}) {
            window->content()->model().select(section);
            QApplication::processEvents();
            const std::string where =
                std::string(rawValue(section)) + (appearance == AppearanceMode::dark ? " dark" : " light");
            std::set<QWidget*> seen;
            QPointer<QWidget> previous;
            QImage focusedLook;
            for (int presses = 0; presses < 120; ++presses) {
                test_support::keyClick(frame, Qt::Key_Tab);
                QWidget* now = QApplication::focusWidget();
                if (previous) {
                    const std::string kind = kindOf(previous);
                    ++reached[kind];
                    EXPECT_TRUE(previous->grab().toImage() != focusedLook)
                        << kind << " \"" << nameOf(previous) << "\" on " << where << " shows no focus";
                }
                if (!now || !seen.insert(now).second) break;
                previous = now;
                focusedLook = now->grab().toImage();
                if (section == SidebarSection::sleepBehavior && kindOf(now) == "switch" && !shot) {
                    shot = true;
                    shoot(*window, std::string("settings_window_focus-") +
                                       (appearance == AppearanceMode::dark ? "dark" : "light"));
                }
            }
        }
    }
    for (const char* kind : {"switch", "segment", "care button", "accent button", "slider"}) {
        EXPECT_GE(reached[kind], 1) << kind;
    }
    delegate->applicationWillTerminate();
}

// The sidebar starts 200 wide and its edge drags anywhere from 180 to 250;
// a wider window widens the page, and the next page keeps the sidebar's width.
TEST_F(SettingsWindowTest, SidebarEdgeDragsBetweenItsLimits) {
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    window->showWindow();
    QApplication::processEvents();
    auto& content = *window->content();
    auto* sidebar = content.sidebar();
    EXPECT_EQ(sidebar->width(), 200);
    const auto dragBy = [&](int dx) {
        QSplitterHandle* edge = content.split()->handle(1);
        // The edge follows the pointer: each step is placed where the edge is now.
        const QPoint start = edge->mapToGlobal(edge->rect().center());
        const auto at = [&](int step) { return edge->mapFromGlobal(start + QPoint(step, 0)); };
        QTest::mousePress(edge, Qt::LeftButton, {}, at(0));
        QTest::mouseMove(edge, at(dx / 2));
        QTest::mouseMove(edge, at(dx));
        QTest::mouseRelease(edge, Qt::LeftButton, {}, at(dx));
        QApplication::processEvents();
        return sidebar->width();
    };
    struct Case {
        int dx;
        int width;
    };
    for (const Case& c : {Case{30, 230}, Case{100, 250}, Case{-40, 210}, Case{-200, 180}, Case{25, 205}}) {
        EXPECT_EQ(dragBy(c.dx), c.width) << "dragged by " << c.dx;
    }
    const int pageWidth = content.currentPage()->width();
    window->window()->resize(window->window()->width() + 100, window->window()->height());
    QApplication::processEvents();
    EXPECT_EQ(sidebar->width(), 205);
    EXPECT_EQ(content.currentPage()->width(), pageWidth + 100);
    content.model().select(SidebarSection::chargeControl);
    QApplication::processEvents();
    EXPECT_EQ(sidebar->width(), 205);
    EXPECT_EQ(dragBy(100), 250);
    shoot(*window, "settings_window_wide_sidebar");
    delegate->applicationWillTerminate();
}

// A page ends its layout's margin below its last card (or fills the view):
// however its texts wrap, it is given only the height its cards take at
// its width. Shot scrolled to its end, in light and dark.
TEST_F(SettingsWindowTest, APageEndsAMarginBelowItsLastCard) {
    auto delegate = launch({}, false);
    auto window = openWindow(*delegate);
    window->showWindow();
    struct Case {
        SidebarSection section;
        const char* shot;  // nullptr: no screenshot
    };
    for (const Case& c : {Case{SidebarSection::chargeControl, nullptr}, Case{SidebarSection::sleepBehavior, "sleep"},
                          Case{SidebarSection::energyUsage, nullptr}, Case{SidebarSection::flipDock, nullptr},
                          Case{SidebarSection::menuBar, nullptr}, Case{SidebarSection::other, "other"}}) {
        delegate->settings().appearance = AppearanceMode::light;
        window->content()->model().select(c.section);
        // Each step of a layout's change posts the next one.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        auto* page = qobject_cast<QScrollArea*>(window->content()->currentPage());
        ASSERT_TRUE(page && page->widget()->layout()) << rawValue(c.section);
        QWidget* content = page->widget();
        int lastCard = 0;
        for (auto* card : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (card->isVisible()) lastCard = std::max(lastCard, card->geometry().bottom() + 1);
        }
        const int end = std::max(lastCard + content->layout()->contentsMargins().bottom(), page->viewport()->height());
        // Within a pixel: the cards' heights are rounded one by one.
        EXPECT_NEAR(content->height(), end, 1) << rawValue(c.section);
        if (!c.shot) continue;
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        shoot(*window, std::string("settings_window_") + c.shot + "_end_light");
        delegate->settings().appearance = AppearanceMode::dark;
        shoot(*window, std::string("settings_window_") + c.shot + "_end_dark");
    }
    delegate->applicationWillTerminate();
}

}  // namespace
}  // namespace kelvara::app::testing
