// The battery-care pages drawn offscreen in light and dark, in the states a
// user meets them in. The pictures land in the build's screenshot folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include "BatteryCareFixture.h"
#include "app/settings/BatteryCareView.h"
#include "app/settings/CareSlider.h"
#include "app/settings/ChargeLimitCardView.h"
#include "app/settings/ChargeSwitchCardViews.h"
#include "app/settings/SwitchControl.h"
#include "app/settings/TonedPanel.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app::testing {
namespace {

// Gives each theme a fixed set of window, base, button and text colours, so the pictures do not
// change with the host's own palette; the highlight colour is the same in both themes.
QPalette pagePalette(bool dark) {
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(246, 246, 248));
    p.setColor(QPalette::Base, dark ? QColor(40, 40, 44) : QColor(255, 255, 255));
    p.setColor(QPalette::Button, dark ? QColor(52, 52, 56) : QColor(255, 255, 255));
    p.setColor(QPalette::WindowText, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::Text, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::ButtonText, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    return p;
}

// Hosts the real page widget on the offscreen Qt application, over the same engine, sleep service,
// settings and fake lid link as the model fixture.
struct BatteryCareScreenshotTest : BatteryCareTest {
    // The profile parameter lets a subclass draw the pages on another simulated Mac, as
    // NativeLimitScreenshotTest does.
    explicit BatteryCareScreenshotTest(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia())
        : BatteryCareTest(std::move(profile)) {}
    // Runs once for the suite: the offscreen application must exist before any widget is built,
    // and the output folder is made up front so every save below has somewhere to write.
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }

    std::shared_ptr<SettingsPageRefreshTimer> sharedTimer;
    std::unique_ptr<BatteryCareView> view;

    // The engine and sleep service are built only on the first call, so a later call in the same
    // test keeps whatever state the test published on them; only the view is rebuilt.
    void show(std::optional<BatteryCareFocus> focus) {
        if (!engine) start(70, true);
        if (!sleep) sleep = std::make_unique<SleepService>(main, *engine, battery, xpc, defaults, events);
        // The old view goes first, so at most one page is connected to the services while the new
        // one subscribes.
        view.reset();
        sharedTimer = std::make_shared<SettingsPageRefreshTimer>(main, seconds(5.0));
        view = std::make_unique<BatteryCareView>(
            sharedTimer, BatteryCareServices{*battery, *engine, *settings, sleep.get(), nullptr}, focus,
            clamshell.link());
        // Dropping the fixture's reference leaves the timer's lifetime to whatever the view kept
        // of it.
        sharedTimer.reset();
        view->resize(640, 900);
        view->show();
        settle();
    }
    // Three alternating rounds, because main-loop work can post Qt events and Qt events can post
    // main-loop work; a single round of each could leave a redraw pending.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            main.runUntilIdle();
            QApplication::processEvents();
        }
    }
    // The whole scrolled content, not just the visible part.
    void save(const std::string& name, bool dark) {
        // The palette goes on both the scroll view and its content widget, and the settle lets the
        // cards repaint in the new theme before anything is rendered.
        view->setPalette(pagePalette(dark));
        view->widget()->setPalette(pagePalette(dark));
        settle();
        // The content takes the viewport's width and the height it asks for at that width, or its
        // size hint when heightForWidth gives 0 or less, so the picture reaches past the visible
        // part.
        QWidget* content = view->widget();
        content->resize(view->viewport()->width(), content->heightForWidth(view->viewport()->width()) > 0
                                                        ? content->heightForWidth(view->viewport()->width())
                                                        : content->sizeHint().height());
        // Prefilling with the window colour gives any area the widgets leave unpainted the page
        // background instead of the blank ARGB pixels.
        QImage image(content->size(), QImage::Format_ARGB32);
        image.fill(pagePalette(dark).color(QPalette::Window));
        QPainter painter(&image);
        content->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        // Writes battery-care-<name>-light.png or -dark.png; the ASSERT ends the test if the file
        // cannot be written.
        ASSERT_TRUE(image.save(QString::fromStdString(std::string(KELVARA_SCREENSHOT_DIR) + "/battery-care-" + name +
                                                      (dark ? "-dark.png" : "-light.png"))));
    }
    void both(const std::string& name) {
        save(name, false);
        save(name, true);
    }
    // The view is destroyed here, before the base fixture's destructor resets the sleep service
    // the view was given.
    ~BatteryCareScreenshotTest() override { view.reset(); }
};

