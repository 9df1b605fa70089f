/*
 * Drives StatusBarController on a manual executor, with a fixed battery status, hooks that count
 * settings openings and record region queries, and a content factory that builds a fixed-size
 * panel body. Virtual time moves only inside main.advance, so delayed work such as the first title
 * update, panel presentation and long-press timing runs only there. The tests check the strip's
 * title and item geometry, the opening and placement of the panel, the long press that enters edit
 * mode, and the debug switch that opens the panel by itself.
 */
#include "app/shell/StatusBarController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "base/ManualExecutor.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

// A release event carries no held buttons, while other event types hold the pressed button.
void click(QWidget& w, QPoint at, Qt::MouseButton button, QEvent::Type type) {
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

class StatusBarControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
    }

    // The expected strip text shows health 93.4 as 93%, the 212 cycles, 30.5 degrees, and 47
    // minutes to full as 0h47m. The 76 percent charge does not appear in it.
    StatusBarControllerTest() {
        BatteryStatus s;
        s.percentage = 76;
        s.healthPercentage = 93.4;
        s.cycleCount = 212;
        s.temperature = 30.5;
        s.isPluggedIn = true;
        s.isCharging = true;
        s.timeToFull = 47;
        status = s;
        settings.menuBarItemSpacing = 2;
    }

    StatusBarOptions options() {
        StatusBarOptions o;
        o.hooks.openSettings = [this] { ++settingsOpened; };
        // Records the point the controller asks about and always reports a hit, so any press on
        // the content counts as inside the widget region.
        o.hooks.widgetRegionContains = [this](ui::Point p) {
            pressedAt = p;
            return true;
        };
        // Saves the context the controller passes in, so tests can call onOpenSettings and read
        // maximumHeight, and keeps the label as a target for clicks.
        o.contentFactory = [this](const StatusBarPanelContext& c) {
            context = c;
            auto* w = new QWidget;
            auto* layout = new QVBoxLayout(w);
            child = new QLabel(QStringLiteral("面板内容"));
            layout->addWidget(child);
            // Fixed at 402 by 420, which the panel must then report as its measured content size.
            w->setFixedSize(402, 420);
            return w;
        };
        return o;
    }

    ManualExecutor main;
    Published<BatteryStatus> status;
    Published<ChargeMode> mode{ChargeMode::normal};
    SettingsManager settings{nullptr, nullptr, nullptr};
    StatusBarPanelContext context;
    QLabel* child = nullptr;
    int settingsOpened = 0;
    std::optional<ui::Point> pressedAt;
};

TEST_F(StatusBarControllerTest, StripShowsIconAndTitleAndAClickDropsThePanel) {
    StatusBarController controller(main, status, mode, settings, options());
    main.advance(seconds(2));
    EXPECT_EQ(controller.statusItemText(), "93%  212次  30.5°C  0h47m");
    EXPECT_EQ(controller.strip().title(), controller.statusItemText());
    EXPECT_NE(controller.strip().image(), nullptr);
    EXPECT_GT(context.maximumHeight, 300);

    MenuBarStrip& strip = controller.strip();
    const QRect item = strip.itemRect();
    ASSERT_FALSE(item.isEmpty());
    // The item's rect ends kItemMargin pixels short of the strip's right edge.
    EXPECT_EQ(item.right(), strip.width() - MenuBarStrip::kItemMargin - 1);
    // A release alone, with no press before it, opens the panel.
    click(strip, item.center(), Qt::LeftButton, QEvent::MouseButtonRelease);
    main.advance(seconds(0.5));
    EXPECT_TRUE(controller.panelWindow().isVisible());
    EXPECT_EQ(controller.model().panel().contentSize(), (ui::Size{402, 420}));  // measured content
    const ui::Rect frame = controller.panelWindow().frame();
    // The panel's frame ends at or before the point where the item's on-screen rect begins on the
    // y axis, so the two do not overlap.
    EXPECT_LE(frame.maxY(), strip.anchor().rectOnScreen.minY());

    QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    EXPECT_TRUE(strip.grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/status_item_strip.png")));

    // Opening settings from the panel content calls the hook once and closes the panel.
    context.onOpenSettings();
    main.advance(seconds(0.5));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_FALSE(controller.panelWindow().isVisible());
}

TEST_F(StatusBarControllerTest, LongPressOnTheContentEntersEditMode) {
    StatusBarController controller(main, status, mode, settings, options());
    controller.model().presentPopover();
    main.advance(seconds(0.5));

    // A press held for 0.3 seconds and released does not enter edit mode, while one held for 0.5
    // seconds does, so the threshold lies between the two.
    click(*child, {5, 5}, Qt::LeftButton, QEvent::MouseButtonPress);
    main.advance(seconds(0.3));
    click(*child, {5, 5}, Qt::LeftButton, QEvent::MouseButtonRelease);
    main.advance(seconds(1));
    EXPECT_FALSE(settings.popoverEditMode());

    click(*child, {5, 5}, Qt::LeftButton, QEvent::MouseButtonPress);
    main.advance(seconds(0.5));
    EXPECT_TRUE(settings.popoverEditMode());
    ASSERT_TRUE(pressedAt);
    // The region hook receives the press point in the content widget's coordinates, not the
    // label's.
    const QPoint inContent = child->mapTo(controller.content(), QPoint(5, 5));
    EXPECT_EQ(pressedAt->x, inContent.x());
    EXPECT_EQ(pressedAt->y, inContent.y());
}

TEST_F(StatusBarControllerTest, DebugArgumentOpensThePanelByItself) {
    StatusBarOptions o = options();
    // read takes the argument list with the flag placed after the program name.
    o.debug = StatusBarDebugSwitches::read({"Kelvara", "--show-menu-panel"}, nullptr, nullptr);
    StatusBarController controller(main, status, mode, settings, std::move(o));
    // The panel opens on its own between 1.4 and 1.9 virtual seconds, with transient behaviour.
    main.advance(seconds(1.4));
    EXPECT_FALSE(controller.panelWindow().isVisible());
    main.advance(seconds(0.5));
    ASSERT_TRUE(controller.panelWindow().isVisible());
    EXPECT_EQ(controller.model().panel().behavior, PopoverBehavior::transient);
    QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    EXPECT_TRUE(controller.panelWindow().grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/status_item_panel.png")));
}

}  // namespace
}  // namespace kelvara::app