// Each focus drawn in its starting state, in both themes.
TEST_F(BatteryCareScreenshotTest, ThePages) {
    show(BatteryCareFocus::charge);
    both("charge");
    show(BatteryCareFocus::sleep);
    both("sleep");
    show(BatteryCareFocus::energy);
    both("energy");
    show(std::nullopt);
    both("all");
}


// The states a user meets: the low-limit warning, sailing paused, heat
// paused, calibration running and idle with a last run, the lid-closed switch
// unknown and on, the energy card's message, badge and high-power line.
TEST_F(BatteryCareScreenshotTest, CardStates) {
    show(BatteryCareFocus::charge);
    engine->setAllowChargeLimitsBelow80(true);
    engine->setChargeLimit(40);
    // Sailing and heat state are published straight onto the engine, as it would report them, not
    // requested through its setters.
    engine->isSailingModeEnabled = true;
    engine->isSailingPaused = true;
    engine->sailingPauseReason = std::string("电源已断开");
    engine->isOverheatPaused = true;
    // The battery status is copied, edited and published back whole, so the cards see an unplugged
    // battery at 40.2 degrees.
    BatteryStatus status = battery->status();
    status.temperature = 40.2;
    status.isPluggedIn = false;
    battery->status = status;
    engine->lastCalibrationDate = std::chrono::system_clock::from_time_t(1741136820);
    settle();
    both("charge-warning-paused");

    // These fields are published on top of the warning state above, so this picture keeps the
    // pauses and warning and adds a run in its discharging phase.
    engine->isCalibrating = true;
    engine->calibrationPhase = CalibrationPhase::discharging;
    engine->calibrationProgress = 62.4;
    settle();
    both("calibration-running");

    // Opening the sleep page sends a lid-state request; leaving it unanswered draws the switch as
    // unknown.
    show(BatteryCareFocus::sleep);
    both("sleep-lid-unknown");
    // The answer enables the switch; flipping and confirming sends a set request, answered as a
    // success, and the sleep service then reports sleep prevented.
    clamshell.answerGet(false);
    settle();
    view->model().clamshell().switchFlipped(true);
    view->model().clamshell().confirm();
    clamshell.answerSet(true, "合盖禁睡已开启");
    sleep->isSleepPrevented = true;
    settle();
    both("sleep-lid-on");

    show(BatteryCareFocus::energy);
    engine->lowPowerSettingsMessage = std::string(ChargeService::kLowPowerNeedsNewHelper);
    engine->isLowPowerModeEnabled = true;
    engine->isHighPowerModeActive = true;
    settle();
    both("energy-message-badge");
}

struct NativeLimitScreenshotTest : BatteryCareScreenshotTest {
    // Runs the whole screenshot fixture on the other simulated profile, the one where the system
    // holds the charge limit.
    NativeLimitScreenshotTest() : BatteryCareScreenshotTest(sim::MachineProfile::appleSiliconTahoe()) {}
};

// Where the system holds the limit the below-80 card has a badge, no switch,
// and the limit slider starts at 80.
TEST_F(NativeLimitScreenshotTest, BelowEightyCardShowsTheBadge) {
    show(BatteryCareFocus::charge);
    engine->setAllowChargeLimitsBelow80(true);
    settle();
    auto* card = view->card<ChargeLimitBelow80CardView>(CareCard::chargeLimitBelow80);
    EXPECT_TRUE(card->badge()->isVisible());
    EXPECT_FALSE(card->toggle()->isVisible());
    EXPECT_EQ(view->card<ChargeLimitCardView>(CareCard::chargeLimit)->slider()->minimum(), 80);
    both("charge-native-limit");
}

}  // namespace
}  // namespace kelvara::app::testing
